#include "platform/storage/prefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <limits>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/regular_file.h"
#include "platform/storage/storage.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Lookups by string_view without building a std::string: reads stay allocation-free.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

using Value = std::variant<int, float, std::string>;
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// An empty string_view may carry a null pointer, which SQLite would bind as NULL.
const char* textOf(std::string_view s) {
  return s.data() ? s.data() : "";
}

// The outcome of one attempt to open the database file.
struct Attempt {
  int rc = SQLITE_OK;  // primary result code of the step that failed
  std::string reason;
  bool readOnly = false;
  bool ok() const { return rc == SQLITE_OK; }
  // Errors that say the file is not a database of ours, as opposed to a disk that is full or
  // failing, a file we may not open, or one that is busy: there the file is most likely fine,
  // and it must be left where it is.
  bool notOurs() const { return notOurs(rc); }
  static bool notOurs(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
  }
};

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Our one table. SQLite records it in the schema as "CREATE TABLE " + kTable, the one statement a
// file of ours holds.
constexpr std::string_view kTable = "prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr std::string_view kDatabaseHeader{"SQLite format 3\0", 16};

// Names from a foreign file, fit for one log line.
std::string printable(std::string_view s) {
  return Log::printable(s, 60);
}

// A file that has bytes but does not start as an SQLite database does. (An empty file is an
// empty database: nothing to keep.)
bool hasForeignHeader(const fs::path& file) {
  std::string head, why;
  const FileRead r = readRegularFile(file, kDatabaseHeader.size(), head, why);
  return (r == FileRead::Ok || r == FileRead::TooLarge) && !head.empty() && head != kDatabaseHeader;
}

bool writable(const fs::path& p) {
  return ::access(p.c_str(), W_OK) == 0;
}

// "file:" URI of a path, for the open flags only URIs can carry.
std::string fileUri(const fs::path& p, std::string_view query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file:";
  for (char ch : fs::absolute(p).string()) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || std::string_view("/-._~").find(ch) != std::string_view::npos) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "?" + std::string(query);
}

}  // namespace

struct PreferenceStore::Impl {
  fs::path file;
  Log* log;
  sqlite3* db = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* clear = nullptr;
  ValueMap values;
  std::span<const Key> keys;
  int transactionDepth = 0;
  std::string transactionFailure;  // why the open transaction cannot commit

  Impl(fs::path f, Log& l) : file(std::move(f)), log(&l) {}
  ~Impl() { close(); }

  void close() {
    for (sqlite3_stmt** s : {&put, &remove, &clear}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    sqlite3_close(db);
    db = nullptr;
  }

  Attempt fail(int rc) {
    Attempt a{rc & 0xff, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    values.clear();
    close();
    return a;
  }

  // Runs one statement to completion; rows, if any, go to onRow.
  int run(const char* sql, const std::function<void(sqlite3_stmt*)>& onRow = {}) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (onRow) onRow(stmt);
      rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  static std::string columnText(sqlite3_stmt* stmt, int col) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)))
                : std::string();
  }

  void loadRow(sqlite3_stmt* stmt) {
    std::string key = columnText(stmt, 0);
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
        values[std::move(key)] = static_cast<int>(std::clamp<sqlite3_int64>(
            v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        break;
      }
      case SQLITE_FLOAT:
        values[std::move(key)] = static_cast<float>(sqlite3_column_double(stmt, 1));
        break;
      case SQLITE_TEXT:
        values[std::move(key)] = columnText(stmt, 1);
        break;
      default:  // NULL (a NaN float is stored so) or a blob: not a value we wrote
        break;
    }
  }

  // Describes what makes the schema of the open file not ours; empty when it is ours (or empty).
  // `hasTable` tells whether it holds our table yet.
  std::string foreignSchema(bool& hasTable) {
    std::string why;
    hasTable = false;
    int rc = run("SELECT type, name, sql FROM sqlite_schema", [&](sqlite3_stmt* s) {
      const std::string type = columnText(s, 0), name = columnText(s, 1), sql = columnText(s, 2);
      if (!why.empty()) return;
      if (type == "table" && name == "prefs") {
        if (sql == "CREATE TABLE " + std::string(kTable))
          hasTable = true;
        else
          why = "its table 'prefs' has another shape";
      } else {
        why = "it holds " + printable(type) + " '" + printable(name) + "'";
      }
    });
    if (rc != SQLITE_OK) return std::string("its schema cannot be read: ") + sqlite3_errmsg(db);
    return why;
  }

  // Opens the file, checks it and loads every value. Nothing is written to the file until it has
  // passed the checks (not even its journal mode), so a file that is not ours keeps its bytes
  // for whoever looks at it later.
  // `readOnly` reads the file without changing anything (a disk that is full or failing).
  Attempt connect(bool readOnly = false) {
    values.clear();
    const bool existed = kindOf(file) == FileKind::Regular;
    if (existed && hasForeignHeader(file)) return Attempt{SQLITE_NOTADB, "not a database"};
    // A store we may not change is opened read-only; one in a read-only folder also cannot get
    // the -shm file its log needs, so it is read as it stands (immutable).
    readOnly = existed && (readOnly || !writable(file) ||
                           !writable(file.parent_path().empty() ? "." : file.parent_path()));
    // One open and a first read of the schema, which is where a file we cannot use shows.
    const auto attempt = [&](const std::string& name, int flags) {
      close();
      int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
      if (rc != SQLITE_OK) return rc;
      // Closing must not checkpoint a WAL into a file we are about to reject.
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_busy_timeout(db, 200);
      return run("SELECT count(*) FROM sqlite_schema");
    };
    constexpr int kReadOnly = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    int rc = readOnly ? attempt(fileUri(file, "mode=ro"), kReadOnly)
                      : attempt(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // A read-only open that fails other than on the file's contents (a WAL file whose -shm
    // cannot be made or grown) gets one more try: read the file as it is.
    if (readOnly && rc != SQLITE_OK && !Attempt::notOurs(rc))
      rc = attempt(fileUri(file, "mode=ro&immutable=1"), kReadOnly);
    if (rc != SQLITE_OK) return fail(rc);

    std::string check;
    rc = run("PRAGMA quick_check", [&](sqlite3_stmt* s) {
      if (check.empty()) check = columnText(s, 0);
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
      Attempt a = fail(SQLITE_CORRUPT);
      a.reason = "integrity check failed: " + check;
      return a;
    }
    bool hasTable = false;
    if (std::string why = foreignSchema(hasTable); !why.empty()) {
      Attempt a = fail(SQLITE_NOTADB);
      a.reason = "not a preference store of ours: " + why;
      return a;
    }

    if (hasTable) rc = run("SELECT key, value FROM prefs", [&](sqlite3_stmt* s) { loadRow(s); });
    if (rc != SQLITE_OK) return fail(rc);

    if (readOnly || sqlite3_db_readonly(db, "main") == 1) {
      close();
      return Attempt{SQLITE_OK, {}, true};
    }

    std::string mode;
    rc = run("PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
    if (rc == SQLITE_OK) rc = run("PRAGMA synchronous = NORMAL");
    if (rc == SQLITE_OK) rc = run(("CREATE TABLE IF NOT EXISTS " + std::string(kTable)).c_str());
    const unsigned keep = SQLITE_PREPARE_PERSISTENT;
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                              keep, &put, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1, keep, &remove, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v3(db, "DELETE FROM prefs", -1, keep, &clear, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (mode != "wal")
      log->error("prefs: " + file.string() + " cannot use a write-ahead log (journal mode '" +
                 mode + "'); sets stay crash-safe but are slower");
    return {};
  }

  // Runs one prepared write (its own transaction) and reports a failure.
  void write(sqlite3_stmt* stmt, std::string_view key) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      std::string what = stmt == clear ? "the removal of every key" : "\"" + printable(key) + "\"";
      if (transactionDepth > 0) {
        if (transactionFailure.empty()) transactionFailure = what + ": " + sqlite3_errmsg(db);
      } else {
        log->error("prefs: could not save " + what + " to " + file.string() + " (" +
                   sqlite3_errmsg(db) + "); the change holds only until the game closes");
      }
    }
    sqlite3_reset(stmt);
  }

  bool transaction(const std::function<void()>& writes) {
    if (!db || transactionDepth > 0) {
      ++transactionDepth;
      writes();
      --transactionDepth;
      return db != nullptr;  // a nested call is saved (or not) with the outer one
    }
    const std::string lost = "); the changes hold only until the game closes";
    if (int rc = run("BEGIN IMMEDIATE"); rc != SQLITE_OK) {
      log->error("prefs: could not start saving several values together to " + file.string() +
                 " (" + sqlite3_errmsg(db) + lost);
      // Nothing of them reaches the file: all or none.
      sqlite3* open = std::exchange(db, nullptr);
      writes();
      db = open;
      return false;
    }
    transactionFailure.clear();
    ++transactionDepth;
    writes();
    --transactionDepth;
    if (transactionFailure.empty() && run("COMMIT") != SQLITE_OK)
      transactionFailure = std::string("commit: ") + sqlite3_errmsg(db);
    if (transactionFailure.empty()) return true;
    run("ROLLBACK");
    log->error("prefs: could not save several values together to " + file.string() + " (" +
               transactionFailure + lost);
    return false;
  }

  void bindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text64(stmt, 1, textOf(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  }

  template <typename T>
  void set(std::string_view key, T value) {
    if (db) {
      bindKey(put, key);
      if constexpr (std::is_same_v<T, int>) {
        sqlite3_bind_int(put, 2, value);
      } else if constexpr (std::is_same_v<T, float>) {
        sqlite3_bind_double(put, 2, value);
      } else {
        sqlite3_bind_text64(put, 2, textOf(value), value.size(), SQLITE_STATIC, SQLITE_UTF8);
      }
      write(put, key);
    }
    Value v = [&]() -> Value {
      if constexpr (std::is_same_v<T, std::string_view>)
        return std::string(value);
      else
        return value;
    }();
    if (auto it = values.find(key); it != values.end())
      it->second = std::move(v);
    else
      values.emplace(std::string(key), std::move(v));
  }

  template <typename T>
  const T* find(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
  }
};

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::open(const fs::path& file, Log& log) {
  auto impl = std::make_unique<Impl>(file, log);
  const std::string name = file.string();
  const std::string inMemory = "preferences are kept in memory this session and will not be saved";
  const auto store = [&] {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
  };
  static constexpr const char* kCompanions[] = {"", "-wal", "-shm"};

  // SQLite opens the file and its companions itself, and would wait for ever on a FIFO: only
  // regular files reach it. A companion that is something else is moved aside alone (the store
  // is fine without it); a store that is something else, with its companions.
  for (const char* companion : {"-wal", "-shm", ""}) {
    const fs::path path = name + companion;
    if (kindOf(path) != FileKind::Other) continue;
    const std::string what = describeKind(path);
    const char* const alone[] = {companion};
    std::string why;
    const fs::path aside = *companion ? moveAside(file, timestamp(), alone, why)
                                      : moveAside(file, timestamp(), kCompanions, why);
    if (aside.empty()) {
      log.error("prefs: " + path.string() + " is " + what +
                ", not a regular file, and cannot be moved aside (" + why +
                "); it is left untouched and " + inMemory);
      return store();
    }
    log.error("prefs: " + path.string() + " is " + what + ", not a regular file; moved it to " +
              aside.string() + companion +
              (*companion ? "" : " and started with empty preferences"));
  }

  Attempt first = impl->connect();
  if (first.ok()) {
    if (first.readOnly)
      log.error("prefs: " + name +
                " cannot be written (read-only file or folder): the saved values are shown, but "
                "changes made in this session cannot be saved");
    return store();
  }

  if (!first.notOurs() && kindOf(file) == FileKind::Regular) {
    // A full or failing disk, or a file that may not be opened for writing: the saved values
    // are read as they stand and nothing on disk changes.
    Attempt look = impl->connect(true);
    if (look.ok()) {
      log.error("prefs: cannot write to " + name + " (" + first.reason +
                "): the saved values are shown, but changes made in this session cannot be saved");
      return store();
    }
    if (!look.notOurs()) {
      log.error("prefs: cannot open " + name + " (" + first.reason +
                "); it is left untouched and " + inMemory);
      return store();
    }
    first = look;
  }
  if (!first.notOurs() || kindOf(file) != FileKind::Regular) {
    log.error("prefs: cannot open " + name + " (" + first.reason + "); " + inMemory);
    return store();
  }

  // Only a file that is not a database of ours is moved aside.
  std::string why;
  fs::path aside = moveAside(file, timestamp(), kCompanions, why);
  if (aside.empty()) {
    log.error("prefs: cannot read " + name + " (" + first.reason + ") and cannot move it aside (" +
              why + "); the file is left untouched and " + inMemory);
    return store();
  }
  log.error("prefs: cannot read " + name + " (" + first.reason + "); moved it to " +
            aside.string() + " and started with empty preferences");

  Attempt fresh = impl->connect();
  if (!fresh.ok())
    log.error("prefs: cannot create " + name + " (" + fresh.reason + "); " + inMemory);
  return store();
}

int PreferenceStore::getInt(std::string_view key, int def) const {
  const int* v = impl_->find<int>(key);
  return v ? *v : def;
}

float PreferenceStore::getFloat(std::string_view key, float def) const {
  const float* v = impl_->find<float>(key);
  return v ? *v : def;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view def) const {
  const std::string* v = impl_->find<std::string>(key);
  return v ? *v : std::string(def);
}

bool PreferenceStore::hasKey(std::string_view key) const {
  return impl_->values.find(key) != impl_->values.end();
}

PreferenceStore::Type PreferenceStore::typeOf(std::string_view key) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return Type::None;
  return std::visit(
      [](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, int>) return Type::Int;
        if constexpr (std::is_same_v<V, float>) return Type::Float;
        return Type::String;
      },
      it->second);
}

void PreferenceStore::setInt(std::string_view key, int value) {
  impl_->set(key, value);
}
void PreferenceStore::setFloat(std::string_view key, float value) {
  impl_->set(key, value);
}
void PreferenceStore::setString(std::string_view key, std::string_view value) {
  impl_->set(key, value);
}

void PreferenceStore::deleteKey(std::string_view key) {
  if (impl_->db) {
    impl_->bindKey(impl_->remove, key);
    impl_->write(impl_->remove, key);
  }
  if (auto it = impl_->values.find(key); it != impl_->values.end()) impl_->values.erase(it);
}

void PreferenceStore::deleteAll() {
  if (impl_->db) impl_->write(impl_->clear, {});
  impl_->values.clear();
}

bool PreferenceStore::transaction(const std::function<void()>& writes) {
  return impl_->transaction(writes);
}

void PreferenceStore::declareKeys(std::span<const Key> keys) {
  impl_->keys = keys;
}

PreferenceStore::Type PreferenceStore::declaredType(std::string_view key) const {
  for (const Key& k : impl_->keys)
    if (k.name == key) return k.type;
  return Type::None;
}

bool PreferenceStore::persistent() const {
  return impl_->db != nullptr;
}
const fs::path& PreferenceStore::file() const {
  return impl_->file;
}
Log& PreferenceStore::log() const {
  return *impl_->log;
}

}  // namespace engine
