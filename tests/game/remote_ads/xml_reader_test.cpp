/*
 * Drives the remote configuration from a local test server through XMLReader and checks the
 * values, the cached files and the requests that result. A test lays down routes and older cache
 * files, creates the scene with an address, and settles it before reading anything. The main
 * document fills the reader's values; if it was read to its end with the menu ad on, the category
 * document follows, and its picture address leads to one more download. Other tests need no
 * server: they check how addresses are built, how numbers are parsed and which cache files may be
 * read.
 */
#include "game/remote_ads/xml_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "game/remote_ads/config_values.h"
#include "game/remote_ads/game_configs.h"
#include "platform/core/sprite_sink.h"
#include "support/remote_rig.h"
#include "support/temp_dir.h"
#include "support/web_rig.h"

namespace {

using test::MainDoc;
using test::RemoteRig;

// Follows the whole chain with the sample files: main document, category document, picture. A path
// given to create is served by the rig's own server.
TEST(RemoteConfiguration, SampleContentFillsTheReaderItsCachesAndTheMenuAdPicture) {
  RemoteRig rig;
  rig.create("/adsetup.xml");
  ASSERT_TRUE(rig.settle());
  XMLReader& r = *rig.reader;
  EXPECT_EQ(r.showMenuAd, 1);
  EXPECT_EQ(r.showAds, 1);
  EXPECT_EQ(r.showexitPage, 1);
  EXPECT_EQ(r.adsinPages, "1_10_16");
  // The raw text and the list parsed from it are both kept. Underscores separate the entries:
  // "1_10_16" gives 1, 10, 16.
  EXPECT_EQ(r.adsInPageList, (std::vector<float>{1, 10, 16}));
  EXPECT_EQ(r.RateLvlNum, "2_7_12");
  EXPECT_EQ(r.ratingPopInLevels, (std::vector<int>{2, 7, 12}));
  EXPECT_EQ(r.sharingPopInLevels, (std::vector<int>{4, 9}));
  EXPECT_TRUE(rig.engine->log().contains("rateinLevels array length::3"));
  EXPECT_EQ(rig.configs->MenuAdUrl, rig.server.url("/commonmenuadxml/simulation.xml"));
  // Kept exactly as the document gives it, relative to the content host; the full address is built
  // when the picture is fetched.
  EXPECT_EQ(r.MenuAdImageUrl, "pictures/menuad.png");
  EXPECT_NE(r.MenuAdImageLink.find("https://play.google.com/"), std::string::npos);

  // The caches hold the downloaded text unchanged.
  EXPECT_EQ(test::readFile(rig.mainCache()), test::readFile(test::kSampleContent / "adsetup.xml"));
  EXPECT_EQ(test::readFile(rig.categoryCache()),
            test::readFile(test::kSampleContent / "commonmenuadxml" / "simulation.xml"));

  // The picture may still be on its way when settle returns, so it gets a wait of its own. The
  // size then proves that the picture was decoded and not just downloaded.
  ASSERT_TRUE(test::pumpUntil(*rig.engine, [&] { return !rig.menuAdImage->sprite.empty(); }));
  auto size = engine::spriteSinkOf(*rig.engine)->spriteInfo(rig.menuAdImage->sprite);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 640);
  EXPECT_EQ(size->height, 360);
}

// The values of the main document, read in order: a bad value ends the reading there, what came
// before keeps its new value, what comes after keeps its old one, and the category document is
// fetched only when everything was read and the menu ad is on.
TEST(RemoteConfiguration, MainDocumentValuesAndWhereReadingStops) {
  // The expected fields follow the reading order, with the page list read between the exit page
  // switch and the rate list. That is why a broken page list leaves all three switches set but
  // both level lists untouched.
  struct Case {
    const char* what;
    MainDoc doc;
    int showMenuAd, showAds, showExitPage;
    std::vector<int> rating, sharing;
    bool categoryFetched;
  };
  // Before the document: what the scene left in the share list.
  const std::vector<int> kOldSharing{9};
  // A MainDoc with nothing set reads as 1, 1, 1 with rate levels 2 and 7 and share level 4, so a
  // row names only what it changes. Example: adsActive "yes" comes after showMenuAd, which is
  // already 1, and stops the reading, so showAds and showexitPage stay 0 and the share list stays
  // {9}. In "3__5" the 3 is stored before the empty part stops the list, and the old 9 is gone, so
  // a list is emptied before its first entry is added.
  const Case cases[] = {
      {"one level", {.rate = "5", .share = "6"}, 1, 1, 1, {5}, {6}, true},
      {"repeated levels", {.rate = "2_4_4"}, 1, 1, 1, {2, 4, 4}, {4}, true},
      {"a level in both lists", {.rate = "4_5", .share = "5"}, 1, 1, 1, {4, 5}, {5}, true},
      {"menu ad off", {.showMenuAd = "0"}, 0, 1, 1, {2, 7}, {4}, false},
      {"menu ad 2 is off", {.showMenuAd = "2"}, 2, 1, 1, {2, 7}, {4}, false},
      {"interstitials without the menu ad",
       {.showMenuAd = "0", .adsActive = "1", .showExitPage = "0"},
       0,
       1,
       0,
       {2, 7},
       {4},
       false},
      {"empty rate list", {.rate = ""}, 1, 1, 1, {}, kOldSharing, false},
      {"empty part in the share list", {.share = "3__5"}, 1, 1, 1, {2, 7}, {3}, false},
      {"not a number", {.adsActive = "yes"}, 1, 0, 0, {}, kOldSharing, false},
      {"a fraction", {.rate = "2.5"}, 1, 1, 1, {}, kOldSharing, false},
      {"a space", {.showMenuAd = " 1"}, 0, 0, 0, {}, kOldSharing, false},
      {"page list broken", {.pages = "1_x"}, 1, 1, 1, {}, kOldSharing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoteRig rig;
    rig.server.route("/main.xml", {.body = c.doc.body()});
    rig.create("/main.xml");
    // Must stand between create and settle: the reader exists only after create, and the document
    // is applied while settling. The 9 makes an untouched share list distinguishable from an
    // emptied one.
    rig.reader->sharingPopInLevels = kOldSharing;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.reader->showMenuAd, c.showMenuAd);
    EXPECT_EQ(rig.reader->showAds, c.showAds);
    EXPECT_EQ(rig.reader->showexitPage, c.showExitPage);
    EXPECT_EQ(rig.reader->ratingPopInLevels, c.rating);
    EXPECT_EQ(rig.reader->sharingPopInLevels, c.sharing);
    EXPECT_EQ(rig.categoryFetched(), c.categoryFetched);
    // Counts requests at the server as well, so a second fetch of the category document would fail
    // the test too.
    EXPECT_EQ(rig.server.hits("/commonmenuadxml/simulation.xml"), c.categoryFetched ? 1 : 0);
    // Caching does not depend on the values: a document whose reading stopped halfway is still
    // stored. A page with another root element is not, as the next test shows.
    EXPECT_EQ(test::readFile(rig.mainCache()), c.doc.body()) << "a well-formed document is cached";
  }
}

// A download that fails, or that is not a configuration document, changes nothing: the values
// keep their initial state and the copy an earlier run cached stays as it was.
TEST(RemoteConfiguration, FailedOrBrokenDownloadsLeaveValuesAndTheGoodCache) {
  struct Case {
    const char* what;
    test::HttpServer::Response response;
    // A part of the expected log line. "imeout" and "edirect" leave out the first letter so that
    // either case matches.
    const char* line;
  };
  // The oversized body is 70 * 1024 = 71680 bytes, which must lie above the download cap. The
  // redirect points back at its own address, so it can end only at a limit on redirects.
  const Case cases[] = {
      {"404", {.status = 404, .body = "<AdSetup/>"}, "HTTP 404"},
      {"timeout", {.hang = true}, "imeout"},
      {"over the size cap", {.body = std::string(70 * 1024, ' ')}, "larger than"},
      {"redirect loop", {.status = 302, .location = "/main.xml"}, "edirect"},
      {"not well-formed", {.body = "<AdSetup><ShowAds showMenuAd=\"1\""}, "the cached copy stays"},
      {"a web page",
       {.body = "<html><body>Sign in to the hotspot</body></html>"},
       "the root element is not AdSetup"},
  };
  // Differs from the initial values in its showAds of 1 and its rate levels 2 and 7. If a failed
  // download applied the cached copy to the reader, the checks for 0 and an empty list would catch
  // it.
  const std::string good = MainDoc{.showMenuAd = "0"}.body();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoteRig rig;
    test::writeFile(rig.mainCache(), good);
    rig.server.route("/main.xml", c.response);
    rig.create("/main.xml");
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.reader->showMenuAd, 0);
    EXPECT_EQ(rig.reader->showAds, 0);
    EXPECT_TRUE(rig.reader->ratingPopInLevels.empty());
    EXPECT_FALSE(rig.categoryFetched());
    EXPECT_EQ(test::readFile(rig.mainCache()), good);
    // A download that was given up must leave no partial file beside the good copy.
    EXPECT_FALSE(std::filesystem::exists(rig.data / "allcommon.part"));
    bool logged = false;
    for (const auto& l : rig.engine->log().lines())
      logged = logged || l.text.find(c.line) != std::string::npos;
    EXPECT_TRUE(logged) << "expected a line with '" << c.line << "'";
  }
}

TEST(RemoteConfiguration, FirstStartWithoutNetworkLeavesEverythingOffAndWritesNoCache) {
  RemoteRig rig;
  // A full address bypasses the rig's server. Nothing is expected to listen on port 1 of the local
  // machine, so the connection fails without any outside network.
  rig.create("http://127.0.0.1:1/adsetup.xml");
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.reader->showMenuAd, 0);
  EXPECT_EQ(rig.reader->showAds, 0);
  EXPECT_EQ(rig.reader->showexitPage, 0);
  EXPECT_TRUE(rig.reader->ratingPopInLevels.empty());
  EXPECT_TRUE(rig.reader->sharingPopInLevels.empty());
  EXPECT_FALSE(std::filesystem::exists(rig.mainCache()));
  EXPECT_FALSE(std::filesystem::exists(rig.categoryCache()));
}

TEST(RemoteConfiguration, MenuAdOffKeepsTheCategoryCacheOfAnEarlierRun) {
  RemoteRig rig;
  // The marker is not XML, so any rewrite of the cache would change it. It survives here because
  // with the menu ad off the category document is not requested at all.
  test::writeFile(rig.categoryCache(), "earlier run");
  rig.server.route("/main.xml", {.body = MainDoc{.showMenuAd = "0"}.body()});
  rig.create("/main.xml");
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(test::readFile(rig.categoryCache()), "earlier run");
}

// The sample main document has the menu ad on, so the category document is requested and arrives
// cut off. categoryFetched therefore tells of the request, not of a readable result. With no
// picture address read from it, no picture may be requested.
TEST(RemoteConfiguration, BrokenCategoryDocumentKeepsItsCacheAndFetchesNoPicture) {
  RemoteRig rig;
  test::writeFile(rig.categoryCache(), "earlier run");
  rig.server.route("/commonmenuadxml/simulation.xml", {.body = "<GameCategory><commongame"});
  rig.create("/adsetup.xml");
  ASSERT_TRUE(rig.settle());
  EXPECT_TRUE(rig.categoryFetched());
  EXPECT_EQ(test::readFile(rig.categoryCache()), "earlier run");
  EXPECT_TRUE(rig.reader->MenuAdImageUrl.empty());
  EXPECT_EQ(rig.server.hits("/pictures/menuad.png"), 0);
}

TEST(RemoteConfiguration, AFailedMenuAdPictureLeavesTheEmptySprite) {
  RemoteRig rig;
  rig.server.route("/pictures/menuad.png", {.body = "not a picture"});
  rig.create("/adsetup.xml");
  // Without this the sprite could be empty from the start and the wait below would prove nothing.
  // It has to be set before settle, while the failed picture has not been handled yet.
  rig.menuAdImage->sprite = "placeholder";
  ASSERT_TRUE(rig.settle());
  ASSERT_TRUE(test::pumpUntil(*rig.engine, [&] { return rig.menuAdImage->sprite.empty(); }));
  EXPECT_TRUE(rig.engine->log().contains("picture::" + rig.server.url("/pictures/menuad.png") +
                                         ": image: cannot decode picture from memory"));
}

TEST(CategoryDocumentAddress, FollowsTheLabelAndTheCategory) {
  engine::Engine engine;
  GameConfigs* c = nullptr;
  engine.batch([&] { c = &engine.createObject("GameConfigs").addComponent<GameConfigs>(); });
  using Cat = GameConfigs::GameCategory;
  const std::pair<Cat, const char*> names[] = {
      {Cat::Action, "action.xml"},
      {Cat::Puzzle, "puzzle.xml"},
      {Cat::Adventure, "adventure.xml"},
      {Cat::Racing, "racing.xml"},
      {Cat::Simulation, "simulation.xml"},
      {Cat::Parking, "parking.xml"},
      {Cat::TrainGame, "train.xml"},
      {Cat::MegarampGames, "megaramp.xml"},
      {Cat::MatchThreeGames, "matchthree.xml"},
      {Cat::RunningGames, "running.xml"},
  };
  c->contentHosts = {"tarvel.example", "http://pelmora.example/"};
  for (auto [category, file] : names) {
    c->gameCategory = category;
    c->companyName = GameConfigs::CompanyName::TarvelGames;
    // The address does not follow the two fields by itself; it is rebuilt only by this call, hence
    // one call after each change.
    c->GetCommonMenuAdUrlLink();
    EXPECT_EQ(c->MenuAdUrl, std::string("https://tarvel.example/commonmenuadxml/") + file);
    c->companyName = GameConfigs::CompanyName::PelmoraStudio;
    c->GetCommonMenuAdUrlLink();
    EXPECT_EQ(c->MenuAdUrl, std::string("http://pelmora.example/commonmenuadxml/") + file);
  }
  // Values outside the enumerations leave what was there.
  c->gameCategory = static_cast<Cat>(10);
  c->companyName = static_cast<GameConfigs::CompanyName>(5);
  c->GetCommonMenuAdUrlLink();
  EXPECT_EQ(c->str, "http://pelmora.example/");
  // Left over from the last loop round, which ended with the running category and the second
  // label. Neither the host in str nor the document address may be cleared or half replaced.
  EXPECT_EQ(c->MenuAdUrl, "http://pelmora.example/commonmenuadxml/running.xml");
  EXPECT_EQ(c->ContentUrl("pictures/a.png"), "http://pelmora.example/pictures/a.png");
  // An address with its own scheme passes through unchanged; a relative one, as in the line
  // before, is appended to the current host.
  EXPECT_EQ(c->ContentUrl("https://cdn.example/a.png"), "https://cdn.example/a.png");
}

// An empty optional means rejected. One leading sign is allowed and the whole text must be digits
// after it, so blanks, fractions and hex all fail. 2147483647 is the largest int and passes, while
// 99999999999 does not fit and is refused, not clamped. The list cases above stop on these same
// rules.
TEST(DecimalValues, AreStrict) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"0", 0},
      {"12", 12},
      {"-3", -3},
      {"+4", 4},
      {"", {}},
      {" 1", {}},
      {"1 ", {}},
      {"1.0", {}},
      {"x", {}},
      {"99999999999", {}},
      {"2147483647", 2147483647},
      {"++1", {}},
      {"-", {}},
      {"0x10", {}},
  };
  for (auto [text, want] : cases)
    EXPECT_EQ(config::parseDecimal(text), want) << "'" << text << "'";
}

}  // namespace

namespace {

// The cached documents are read only when they are regular files no larger than a download may
// be: a FIFO, a link to a device or a folder in their place is moved aside with one line, and a
// file grown past the cap is not read past it.
TEST(CachedDocuments, OnlyRegularFilesWithinTheCapAreRead) {
  enum class Kind { Good, Fifo, DevZero, Folder, TooLarge };
  // The text is part of the log line expected when the entry is moved aside; an empty one means
  // that no move is expected.
  const std::pair<Kind, const char*> cases[] = {
      {Kind::Good, ""},
      {Kind::Fifo, "is a FIFO, not a regular file; moved it to"},
      {Kind::DevZero, "is a character device, not a regular file; moved it to"},
      {Kind::Folder, "is a folder, not a regular file; moved it to"},
      {Kind::TooLarge, ""},
  };
  for (const auto& [kind, logged] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Declared before the engine and so destroyed after it: the folder outlives everything that
    // works in it.
    test::TempDir dir;
    engine::Engine::Options options;
    options.dataDir = dir.path();
    engine::Engine engine(options);
    engine.log().setEcho(false);
    const std::filesystem::path file = dir / XMLReader::kCategoryCacheName;
    switch (kind) {
      case Kind::Good:
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before readCache looks at it.
        std::ofstream(file) << "<GameCategory/>";
        break;
      case Kind::Fifo:
        // Opening a FIFO for reading blocks until someone writes to it, so the type has to be
        // checked before the file is opened or the test would hang.
        ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
        break;
      case Kind::DevZero:
        // Reading /dev/zero never reaches an end. The expected line names the device and not the
        // link, so the type is taken from what the link points to.
        std::filesystem::create_symlink("/dev/zero", file);
        break;
      case Kind::Folder:
        std::filesystem::create_directory(file);
        break;
      case Kind::TooLarge:
        // The blanks alone fill the cap and the two tags push the file over it. The document is
        // well-formed, so its size is the only reason to refuse it.
        std::ofstream(file) << "<GameCategory>"
                            << std::string(web::WebLimits{}.maxDocumentBytes, ' ')
                            << "</GameCategory>";
        break;
    }
    std::string error;
    const auto doc = XMLReader::readCache(engine, XMLReader::kCategoryCacheName, error);
    EXPECT_EQ(doc.has_value(), kind == Kind::Good) << error;
    if (*logged) {
      ASSERT_EQ(engine.log().lines().size(), 1u);
      EXPECT_TRUE(engine.log().contains(logged)) << engine.log().lines()[0].text;
      // symlink_status looks at the entry itself and not at its target, so a link left in place
      // would be noticed whatever it points to.
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
    }
    if (kind == Kind::TooLarge) {
      // An oversized file is reported through the error text, unlike the entries of the wrong
      // type, which log a line and are moved.
      EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    }
  }
}

}  // namespace
