#include <gtest/gtest.h>

#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/run_actions.h"
#include "game/remote_ads/xml_reader.h"
#include "platform/core/engine.h"
#include "platform/url/url_opener.h"
#include "support/level_scene.h"

namespace {

using engine::GameObject;
using Reach = GameConfigs::NetworkReachability;

struct Configs : ::testing::Test {
  engine::Engine engine;
  GameConfigs* configs = nullptr;
  GameObject* loadingPage = nullptr;
  GameObject* adLoadingPage = nullptr;

  void SetUp() override {
    engine.log().setEcho(false);
    engine.batch([&] {
      GameObject& o = engine.createObject("GameConfigs");
      configs = &o.addComponent<GameConfigs>();
      loadingPage = &engine.createObject("LoadingPage", &o);
      adLoadingPage = &engine.createObject("AdLoadingPage", &o);
      adLoadingPage->setActive(false);
      configs->loadingPage = loadingPage;
      configs->adLoadingPage = adLoadingPage;
    });
  }
  // A page object that reports `type` when it is shown.
  void show(PageType type) {
    engine.batch([&] { engine.createObject("Page").addComponent<RunActions>().myPagetype = type; });
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (auto& l : engine.log().drain())
      out.push_back(l.text);
    return out;
  }
};

TEST_F(Configs, NetworkTestFollowsTheReportedReachability) {
  for (Reach r : {Reach::NotReachable, Reach::ReachableViaCarrierDataNetwork,
                  Reach::ReachableViaLocalAreaNetwork}) {
    configs->networkReachability = r;
    EXPECT_EQ(GameConfigs::isWifi_OR_Data_Availble(), r != Reach::NotReachable);
  }
  engine.destroy(configs->gameObject());
  engine.runFrame(test::kFrame);
  EXPECT_FALSE(GameConfigs::isWifi_OR_Data_Availble()) << "no configuration object, no network";
}

TEST_F(Configs, PagesReportThemselvesWithTheirLine) {
  configs->networkReachability = Reach::ReachableViaLocalAreaNetwork;
  lines();
  struct Case {
    int page;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, {}},
      {1, {"MenuPage;;"}},
      {2, {"settings;;"}},
      {3, {}},
      {4, {}},
      {5, {"Mode selection;;"}},
      {6, {"level selection;;"}},
      {7, {"character selection;;"}},
      {8, {"upgrade;;"}},
      {9, {"loading;;"}},
      {10, {"playarea;;"}},
      {11, {"pause;;"}},
      {12, {"exit;;"}},
      {13, {"prelc;;"}},
      {14, {"prelf;;"}},
      {15, {"revive;;"}},
      // The page's own report passes level 1 to the prompt check.
      {16, {"display rate and share popups:: 1", "level complete;;"}},
      {17, {"Levelfail"}},
      {18, {}},
  };
  for (const Case& c : cases) {
    show(static_cast<PageType>(c.page));
    EXPECT_EQ(lines(), c.lines) << "page " << c.page;
  }
}

TEST_F(Configs, PlayAreaRequestsOneInterstitialUntilOneIsShown) {
  configs->RunActions(PageType::playarea, 1, 0);
  EXPECT_FALSE(configs->isInterstitialRequested) << "no network, no request";
  configs->networkReachability = Reach::ReachableViaCarrierDataNetwork;
  configs->RunActions(PageType::playarea, 1, 0);
  EXPECT_TRUE(configs->isInterstitialRequested);

  configs->ShowAdLoadingPage();
  EXPECT_TRUE(adLoadingPage->activeSelf());
  for (int i = 0; i < 59; ++i)
    engine.runFrame(test::kFrame);
  EXPECT_TRUE(adLoadingPage->activeSelf());
  engine.runFrame(test::kFrame * 2);
  EXPECT_FALSE(adLoadingPage->activeSelf()) << "no ad ready: the page goes after a second";
  EXPECT_FALSE(configs->isInterstitialRequested);
}

TEST_F(Configs, MenuHidesTheLoadingPageEvenWithoutNetwork) {
  show(PageType::menu);
  EXPECT_FALSE(loadingPage->activeSelf());
  EXPECT_EQ(lines().back(), "MenuPage;;");
}

TEST_F(Configs, WithoutNetworkNoPageGetsAnything) {
  lines();
  configs->RunActions(PageType::levelcomplete, 5, 100);
  configs->RunActions(PageType::playarea, 1, 0);
  EXPECT_TRUE(lines().empty());
  EXPECT_FALSE(configs->isInterstitialRequested);
}

TEST_F(Configs, MoreGamesOpensTheLabelsDeveloperPage) {
  configs->companyName = GameConfigs::CompanyName::PelmoraStudio;
  EXPECT_EQ(configs->MoreGamesUrl(),
            "https://play.google.com/store/apps/developer?id=Pelmora+Studio");
  configs->companyName = GameConfigs::CompanyName::TarvelGames;
  auto& opener = engine.addSystem<engine::RecordingUrlOpener>();
  configs->ShowMoreGames();
  EXPECT_EQ(opener.opened, std::vector<std::string>{
                               "https://play.google.com/store/apps/developer?id=Tarvel+Games"});
  configs->companyName = static_cast<GameConfigs::CompanyName>(7);
  EXPECT_EQ(configs->MoreGamesUrl(), "");
}

TEST(XMLReaderTest, StartsWithEveryAdAndPromptOff) {
  engine::Engine engine;
  XMLReader* reader = nullptr;
  EXPECT_FALSE(XMLReader::levelEndAdsOn()) << "no reader: no level-end ads";
  engine.batch([&] { reader = &engine.createObject("XMLReader").addComponent<XMLReader>(); });
  EXPECT_EQ(XMLReader::instance.get(), reader);
  EXPECT_EQ(reader->xmlName, "allcommon");
  EXPECT_EQ(reader->showMenuAd, 0);
  EXPECT_EQ(reader->showAds, 0);
  EXPECT_EQ(reader->showexitPage, 0);
  EXPECT_TRUE(reader->ratingPopInLevels.empty());
  EXPECT_TRUE(reader->sharingPopInLevels.empty());
  EXPECT_TRUE(reader->adsInPageList.empty());
  EXPECT_FALSE(XMLReader::levelEndAdsOn());
}

}  // namespace
