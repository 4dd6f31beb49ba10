/*
 * Runs PreferenceStore against real SQLite files and checks the values it returns, the error lines
 * it logs and the bytes it leaves on disk. Tests prepare a file with an earlier store, raw bytes
 * or makeDatabase, open a store on it, and often reopen it to see what was really saved.
 * Destroying the unique_ptr closes a store, so the inner scopes and reset() calls mark points that
 * the checks after them depend on. Harder conditions come from outside the store: openAs gives up
 * root in a forked child, FailingLogFiles replaces SQLite's file layer, SmallDisk runs out of
 * space, and a separate program is killed while writing.
 */
#include "platform/storage/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::PreferenceStore;

// A file that cannot be opened reads as an empty string, so comparing a missing -wal before and
// after works without a special case.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, std::string_view bytes) {
  // The stream is a temporary, so it is flushed and closed by the end of this statement, before a
  // store opens the file. Earlier contents are truncated.
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int errorLinesNaming(const Log& log, const fs::path& file) {
  int n = 0;
  for (const auto& l : log.lines())
    n += l.level == LogLevel::Error && l.text.find(file.string()) != std::string::npos;
  return n;
}

// Files in `dir` whose name starts with `prefix`.
std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  // Directory order is unspecified. After sorting, a name comes before the same name with "-wal"
  // or "-shm" added, so for a single set of moved files the first entry is the database itself.
  std::sort(out.begin(), out.end());
  return out;
}

// Stores opened in a test body are local to it, so they are closed before the log and the
// temporary folder here are destroyed.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { log.setEcho(false); }
  std::unique_ptr<PreferenceStore> open() { return PreferenceStore::open(file, log); }

  // Must stay above `file`, whose initializer uses it; members are initialized in declaration
  // order.
  test::TempDir dir;
  fs::path file = dir / "prefs.sqlite";
  Log log;
};

TEST_F(PreferenceStoreTest, TypedValuesReadBackAndSurviveReopen) {
  // The explicit length keeps the NUL and the "b"; without it the string would stop after "a".
  const std::string withNul("a\0b", 3);
  {
    auto store = open();
    EXPECT_TRUE(store->persistent());
    store->setInt("min", INT_MIN);
    store->setInt("max", INT_MAX);
    store->setFloat("pi", 3.14159f);
    store->setFloat("whole", 2.0f);  // must stay a float, not become an int on disk
    store->setString("empty", "");
    store->setString("nul", withNul);
    store->setString("", "empty key");
    store->setInt("overwritten", 1);
    store->setInt("overwritten", 2);
  }
  auto store = open();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(store->getInt("min"), INT_MIN);
    EXPECT_EQ(store->getInt("max"), INT_MAX);
    EXPECT_EQ(store->getFloat("pi"), 3.14159f);
    EXPECT_EQ(store->getFloat("whole", -1), 2.0f);
    // A whole-numbered float is still not an int, so the default comes back.
    EXPECT_EQ(store->getInt("whole", -1), -1);
    EXPECT_TRUE(store->hasKey("empty"));
    EXPECT_EQ(store->getString("empty", "def"), "");
    EXPECT_EQ(store->getString("nul"), withNul);
    EXPECT_EQ(store->getString(""), "empty key");
    EXPECT_EQ(store->getInt("overwritten"), 2);
    EXPECT_FALSE(store->hasKey("missing"));
    EXPECT_EQ(store->getInt("missing", 7), 7);
    EXPECT_EQ(store->getString("missing", "x"), "x");
    // The new store is opened before the assignment destroys the old one, so for a moment both
    // have the file open.
    store = open();  // a second look through a fresh open
  }
  // Not just free of errors: no line of any level may be logged.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PreferenceStoreTest, ReadingAsAnotherTypeGivesTheDefault) {
  {
    auto store = open();
    store->setInt("n", 5);
    store->setFloat("f", 1.5f);
    store->setString("s", "12");
    store->setInt("retyped", 3);
    store->setString("retyped", "now text");
  }
  auto store = open();
  EXPECT_EQ(store->getFloat("n", -1), -1);
  EXPECT_EQ(store->getString("n", "d"), "d");
  EXPECT_EQ(store->getInt("f", -1), -1);
  EXPECT_EQ(store->getString("f", "d"), "d");
  EXPECT_EQ(store->getInt("s", -1), -1);  // no parsing of text as a number
  EXPECT_EQ(store->getFloat("s", -1), -1);
  // The later setString replaced the type along with the value, so nothing of the int 3 is left to
  // read.
  EXPECT_EQ(store->getInt("retyped", -1), -1);
  EXPECT_EQ(store->getString("retyped"), "now text");
}

TEST_F(PreferenceStoreTest, DeletesArePersisted) {
  {
    auto store = open();
    store->setInt("a", 1);
    store->setInt("b", 2);
    store->setInt("c", 3);
    store->deleteKey("b");
    // Deleting a key that does not exist must do no harm to the others.
    store->deleteKey("never set");
    EXPECT_FALSE(store->hasKey("b"));
  }
  {
    auto store = open();
    EXPECT_TRUE(store->hasKey("a"));
    EXPECT_FALSE(store->hasKey("b"));
    EXPECT_EQ(store->getInt("b", -1), -1);
    store->deleteAll();
    EXPECT_FALSE(store->hasKey("a"));
    // Set after deleteAll in the same session, so the reopen below shows that the wipe does not
    // swallow later writes.
    store->setInt("after", 9);
  }
  auto store = open();
  EXPECT_FALSE(store->hasKey("a"));
  EXPECT_FALSE(store->hasKey("c"));
  EXPECT_EQ(store->getInt("after"), 9);
}

TEST_F(PreferenceStoreTest, TwoStoresOnOneFileBothOpenCleanly) {
  auto first = open();
  first->setInt("k", 1);
  // The first store is still open, so its write has to be visible without waiting for it to close.
  auto second = open();
  EXPECT_TRUE(second->persistent());
  EXPECT_EQ(second->getInt("k"), 1);
  // Writes while another connection has the file open; a complaint about that would show up in the
  // log.
  second->setInt("k", 2);
  EXPECT_TRUE(log.lines().empty());
}

// A store with a few pages of data, as bytes, for cutting into damaged copies.
std::string realStoreBytes(const fs::path& dir) {
  // A log of its own keeps these lines out of the one the test counts.
  Log quiet;
  quiet.setEcho(false);
  fs::path f = dir / "source.sqlite";
  {
    auto store = PreferenceStore::open(f, quiet);
    // 400 values of 40 bytes make 16000 bytes before keys and overhead, comfortably past the 8192
    // the caller needs.
    for (int i = 0; i < 400; ++i)
      store->setString("key" + std::to_string(i), std::string(40, 'v'));
  }
  // Read after the scope above has closed the store, so the copy is not taken from a file still in
  // use.
  return readFile(f);
}

TEST_F(PreferenceStoreTest, UnreadableFileIsKeptAsideAndTheStoreStartsFresh) {
  const std::string real = realStoreBytes(dir.path());
  ASSERT_GT(real.size(), 8192u);
  std::string zeroedPage = real;
  // Wipes bytes 4096 to 8191 and leaves the start of the file, with SQLite's header, intact, so
  // the damage does not show from the header alone.
  std::fill(zeroedPage.begin() + 4096, zeroedPage.begin() + 8192, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    bool withWal;
  };
  // The header case passes a length of 16 to keep the NUL that ends SQLite's magic string; without
  // it the header itself would be wrong.
  const Case cases[] = {
      {"garbage", "this is not a database, just some text written over it\n", false},
      {"garbage with a stray -wal", std::string(5000, '\x5a'), true},
      {"header then garbage", std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f'),
       false},
      {"truncated store", real.substr(0, real.size() / 2), false},
      {"page wiped", zeroedPage, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(file, c.bytes);
    if (c.withWal) writeFile(file.string() + "-wal", "stray log");
    // A fresh Log drops the lines of the previous case, so the count of one below belongs to this
    // case. Echo has to be turned off again with it.
    log = Log();
    log.setEcho(false);

    auto store = open();
    EXPECT_EQ(errorLinesNaming(log, file), 1);
    EXPECT_TRUE(store->persistent());
    // "key1" exists in the store that the truncated and wiped cases were cut from, so this shows
    // that no half-readable data was taken over.
    EXPECT_FALSE(store->hasKey("key1"));
    EXPECT_EQ(store->getInt("anything", 4), 4);
    store->setInt("fresh", 1);

    // The bad file and whatever companions it had, side by side under one new name.
    auto aside = filesStartingWith(dir.path(), "prefs.sqlite.corrupt-");
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(readFile(aside[0]), c.bytes);
    for (std::size_t i = 1; i < aside.size(); ++i)
      EXPECT_TRUE(aside[i] == aside[0].string() + "-wal" || aside[i] == aside[0].string() + "-shm")
          << aside[i];
    if (c.withWal) {
      EXPECT_EQ(readFile(aside[0].string() + "-wal"), "stray log");
    }
    // Closes the store so that the reopen below reads what was saved, not what this session holds.
    store.reset();

    auto reopened = open();
    EXPECT_EQ(reopened->getInt("fresh"), 1);
    // The log was not cleared since the first open, so a count still at one means the second open
    // added nothing.
    EXPECT_EQ(errorLinesNaming(log, file), 1);  // the fresh store opens without complaint
    reopened.reset();
    // The next case takes the first "corrupt-" file as its own, so this case's copies have to go.
    // The loop after it removes the store and its companions; removing a file that is not there is
    // no error.
    for (const auto& p : aside)
      fs::remove(p);
    for (const char* c2 : {"", "-wal", "-shm"})
      fs::remove(file.string() + c2);
  }
}

// Builds a database by hand: `sql` on a fresh file, in WAL mode when asked, optionally leaving its
// write-ahead log behind (as a game killed mid-session would).
enum class Journal { Rollback, Wal, WalLeftBehind };
// Returns void because ASSERT_EQ leaves the function with a plain return. A caller goes on after
// such a failure, with the failure recorded.
void makeDatabase(const fs::path& file, const std::string& sql,
                  Journal journal = Journal::Rollback) {
  const bool keepWal = journal == Journal::WalLeftBehind;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const std::string all = (journal != Journal::Rollback ? "PRAGMA journal_mode = WAL;" : "") + sql;
  EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, &err), SQLITE_OK) << err;
  sqlite3_free(err);
  // Closing the last connection normally copies the log into the database and deletes it. Turning
  // that off leaves the rows in the -wal file, where the store has to find them.
  if (keepWal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
}

// The one layout the cases below expect to be adopted. `value` has no declared type, so SQLite
// stores integers, floats and text as they come. Cases append further statements to this text, so
// it must end with a semicolon.
constexpr const char* kOurTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "INSERT INTO prefs VALUES ('coins', 40);";

// What a store made of `file` says, opened by a user who may not write to its folder.
struct Opened {
  // These defaults are also what the caller sees when the child process sends nothing back; -1
  // stands for a missing key.
  bool persistent = false;
  int coins = -1;
  int coinsAfterSet = -1;
  int errorLines = 0;
  std::string firstError;
};

Opened openAs(const fs::path& file, bool readOnlyFolder) {
  // Does the whole session in one go: read, set, read again, collect the errors. The store is
  // closed on return, so a later openAs on the same file sees only what was saved.
  auto look = [&] {
    Log log;
    log.setEcho(false);
    auto store = PreferenceStore::open(file, log);
    Opened o;
    o.persistent = store->persistent();
    o.coins = store->getInt("coins", -1);
    // The read above must come first, as it reports what the file held; from here on the session
    // answers 41.
    store->setInt("coins", 41);
    o.coinsAfterSet = store->getInt("coins", -1);
    // The count is compared before it is increased, so only the first error's text is kept while
    // all of them are counted.
    for (const auto& l : log.lines())
      if (l.level == LogLevel::Error && o.errorLines++ == 0) o.firstError = l.text;
    return o;
  };
  if (!readOnlyFolder) return look();
  // A folder the player cannot write to. Root writes anywhere, so the store is opened in a child
  // that gives up root first.
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The group goes first, because after setuid the process no longer has the right to change it.
    // On failure the child leaves without writing, and the parent returns the defaults.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    Opened o = look();
    // The error text goes last because it contains spaces; the parent reads four numbers and then
    // takes the rest of the line.
    std::string msg = std::to_string(o.persistent) + " " + std::to_string(o.coins) + " " +
                      std::to_string(o.coinsAfterSet) + " " + std::to_string(o.errorLines) + " " +
                      o.firstError;
    (void)!write(fds[1], msg.data(), msg.size());
    // Plain exit would run the static destructors and flush the output buffers copied from the
    // parent; _exit skips both, and no destructor of the test's temporary folder runs here either.
    _exit(0);
  }
  // The parent's own copy of the write end must be closed, or the read loop below would never see
  // the end of the data.
  close(fds[1]);
  std::string msg;
  char buf[1024];
  // Reads to the end before waiting for the child, so the child cannot block on a full pipe while
  // the parent waits for it.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    msg.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Opened o;
  int persistent = 0;
  std::istringstream in(msg);
  in >> persistent >> o.coins >> o.coinsAfterSet >> o.errorLines;
  // Skips the space after the last number first; with no error there is nothing left to read and
  // the text stays empty.
  std::getline(in >> std::ws, o.firstError);
  o.persistent = persistent != 0;
  return o;
}

// The store adopts a file only when it is exactly ours. Anything else is moved aside byte for
// byte, with its log, and the game starts fresh with one error line; a store in a folder the game
// cannot write to is shown as it is, and says once that changes cannot be saved.
TEST_F(PreferenceStoreTest, OnlyAFileThatIsExactlyOursIsAdopted) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    enum { Adopted, MovedAside, ReadOnly } outcome;
    const char* error;  // part of the one error line, if any
  };
  // The foreign cases mostly start from our own table and add one thing, so that each shows a
  // single difference being noticed. The read-only ones cover all three journal states, because
  // SQLite would normally create or change side files next to a WAL database.
  const Case cases[] = {
      {"ours", [](const fs::path& f) { makeDatabase(f, kOurTable); }, Case::Adopted, nullptr},
      {"ours, with a write-ahead log left behind",
       [](const fs::path& f) { makeDatabase(f, kOurTable, Journal::WalLeftBehind); }, Case::Adopted,
       nullptr},
      {"ours and another table",
       [](const fs::path& f) {
         makeDatabase(f, std::string(kOurTable) + "CREATE TABLE scores (n INT);");
       },
       Case::MovedAside, "it holds table 'scores'"},
      {"other tables only, in WAL with its log",
       [](const fs::path& f) {
         // With the log left behind, the row 'mine' is in the -wal file, so moving the database
         // without it would lose the row.
         makeDatabase(f, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('mine');",
                      Journal::WalLeftBehind);
       },
       Case::MovedAside, "it holds table 'notes'"},
      {"a prefs table of another shape",
       [](const fs::path& f) {
         makeDatabase(f, "CREATE TABLE prefs (key TEXT UNIQUE, value TEXT NOT NULL, at INT);");
       },
       Case::MovedAside, "its table 'prefs' has another shape"},
      {"a prefs table with a check",
       [](const fs::path& f) {
         // The columns and the key match ours; only the CHECK differs. Adopted, such a table would
         // refuse a value of 0, so matching column names is not enough.
         makeDatabase(f,
                      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value CHECK (value > 0)) "
                      "WITHOUT ROWID;");
       },
       Case::MovedAside, "its table 'prefs' has another shape"},
      {"a trigger that undoes every write",
       [](const fs::path& f) {
         // The table itself is exactly ours, yet each inserted row would vanish at once while the
         // insert reports success.
         makeDatabase(f, std::string(kOurTable) +
                             "CREATE TRIGGER undo AFTER INSERT ON prefs BEGIN DELETE FROM prefs "
                             "WHERE key = NEW.key; END;");
       },
       Case::MovedAside, "it holds trigger 'undo'"},
      {"a view",
       [](const fs::path& f) {
         makeDatabase(f, std::string(kOurTable) + "CREATE VIEW rich AS SELECT * FROM prefs;");
       },
       Case::MovedAside, "it holds view 'rich'"},
      {"an index",
       [](const fs::path& f) {
         makeDatabase(f, std::string(kOurTable) + "CREATE INDEX byvalue ON prefs (value);");
       },
       Case::MovedAside, "it holds index 'byvalue'"},
      {"one byte", [](const fs::path& f) { writeFile(f, "x"); }, Case::MovedAside,
       "not a database"},
      {"text", [](const fs::path& f) { writeFile(f, "coins=40\n"); }, Case::MovedAside,
       "not a database"},
      {"ours, in a read-only folder, with its log",
       [](const fs::path& f) { makeDatabase(f, kOurTable, Journal::WalLeftBehind); },
       Case::ReadOnly, "changes made in this session cannot be saved"},
      {"ours, in a read-only folder, closed cleanly",
       [](const fs::path& f) { makeDatabase(f, kOurTable, Journal::Wal); }, Case::ReadOnly,
       "changes made in this session cannot be saved"},
      {"ours, in a read-only folder, rollback journal",
       [](const fs::path& f) { makeDatabase(f, kOurTable); }, Case::ReadOnly,
       "changes made in this session cannot be saved"},
      {"not ours, in a read-only folder",
       [](const fs::path& f) { makeDatabase(f, "CREATE TABLE notes (t TEXT);"); }, Case::ReadOnly,
       "cannot move it aside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir root;
    const fs::path folder = root / "data";
    fs::create_directory(folder);
    const fs::path f = folder / "prefs.sqlite";
    c.make(f);
    // Taken before any store sees the folder, so it is the reference for both "moved unchanged"
    // and "left alone".
    std::map<std::string, std::string> before;  // every file of the folder and its bytes
    for (const auto& e : fs::directory_iterator(folder))
      before[e.path().filename().string()] = readFile(e.path());

    const bool readOnly = c.outcome == Case::ReadOnly;
    if (readOnly) {
      // The child that gave up root must be able to pass through the parent folder; execute
      // permission for others allows that without letting them list it.
      fs::permissions(root.path(),
                      fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
      // The files too: a player running the game (unlike root, who gives up root to open it)
      // owns them, and could otherwise write them in place.
      for (const auto& e : fs::directory_iterator(folder))
        fs::permissions(e.path(),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    const Opened o = openAs(f, readOnly);
    // Write permission comes back once the store has run, so that the temporary folder can be
    // deleted.
    if (readOnly) fs::permissions(folder, fs::perms::owner_all);

    if (c.error) {
      EXPECT_EQ(o.errorLines, 1);
      EXPECT_NE(o.firstError.find(c.error), std::string::npos) << o.firstError;
      EXPECT_NE(o.firstError.find(f.string()), std::string::npos) << o.firstError;
    } else {
      EXPECT_EQ(o.errorLines, 0) << o.firstError;
    }
    EXPECT_EQ(o.coinsAfterSet, 41) << "a set holds for the session in every case";
    switch (c.outcome) {
      case Case::Adopted:
        EXPECT_TRUE(o.persistent);
        EXPECT_EQ(o.coins, 40);
        // openAs reads before it sets, so this 41 comes from the file and not from its own set.
        EXPECT_EQ(openAs(f, false).coins, 41) << "and it was saved";
        break;
      case Case::MovedAside: {
        EXPECT_TRUE(o.persistent);
        EXPECT_EQ(o.coins, -1) << "a fresh store";
        auto aside = filesStartingWith(folder, "prefs.sqlite.corrupt-");
        // Asserted rather than expected, since the next line uses the first entry. Equal counts
        // also mean that no companion was left out.
        ASSERT_EQ(aside.size(), before.size()) << "the file and its companions, together";
        const std::string base = aside[0].filename().string();
        for (const auto& [name, bytes] : before) {
          // "prefs.sqlite-wal" gives "-wal" and the database itself gives an empty string, so each
          // file is looked for under the shared new name plus its old ending.
          const std::string companion = name.substr(std::strlen("prefs.sqlite"));
          const fs::path moved = folder / (base + companion);
          // The -shm is only an index SQLite rebuilds from the log; opening a file rewrites it.
          if (companion != "-shm") {
            EXPECT_TRUE(readFile(moved) == bytes) << name << " changed";
          }
          EXPECT_TRUE(fs::exists(moved)) << moved;
        }
        EXPECT_EQ(openAs(f, false).coins, 41) << "the fresh store saves";
        break;
      }
      case Case::ReadOnly:
        EXPECT_FALSE(o.persistent);
        // The expected value depends on the case's name: one starting with "ours" must show 40,
        // while "not ours" must show none. Keep that in mind when renaming or adding cases.
        EXPECT_EQ(o.coins, std::string(c.name).starts_with("ours") ? 40 : -1)
            << "the saved progress shows";
        std::map<std::string, std::string> after;
        for (const auto& e : fs::directory_iterator(folder))
          after[e.path().filename().string()] = readFile(e.path());
        // The maps hold names as well as bytes, so a side file created in the folder would fail
        // this too.
        EXPECT_TRUE(after == before) << "something in the folder changed";
        break;
    }
  }
}

// Stands in for a failing disk: while installed, SQLite's own files named "<something>-wal" cannot
// be opened and answer `code` (a disk I/O error, a full disk), everything else goes through.
class FailingLogFiles {
 public:
  explicit FailingLogFiles(int code) {
    // The default VFS at this moment, kept to pass calls on to; it belongs to SQLite.
    base_ = sqlite3_vfs_find(nullptr);
    // Starts as a copy of the real one, so every operation but xOpen keeps its original function.
    vfs_ = *base_;
    vfs_.zName = "failing-log-files";
    vfs_.pAppData = this;
    code_ = code;
    // A lambda without captures, as SQLite needs a plain function pointer; the object is reached
    // through pAppData.
    vfs_.xOpen = [](sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags,
                    int* out) -> int {
      auto* self = static_cast<FailingLogFiles*>(v->pAppData);
      // SQLite passes a null name for temporary files, and a string_view must not be built from
      // null.
      const std::string_view n = name ? name : "";
      if (n.ends_with("-wal")) {
        // Tells SQLite that there is no open file here, so it does not call xClose on it.
        f->pMethods = nullptr;
        return self->code_;
      }
      // Passes the original VFS, not the copy, because the copy's pAppData now points to this
      // object.
      return self->base_->xOpen(self->base_, name, f, flags, out);
    };
    // The 1 makes it the default, so a store that names no VFS opens through it without knowing.
    sqlite3_vfs_register(&vfs_, 1);
  }
  // Connections opened while this was installed still point to vfs_, so they must be closed before
  // the object goes.
  ~FailingLogFiles() { sqlite3_vfs_unregister(&vfs_); }

 private:
  sqlite3_vfs* base_;
  // SQLite keeps the address of this member while it is registered, so the object must not be
  // copied or moved.
  sqlite3_vfs vfs_;
  int code_;
};

// A disk that is full or failing never costs the saved progress: the store is never moved aside,
// its values show for the session, a write that cannot be saved says so (the caller tells the
// player), and once the disk is well again the saved progress is all there. A store that cannot
// even be opened for writing is read as it stands and left byte for byte as it was.
TEST_F(PreferenceStoreTest, AFullOrFailingDiskNeverCostsTheSave) {
  // FullDisk fills the disk before the store opens, FullDiskMidSession after; the two Log values
  // need no special disk and fail only the opening of the -wal file.
  enum class Failure { FullDisk, FullDiskMidSession, LogIoError, LogFull };
  struct Case {
    const char* name;
    Journal journal;
    Failure failure;
    int coinsShown;  // what the session shows while the disk is failing
  };
  const Case cases[] = {
      {"full disk, closed cleanly", Journal::Wal, Failure::FullDisk, 40},
      {"full disk, log left behind", Journal::WalLeftBehind, Failure::FullDisk, 40},
      {"full disk, rollback journal", Journal::Rollback, Failure::FullDisk, 40},
      {"disk fills during the session", Journal::Wal, Failure::FullDiskMidSession, 40},
      {"disk I/O error on the log, closed cleanly", Journal::Wal, Failure::LogIoError, 40},
      {"disk full on the log, closed cleanly", Journal::Wal, Failure::LogFull, 40},
      // The latest values are in the log nobody can open: the file as it stands is shown.
      {"disk I/O error on the log, log left behind", Journal::WalLeftBehind, Failure::LogIoError,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool full = c.failure == Failure::FullDisk || c.failure == Failure::FullDiskMidSession;
    test::SmallDisk disk;
    if (full && !disk.mounted()) {
      // Skips just this case with a printed note; GTEST_SKIP would return from the whole test and
      // drop the cases that need no mounted disk.
      std::cout << "[  SKIPPED ] " << c.name << ": " << disk.why() << "\n";
      continue;
    }
    test::TempDir plain;
    const fs::path folder = full ? disk.path() : plain.path();
    const fs::path f = folder / "prefs.sqlite";
    makeDatabase(f, kOurTable, c.journal);
    // Without a log the second string is empty, and the comparison further down then also shows
    // that none with content has appeared.
    const std::string mainBefore = readFile(f), logBefore = readFile(f.string() + "-wal");
    Log failing;
    failing.setEcho(false);
    std::unique_ptr<PreferenceStore> store;
    {
      // Empty until the failure is wanted, since makeDatabase above needs a working log. It is
      // declared after `store`, which is why the store is reset explicitly before this scope ends.
      std::optional<FailingLogFiles> failure;
      if (c.failure == Failure::FullDiskMidSession) {
        // Opened while there is still room, so this store is writable and the failure comes only
        // with the write.
        store = PreferenceStore::open(f, failing);
        ASSERT_TRUE(store->persistent());
      }
      if (full) disk.fill();
      if (c.failure == Failure::LogIoError) failure.emplace(SQLITE_IOERR);
      if (c.failure == Failure::LogFull) failure.emplace(SQLITE_FULL);
      if (!store) store = PreferenceStore::open(f, failing);
      EXPECT_EQ(store->getInt("coins", -1), c.coinsShown);
      // Enough to need new pages of the log, which a full disk cannot give.
      EXPECT_FALSE(store->transaction([&] {
        // The small value shares a transaction with the big one, so it must fail to be saved along
        // with it; the 40 expected after healing depends on that.
        store->setInt("coins", 41);
        store->setString("big", std::string(64 * 1024, 'x'));
      }));
      EXPECT_EQ(store->getInt("coins"), 41) << "the change holds for the session";
      // Asked now because the store is closed on the next line, and the files are compared only
      // after that.
      const bool persistent = store->persistent();
      store.reset();
      // Only a store that was not opened for writing promises an untouched file; a persistent one
      // may still write to it on closing.
      if (!persistent) {
        EXPECT_TRUE(failing.contains("changes made in this session cannot be saved"));
        EXPECT_TRUE(readFile(f) == mainBefore) << "the store changed";
        EXPECT_TRUE(readFile(f.string() + "-wal") == logBefore) << "its log changed";
      }
    }
    // At least one, not exactly one: a store that opened well and failed later may word and count
    // its errors differently from one that failed at opening.
    EXPECT_GE(errorLinesNaming(failing, f), 1);
    EXPECT_TRUE(filesStartingWith(folder, "prefs.sqlite.corrupt-").empty()) << "moved aside";

    disk.release();
    Log well;
    well.setEcho(false);
    auto healed = PreferenceStore::open(f, well);
    EXPECT_TRUE(healed->persistent());
    EXPECT_EQ(healed->getInt("coins", -1), 40) << "the saved progress is all there";
    // "big" was part of the failed transaction, so finding it would mean that half of it had been
    // saved.
    EXPECT_FALSE(healed->hasKey("big"));
    EXPECT_TRUE(well.lines().empty()) << well.lines().front().text;
  }
}

TEST_F(PreferenceStoreTest, ATransactionStoresAllItsWritesTogether) {
  {
    auto store = open();
    store->setInt("coins", 1);
    store->transaction([&] {
      store->setInt("coins", 2);
      store->setString("stars", "3");
      // The inner call must not end the outer transaction early, and its delete names a key that
      // was never set.
      store->transaction([&] { store->deleteKey("old"); });  // joins the outer one
      EXPECT_EQ(store->getInt("coins"), 2) << "reads see the writes at once";
    });
  }
  auto store = open();
  EXPECT_EQ(store->getInt("coins"), 2);
  EXPECT_EQ(store->getString("stars"), "3");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PreferenceStoreTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
  const std::string bytes[] = {"first bad file", "second bad file", "third bad file"};
  for (const auto& b : bytes) {
    writeFile(file, b);
    // The returned store is a temporary, closed at the end of this statement, so the next round
    // overwrites a file nobody has open.
    open();
  }
  auto aside = filesStartingWith(dir.path(), "prefs.sqlite.corrupt-");
  // Exactly three also means that the stores left no side files under these names.
  ASSERT_EQ(aside.size(), 3u);
  std::vector<std::string> kept;
  for (const auto& p : aside)
    kept.push_back(readFile(p));
  // The order of the new names need not be the order of the damage, so the contents are compared
  // as a sorted set.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept,
            (std::vector<std::string>{"first bad file", "second bad file", "third bad file"}));
}

TEST_F(PreferenceStoreTest, UnusableFolderRunsInMemory) {
  writeFile(dir / "not-a-folder", "x");
  // A path below a regular file can never be created, not even by root, so this works without
  // changing permissions.
  const fs::path inside = dir / "not-a-folder" / "prefs.sqlite";
  auto store = PreferenceStore::open(inside, log);
  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(errorLinesNaming(log, inside), 1);
  store->setInt("k", 3);
  store->setString("s", "v");
  EXPECT_EQ(store->getInt("k"), 3);
  EXPECT_EQ(store->getString("s"), "v");
  store->deleteAll();
  EXPECT_FALSE(store->hasKey("k"));
  EXPECT_EQ(readFile(dir / "not-a-folder"), "x");
}

TEST_F(PreferenceStoreTest, ReadOnlyFileKeepsItsValuesAndIsLeftAlone) {
  if (geteuid() == 0) GTEST_SKIP() << "root can write to read-only files";
  {
    auto store = open();
    store->setInt("coins", 40);
  }
  const std::string before = readFile(file);
  // Done after the scope above has closed the store. The folder stays writable, so the store could
  // still rename the file; the last check shows that it does not.
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  auto store = open();
  EXPECT_FALSE(store->persistent());
  EXPECT_EQ(errorLinesNaming(log, file), 1);
  EXPECT_EQ(store->getInt("coins"), 40);
  store->setInt("coins", 41);
  EXPECT_EQ(store->getInt("coins"), 41);
  EXPECT_EQ(readFile(file), before);
  EXPECT_TRUE(filesStartingWith(dir.path(), "prefs.sqlite.corrupt-").empty());
}

// The child sets "counter" to increasing values and reports each one after its set returned. Killed
// at a random moment, the store must open cleanly and hold the last reported value, or the one
// after it when the kill fell between a set and its report.
TEST_F(PreferenceStoreTest, EveryReturnedSetSurvivesSigkill) {
  constexpr const char* kChild = CH_BINARY_DIR "/prefs_crash_child";
  // The fixed seed repeats the same delays on each run, though where the kill lands in the child's
  // work still varies.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> delayUs(0, 25000);
  // Carries the stored value from round to round on the same file; the child must go on from
  // there, or the growth check below fails.
  int previous = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl(kChild, kChild, file.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails. It is a normal exit, so the WIFSIGNALED check reports it.
      _exit(127);
    }
    close(fds[1]);

    std::string out;
    char buf[4096];
    ssize_t n = 0;
    // Wait for the first report so the kill lands inside the loop of sets.
    while (out.find('\n') == std::string::npos && (n = read(fds[0], buf, sizeof buf)) > 0)
      out.append(buf, static_cast<std::size_t>(n));
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // What the child wrote before the kill is still in the pipe; the last report may be among it,
    // so it is read to the end.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
      out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended before the kill; output: " << out;

    // The kill can cut a line short, so only text up to the last newline counts. For "41\n42\n4"
    // this finds the newline after 42 and the next search the one after 41; stoi then reads "42"
    // and stops at the newline.
    const std::size_t end = out.rfind('\n');
    ASSERT_NE(end, std::string::npos);
    const std::size_t begin = out.rfind('\n', end - 1);
    const int reported = std::stoi(out.substr(begin == std::string::npos ? 0 : begin + 1));
    EXPECT_GT(reported, previous);

    auto store = open();
    EXPECT_TRUE(store->persistent());
    const int stored = store->getInt("counter", -1);
    EXPECT_TRUE(stored == reported || stored == reported + 1)
        << "stored " << stored << ", last reported " << reported;
    // The stored value, not the reported one: it may be one higher, and the next round has to
    // report beyond it.
    previous = stored;
  }
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

}  // namespace
