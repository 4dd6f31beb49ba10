// The more-games and native ad panels and the exit page, in the widgets the menu builds, reading
// cached documents and fetching their pictures from a loopback server.
#include <gtest/gtest.h>

#include "game/promo/exit_page.h"
#include "game/promo/more_games.h"
#include "game/remote_ads/run_actions.h"
#include "game/scenes/promo_panels.h"
#include "platform/core/sprite_sink.h"
#include "support/remote_rig.h"
#include "support/web_rig.h"

namespace {

using test::RemoteRig;
using Reach = GameConfigs::NetworkReachability;

// Builds the icons element. total is the count the document declares and written is how many icons
// it really holds, so written below total gives a document with a missing attribute. Pictures
// cycle through three files: icon 4 gets (4 - 1) % 3 + 1 = 1, icon_1.png. The icon's number is
// appended to link, so icon 2 opens a link ending in mg2.
std::string icons(int total, int written, const std::string& show = "1",
                  const std::string& link = "https://example.com/mg") {
  std::string a = "<SmallMG_Icons TotalMoreGames=\"" + std::to_string(total) +
                  "\" showMoregames=\"" + show + "\"";
  for (int i = 1; i <= written; ++i)
    a += " smallIcon_" + std::to_string(i) + "=\"pictures/icon_" + std::to_string((i - 1) % 3 + 1) +
         ".png\" mgLink_" + std::to_string(i) + "=\"" + link + std::to_string(i) + "\"";
  return a + "/>";
}

// Splits declared and written entries the way icons() does. The entries share one picture, so
// tests tell them apart by their numbered links.
std::string natives(int total, int written, const std::string& show = "1") {
  std::string a =
      "<NativeAds TotalNativeAds=\"" + std::to_string(total) + "\" ShowNativeAd=\"" + show + "\"";
  for (int i = 1; i <= written; ++i)
    a += " AdImgUrl_" + std::to_string(i) + "=\"pictures/native_1.png\" AdLink_" +
         std::to_string(i) + "=\"https://example.com/na" + std::to_string(i) + "\"";
  return a + "/>";
}

// Joins the two elements with the level-complete ad into one main document. showLc is put in as
// text, so a test can pass a value other than 0 or 1.
std::string mainDoc(const std::string& nativeAds, const std::string& iconsElement,
                    const std::string& showLc = "1") {
  return "<AdSetup><ShowAds showMenuAd=\"1\" AdsActive=\"1\" showExitPage=\"1\"/>"
         "<LCAd lcadurl=\"pictures/lcad.png\" lcadlink=\"https://example.com/lc\" showlcad=\"" +
         showLc + "\"/>" + nativeAds + iconsElement + "</AdSetup>";
}

// Builds the category document that holds the exit ads, with the same difference between total and
// written. Four pictures are cycled, so a fifth entry would get (5 - 1) % 4 + 1 = 1, exit_1.png.
std::string exitDoc(int total, int written) {
  std::string a =
      "<GameCategory><commongame MenuAdImageurl=\"pictures/menuad.png\" "
      "MenuAdImgLink=\"https://example.com/menu\"/><ExitAds TotalExitAds=\"" +
      std::to_string(total) + "\"";
  for (int i = 1; i <= written; ++i)
    a += " ExitAdImgUrl_" + std::to_string(i) + "=\"pictures/exit_" +
         std::to_string((i - 1) % 4 + 1) + ".png\" ExitAdLink_" + std::to_string(i) +
         "=\"https://example.com/exit" + std::to_string(i) + "\"";
  return a + "/></GameCategory>";
}

// The menu's panels in a scene of their own; the main document is whatever the test cached.
struct Panels {
  // Holds the engine in which the objects behind more and lcParent live, so those pointers must
  // not be used after this struct is gone.
  RemoteRig rig;
  MoreGames* more = nullptr;
  engine::GameObject* lcParent = nullptr;

  // The order matters: the cached document and the network state must be in place before the
  // panels run, because they read the cache once and take the network state from the start of the
  // scene. An empty cachedMain writes no file, which stands for a first run without a cache.
  explicit Panels(const std::string& cachedMain,
                  Reach network = Reach::ReachableViaLocalAreaNetwork) {
    if (!cachedMain.empty()) test::writeFile(rig.mainCache(), cachedMain);
    // Nothing is meant to answer at this address, so no download replaces the cached document and
    // the panels see just what the test wrote.
    rig.create("http://127.0.0.1:1/unreachable.xml");
    rig.configs->networkReachability = network;
    auto& e = *rig.engine;
    e.batch([&] {
      engine::GameObject& canvas = e.createObject("Canvas");
      canvas.addComponent<engine::Canvas>();
      lcParent = &e.createObject("LevelComplete", &canvas);
      more = &scenes::buildMoreGamesPanels(e, canvas, lcParent);
    });
  }
  // 1.5 s for the read, then the pictures.
  void load() {
    // 100 frames of 1/60 s make about 1.67 s of engine time, enough to pass the 1.5 s wait. Fewer
    // than 90 frames would end before the read.
    for (int i = 0; i < 100; ++i)
      rig.engine->runFrame(1.0f / 60.0f);
    // The pictures come over a real loopback connection, so a fixed number of frames can't tell
    // when they have arrived. Frames are pumped until the web client has nothing left to fetch.
    test::pumpUntil(*rig.engine, [&] {
      const auto* web = web::WebClient::of(*rig.engine);
      return !web->busy();
    });
    // Pictures that arrived together are shown one a frame.
    for (int i = 0; i < 12; ++i)
      rig.engine->runFrame(1.0f / 60.0f);
  }
  // Returns zero-based positions in ascending order, so the copy named MoreGames_1 is reported as
  // 0.
  std::vector<int> activeIcons() const {
    std::vector<int> out;
    for (size_t i = 0; i < more->moreGamesAdImages.size(); ++i)
      if (more->moreGamesAdImages[i]->activeSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
  // The native counterpart of activeIcons(). It can return several positions, since native ads add
  // up until they are disabled.
  std::vector<int> activeNatives() const {
    std::vector<int> out;
    for (size_t i = 0; i < more->nativeAdImages.size(); ++i)
      if (more->nativeAdImages[i]->activeSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
};

// Follows the sample document through to the finished widgets: values read, copies made, pictures
// fetched. The copies must stay inactive after loading, because showing one is left to the Enable
// calls.
TEST(MoreGamesPanels, SampleDocumentBuildsNamedInactiveCopiesWithTheirPictures) {
  Panels p(test::readFile(test::kSampleContent / "adsetup.xml"));
  p.load();
  MoreGames& m = *p.more;
  EXPECT_EQ(m.showLcAd, 1);
  EXPECT_EQ(m.LcAdLink,
            "https://play.google.com/store/apps/details?id=com.tarvelgames.sample.snowplough");
  ASSERT_EQ(m.nativeAdImages.size(), 2u);
  ASSERT_EQ(m.moreGamesAdImages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    engine::GameObject& copy = *m.moreGamesAdImages[i];
    EXPECT_EQ(copy.name(), "MoreGames_" + std::to_string(i + 1));
    EXPECT_EQ(copy.parent(), m.moreGamesAdPos.get());
    EXPECT_FALSE(copy.activeSelf());
    // The name counts from 1 but the click index from 0, so MoreGames_3 must carry 2. The index
    // picks the link, and a shift by one would open the neighbour's page.
    EXPECT_EQ(copy.getComponent<OnMoreGamesAdClicked>()->moregamesAdCount, i);
    const std::string& sprite = copy.getComponent<engine::Image>()->sprite;
    EXPECT_EQ(sprite,
              "web:" + p.rig.server.url("/pictures/icon_" + std::to_string(i + 1) + ".png"));
    // The sprite name alone does not prove that a picture arrived. The sink knowing its size does,
    // and the width must be the 128 of the sample picture.
    auto size = engine::spriteSinkOf(*p.rig.engine)->spriteInfo(sprite);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 128);
  }
  EXPECT_EQ(m.nativeAdImages[1]->name(), "NativeAd_2");
  EXPECT_EQ(m.nativeAdImages[1]->getComponent<OnNativeAdClicked>()->nativeAdCount, 1);
  EXPECT_EQ(m.LcAdImg->sprite, "web:" + p.rig.server.url("/pictures/lcad.png"));

  m.ShowLCAd();
  EXPECT_TRUE(m.lcAdObj->activeSelf());
}

// What gets read and built from the cached document, and where reading stops.
TEST(MoreGamesPanels, LoadingCases) {
  // showNative and showIcons are the flags expected after loading, while natives and icons are the
  // numbers of copies built. They can differ: an element may be switched on and still yield fewer
  // copies than it declares.
  struct Case {
    const char* what;
    std::string doc;
    Reach network;
    int showNative, showIcons;
    size_t natives, icons;
  };
  // Native ads are read before icons, and a missing native attribute ends the reading. With
  // natives(3, 2) two copies are built, the third lookup fails, and the icons are not reached, so
  // their flag stays 0. With icons(4, 3) the icon flag has already been read, so it is 1 and three
  // copies remain. Switching native ads off is not a failure, and the icons are still read.
  const Case cases[] = {
      {"native ads off", mainDoc(natives(3, 3, "0"), icons(1, 1)),
       Reach::ReachableViaLocalAreaNetwork, 0, 1, 0, 1},
      {"a native ad attribute missing", mainDoc(natives(3, 2), icons(2, 2)),
       Reach::ReachableViaLocalAreaNetwork, 1, 0, 2, 0},
      {"an icon attribute missing", mainDoc(natives(1, 1), icons(4, 3)),
       Reach::ReachableViaLocalAreaNetwork, 1, 1, 1, 3},
      {"count not a number", mainDoc(natives(1, 1), "<SmallMG_Icons TotalMoreGames=\"many\"/>"),
       Reach::ReachableViaLocalAreaNetwork, 1, 0, 1, 0},
      {"no network at the start", mainDoc(natives(1, 1), icons(1, 1)), Reach::NotReachable, 0, 0, 0,
       0},
      {"no cached document", "", Reach::ReachableViaLocalAreaNetwork, 0, 0, 0, 0},
      {"a broken cached document", "<AdSetup><LCAd", Reach::ReachableViaLocalAreaNetwork, 0, 0, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panels p(c.doc, c.network);
    p.load();
    // The network coming back later changes nothing in this scene.
    p.rig.configs->networkReachability = Reach::ReachableViaLocalAreaNetwork;
    // The second load gives the panels another full wait with a network, so a read that was merely
    // postponed would show up in the counts.
    p.load();
    EXPECT_EQ(p.more->showNativeAd, c.showNative);
    EXPECT_EQ(p.more->showMoreGames, c.showIcons);
    EXPECT_EQ(p.more->nativeAdImages.size(), c.natives);
    EXPECT_EQ(p.more->moreGamesAdImages.size(), c.icons);
  }
}

// With native ads off, enabling them must leave the rotation where it is, yet disabling must still
// hide the panel, although no copies exist to go through.
TEST(MoreGamesPanels, NativeAdsOffLeaveOnlyTheirPanelToHide) {
  Panels p(mainDoc(natives(3, 3, "0"), icons(1, 1)));
  p.load();
  // Switched on by hand, because the test needs a visible panel for DisableNativeAd to hide.
  p.more->nativeAdObj->setActive(true);
  p.more->EnableNativeAd();
  EXPECT_EQ(p.more->nativeAdCount, 0) << "no advance";
  p.more->DisableNativeAd();
  EXPECT_FALSE(p.more->nativeAdObj->activeSelf());
}

// The rotations: the first advance shows index 1; icons show one at a time, native ads stay on
// until they are disabled.
TEST(MoreGamesPanels, Rotation) {
  // The same expected sequence serves icons and native ads, since both documents are built with
  // the same total.
  struct Case {
    int total;
    std::vector<int> shown;  // after each advance
  };
  // The counter starts at 0 and is moved before the copy is shown, wrapping at the total. For
  // three entries that gives 1, 2, 0, 1, 2. For a single entry it returns to 0 each time, so that
  // entry stays on.
  for (const Case& c : {Case{3, {1, 2, 0, 1, 2}}, Case{1, {0, 0, 0}}, Case{2, {1, 0, 1}}}) {
    SCOPED_TRACE(c.total);
    Panels p(mainDoc(natives(c.total, c.total), icons(c.total, c.total)));
    p.load();
    std::vector<int> nativesOn;
    for (int want : c.shown) {
      p.more->EnableMoreGamesAd();
      EXPECT_EQ(p.activeIcons(), std::vector<int>{want});
      EXPECT_TRUE(p.more->moreGamesAdObj->activeSelf());
      p.more->EnableNativeAd();
      // Gathers the native positions shown so far without repeats. With three entries the set
      // grows from {1} to {1, 2} to {1, 2, 0}, and the fourth advance adds nothing.
      if (std::find(nativesOn.begin(), nativesOn.end(), want) == nativesOn.end())
        nativesOn.push_back(want);
      // activeNatives() reports by position, not in the order shown, so {1, 2, 0} must be compared
      // as {0, 1, 2}.
      std::vector<int> sorted = nativesOn;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(p.activeNatives(), sorted);
    }
    // One call must clear the native copies that piled up over the advances, not just the latest
    // one.
    p.more->DisableNativeAd();
    EXPECT_TRUE(p.activeNatives().empty());
    p.more->DisableMoreGamesAd();
    EXPECT_TRUE(p.activeIcons().empty());
    EXPECT_FALSE(p.more->moreGamesAdObj->activeSelf());
  }
}

// Three icons are used so that the number of advances can be read from the result: none would
// leave nothing shown, one would show index 1, and two show index 2.
TEST(MoreGamesPanels, TheFirstMenuReportAdvancesTwice) {
  Panels p(mainDoc(natives(1, 1), icons(3, 3)));
  p.load();
  // A menu page shown once the panels have loaded.
  p.rig.engine->batch([&] {
    p.rig.engine->createObject("MenuPage").addComponent<RunActions>().myPagetype = PageType::menu;
  });
  EXPECT_EQ(p.activeIcons(), std::vector<int>{2});
}

// A tap opens the link at once, but the tapped ad stays for a while before the next takes its
// place. The frame counts bracket that delay: after 80 frames, about 1.33 s, nothing has changed,
// and after 100 frames, about 1.67 s, it has.
TEST(MoreGamesPanels, ATapOpensItsLinkAndTheNextReplacesItLater) {
  Panels p(mainDoc(natives(2, 2), icons(2, 2)));
  p.load();
  p.more->EnableMoreGamesAd();  // icon 2 (index 1)
  ASSERT_EQ(p.activeIcons(), std::vector<int>{1});
  // Empties the log so that the check below can match only what this tap writes.
  p.rig.engine->log().drain();
  ASSERT_TRUE(p.more->moreGamesAdImages[1]->getComponent<engine::Button>()->click());
  EXPECT_TRUE(p.rig.engine->log().contains("open url::https://example.com/mg2"));
  for (int i = 0; i < 80; ++i)
    p.rig.engine->runFrame(1.0f / 60.0f);
  EXPECT_EQ(p.activeIcons(), std::vector<int>{1}) << "not yet";
  for (int i = 0; i < 20; ++i)
    p.rig.engine->runFrame(1.0f / 60.0f);
  // Two icons, so the advance from index 1 wraps to 0.
  EXPECT_EQ(p.activeIcons(), std::vector<int>{0});

  p.more->EnableNativeAd();  // native 2 (index 1)
  ASSERT_TRUE(p.more->nativeAdImages[1]->getComponent<engine::Button>()->click());
  EXPECT_TRUE(p.rig.engine->log().contains("open url::https://example.com/na2"));
  for (int i = 0; i < 100; ++i)
    p.rig.engine->runFrame(1.0f / 60.0f);
  // The tapped native ad has gone as well. A plain advance would have left it on and given {0, 1}.
  EXPECT_EQ(p.activeNatives(), std::vector<int>{0});
}

// Covers a script, a local file and a store scheme. The log line shows the outcome: an opened link
// follows the prefix directly, while a refused one has the reason in between.
TEST(MoreGamesPanels, LinksThatAreNotWebAddressesAreRefused) {
  for (const char* link : {"javascript:alert(", "file:///etc/passwd#", "market://details?id=x"}) {
    SCOPED_TRACE(link);
    // icons() appends the entry number, so the first link becomes "javascript:alert(1". That is
    // why the expected log text ends in an added 1.
    Panels p(mainDoc(natives(1, 1), icons(1, 1, "1", link)));
    p.load();
    // With a single icon the rotation comes back to index 0, the copy clicked below.
    p.more->EnableMoreGamesAd();
    p.rig.engine->log().drain();
    p.more->moreGamesAdImages[0]->getComponent<engine::Button>()->click();
    EXPECT_FALSE(p.rig.engine->log().contains("open url::" + std::string(link)));
    EXPECT_TRUE(p.rig.engine->log().contains(
        "open url::refused (not an http or https address): " + std::string(link) + "1"));
  }
}

TEST(MoreGamesPanels, LevelCompleteAdFollowsItsFlagAndTheNetwork) {
  // 2 is tried beside 0 to show that the flag must equal 1. Being non-zero is not enough.
  for (const char* flag : {"0", "2"}) {
    Panels p(mainDoc(natives(1, 1), icons(1, 1), flag));
    p.load();
    p.more->ShowLCAd();
    EXPECT_FALSE(p.more->lcAdObj->activeSelf()) << flag;
  }
  Panels p(mainDoc(natives(1, 1), icons(1, 1), "1"));
  p.load();
  // The network is changed after loading, which shows that ShowLCAd asks for its state at each
  // call: the same panel is refused without a network and shown once it is back.
  p.rig.configs->networkReachability = Reach::NotReachable;
  p.more->ShowLCAd();
  EXPECT_FALSE(p.more->lcAdObj->activeSelf());
  p.rig.configs->networkReachability = Reach::ReachableViaLocalAreaNetwork;
  p.more->ShowLCAd();
  EXPECT_TRUE(p.more->lcAdObj->activeSelf());
  p.more->LcAdImg->gameObject().getComponent<engine::Button>()->click();
  EXPECT_TRUE(p.rig.engine->log().contains("open url::https://example.com/lc"));
  p.more->DisableLCAd();
  EXPECT_FALSE(p.more->lcAdObj->activeSelf());
}

// The button needs no document. Its link depends on the company label in the configuration, with
// the space in the developer's name written as a plus sign.
TEST(MoreGamesButton, OpensTheLabelsDeveloperPage) {
  const std::pair<GameConfigs::CompanyName, const char*> cases[] = {
      {GameConfigs::CompanyName::TarvelGames, "Tarvel+Games"},
      {GameConfigs::CompanyName::PelmoraStudio, "Pelmora+Studio"},
  };
  for (auto [label, id] : cases) {
    // Panels is used here for its engine, configuration and parent object. The empty document
    // means that no ads are built.
    Panels p("");
    p.rig.configs->companyName = label;
    engine::GameObject* button = nullptr;
    p.rig.engine->batch([&] {
      button = &scenes::buildMoreGamesButton(*p.rig.engine, *p.lcParent, {0.5f, 0.5f}, {0, 0});
    });
    p.rig.engine->runFrame(1.0f / 60.0f);
    button->getComponent<engine::Button>()->click();
    EXPECT_TRUE(p.rig.engine->log().contains(
        std::string("open url::https://play.google.com/store/apps/developer?id=") + id));
  }
}

// A main document that arrives after the panels have read the cache: this scene keeps the copy
// of the earlier run, the next one gets the new document.
TEST(MoreGamesPanels, ASlowDownloadArrivesAfterThePanelsReadTheOldCopy) {
  RemoteRig rig;
  const std::string old = mainDoc(natives(1, 1), icons(1, 1));
  // The two documents differ in their icon count, so the number of copies tells which one was
  // read: 1 for the old, 3 for the new.
  const std::string fresh = mainDoc(natives(1, 1), icons(3, 3));
  test::writeFile(rig.mainCache(), old);
  // The server keeps this answer back until release() is called, so the order of download and
  // cache read does not depend on timing.
  rig.server.route("/main.xml", {.body = fresh, .held = true});
  rig.create("/main.xml");
  MoreGames* more = nullptr;
  rig.engine->batch([&] {
    engine::GameObject& canvas = rig.engine->createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    more = &scenes::buildMoreGamesPanels(*rig.engine, canvas);
  });
  // 120 frames are 2 s, well past the 1.5 s after which the panels read the cache, while the
  // download is still held.
  for (int i = 0; i < 120; ++i)
    rig.engine->runFrame(1.0f / 60.0f);
  EXPECT_EQ(more->moreGamesAdImages.size(), 1u) << "read the earlier run's copy";
  rig.server.release("/main.xml");
  ASSERT_TRUE(rig.settle());
  // The download does replace the file on disk, so the unchanged count that follows comes from the
  // scene keeping its copies, not from a failed download.
  EXPECT_EQ(test::readFile(rig.mainCache()), fresh);
  EXPECT_EQ(more->moreGamesAdImages.size(), 1u) << "this scene keeps what it read";
}

// --- Exit page ---------------------------------------------------------------------------------

struct Exit {
  RemoteRig rig;
  ExitPage* page = nullptr;

  // The exit page flag is set directly on the reader, since no main document is cached or
  // downloaded here. Tests write the category document after construction, which works because the
  // page reads it when the back key is pressed.
  Exit(Reach network, int showExitPage) {
    rig.create("http://127.0.0.1:1/unreachable.xml");
    rig.configs->networkReachability = network;
    rig.reader->showexitPage = showExitPage;
    rig.engine->batch([&] { page = &scenes::buildExitPages(*rig.engine); });
    rig.engine->runFrame(1.0f / 60.0f);
  }
  // Presses the key for one frame and releases it, so that a later call counts as a new press. It
  // then runs until the pictures are fetched and gives a dozen more frames to show them, so
  // callers can check the finished page.
  void backKey() {
    rig.engine->input().pressKey("Escape");
    rig.engine->runFrame(1.0f / 60.0f);
    rig.engine->input().releaseKey("Escape");
    for (int i = 0; i < 10; ++i)
      rig.engine->runFrame(1.0f / 60.0f);
    test::pumpUntil(*rig.engine, [&] { return !web::WebClient::of(*rig.engine)->busy(); });
    for (int i = 0; i < 12; ++i)
      rig.engine->runFrame(1.0f / 60.0f);
  }
  // Lists the children of the scroll content instead of the page's own list. A leftover from an
  // earlier build would therefore appear here even if the page had forgotten it.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    engine::GameObject* content = page->scrollContent.get();
    for (size_t i = 0; i < content->childCount(); ++i)
      out.push_back(content->child(i)->name());
    return out;
  }
};

// Wi-Fi and mobile data both count as a network, and the flag must be exactly 1: the value 2 gives
// the plain page just as 0 does.
TEST(ExitPages, TheBackKeyOpensThePageWithAdsOnlyWithNetworkAndTheFlag) {
  struct Case {
    Reach network;
    int flag;
    bool withAds;
  };
  for (const Case& c :
       {Case{Reach::ReachableViaLocalAreaNetwork, 1, true},
        Case{Reach::ReachableViaCarrierDataNetwork, 1, true}, Case{Reach::NotReachable, 1, false},
        Case{Reach::ReachableViaLocalAreaNetwork, 0, false},
        Case{Reach::ReachableViaLocalAreaNetwork, 2, false}}) {
    Exit x(c.network, c.flag);
    // The document is cached in every case, so an empty list on the plain page means it was not
    // read, not that it was absent.
    test::writeFile(x.rig.categoryCache(), exitDoc(1, 1));
    x.backKey();
    EXPECT_EQ(x.page->exitWithInternet->activeSelf(), c.withAds) << c.flag;
    EXPECT_EQ(x.page->exitWithoutInternet->activeSelf(), !c.withAds) << c.flag;
    EXPECT_EQ(x.entries().size(), c.withAds ? 1u : 0u) << "nothing is read for the plain page";
  }
}

TEST(ExitPages, EntriesAreBuiltOnceWithTheirPicturesAndLinks) {
  Exit x(Reach::ReachableViaLocalAreaNetwork, 1);
  test::writeFile(x.rig.categoryCache(), exitDoc(4, 4));
  x.backKey();
  EXPECT_EQ(x.entries(),
            (std::vector<std::string>{"ExitAd_1", "ExitAd_2", "ExitAd_3", "ExitAd_4"}));
  EXPECT_TRUE(x.page->isExitImagesDownloaded);
  for (int i = 0; i < 4; ++i) {
    engine::GameObject& entry = *x.page->exitAdImages[i];
    EXPECT_TRUE(entry.activeSelf()) << "copies keep the template's active state";
    EXPECT_EQ(entry.getComponent<engine::Image>()->sprite,
              "web:" + x.rig.server.url("/pictures/exit_" + std::to_string(i + 1) + ".png"));
  }
  // The done flag is set by now, so the page opens with the entries it has. Building again would
  // give eight.
  x.backKey();
  EXPECT_EQ(x.entries().size(), 4u) << "a second press builds nothing";

  x.rig.engine->log().drain();
  // Index 2 is the third entry, hence the link ending in exit3.
  x.page->exitAdImages[2]->getComponent<OnExitAdClicked>()->ExitAdClicked();
  EXPECT_TRUE(x.rig.engine->log().contains("open url::https://example.com/exit3"));
  EXPECT_TRUE(x.page->exitWithInternet->activeSelf()) << "the page stays open";
}

// A document that declares zero ads is a finished build, not a failed one, so the done flag is set
// although the page has nothing to show.
TEST(ExitPages, NoEntriesCountsAsDone) {
  Exit x(Reach::ReachableViaLocalAreaNetwork, 1);
  test::writeFile(x.rig.categoryCache(), exitDoc(0, 0));
  x.backKey();
  EXPECT_TRUE(x.page->exitWithInternet->activeSelf());
  EXPECT_TRUE(x.entries().empty());
  EXPECT_TRUE(x.page->isExitImagesDownloaded);
}

// A failed build is run again at the next press; what the failed one built goes first, so no
// entry shows twice.
TEST(ExitPages, ARetryAfterAFailedBuildLeavesNoDuplicates) {
  Exit x(Reach::ReachableViaLocalAreaNetwork, 1);
  x.backKey();  // no category document yet
  EXPECT_TRUE(x.page->exitWithInternet->activeSelf());
  EXPECT_FALSE(x.page->isExitImagesDownloaded);
  // Three entries are declared and two written. The build makes two, fails on the third and leaves
  // the done flag unset, which is what makes the next press try again.
  test::writeFile(x.rig.categoryCache(), exitDoc(3, 2));  // the third entry is missing
  x.backKey();
  EXPECT_EQ(x.entries(), (std::vector<std::string>{"ExitAd_1", "ExitAd_2"}));
  EXPECT_FALSE(x.page->isExitImagesDownloaded);
  test::writeFile(x.rig.categoryCache(), exitDoc(3, 3));
  x.backKey();
  // Without the clearing, the two old entries and three new ones would add up to five. The link
  // list must be emptied too, because entries find their link by position.
  EXPECT_EQ(x.entries(), (std::vector<std::string>{"ExitAd_1", "ExitAd_2", "ExitAd_3"}));
  EXPECT_EQ(x.page->exitAdsLinkList.size(), 3u);
  EXPECT_TRUE(x.page->isExitImagesDownloaded);
}

TEST(ExitPages, QuitAndCloseButtons) {
  // The prefix names the buttons of each page, and the network state decides which page the back
  // key opens: Exit_ belongs to the one without ads.
  for (const char* prefix : {"ExitAd_", "Exit_"}) {
    Exit x(
        std::string(prefix) == "Exit_" ? Reach::NotReachable : Reach::ReachableViaLocalAreaNetwork,
        1);
    test::writeFile(x.rig.categoryCache(), exitDoc(1, 1));
    x.backKey();
    engine::GameObject* open = std::string(prefix) == "Exit_" ? x.page->exitWithoutInternet.get()
                                                              : x.page->exitWithInternet.get();
    ASSERT_TRUE(open->activeSelf());
    x.rig.engine->findIncludingInactive(std::string(prefix) + "CloseBtn")
        ->getComponent<engine::Button>()
        ->click();
    EXPECT_FALSE(open->activeSelf());
    EXPECT_FALSE(x.rig.engine->quitRequested());
    // Closing hid the page without quitting, so the key must open it again before its quit button
    // can be tried.
    x.backKey();
    x.rig.engine->find(std::string(prefix) + "QuitBtn")->getComponent<engine::Button>()->click();
    EXPECT_TRUE(x.rig.engine->quitRequested());
  }
}

}  // namespace
