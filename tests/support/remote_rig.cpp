/*
 * Connects a GameConfigs and an XMLReader to a local server and runs the engine until their
 * downloads end. The constructor prepares only the engine, so a test can still add routes or cache
 * files before create() makes the two objects. settle() and categoryFetched() read through the
 * reader pointer and need create() first.
 */
#include "support/remote_rig.h"

#include <fstream>
#include <sstream>

#include "game/promo/more_games.h"
#include "platform/url/url_opener.h"
#include "support/web_rig.h"

namespace test {

// The values go into the attributes unescaped, so they must already be valid XML attribute text.
std::string MainDoc::body() const {
  return "<?xml version=\"1.0\"?>\n<AdSetup>\n  <ShowAds showMenuAd=\"" + showMenuAd +
         "\" AdsActive=\"" + adsActive + "\" showExitPage=\"" + showExitPage +
         "\"/>\n  <AdsInPages pagetype=\"" + pages + "\"/>\n  <RateUs RateLevelNum=\"" + rate +
         "\"/>\n  <ShareUs ShareLevelNum=\"" + share +
         "\"/>\n  <LCAd lcadurl=\"pictures/lcad.png\" lcadlink=\"https://example.com/lc\" "
         "showlcad=\"1\"/>\n"
         "  <NativeAds TotalNativeAds=\"1\" ShowNativeAd=\"1\" "
         "AdImgUrl_1=\"pictures/native_1.png\" "
         "AdLink_1=\"https://example.com/n1\"/>\n"
         "  <SmallMG_Icons TotalMoreGames=\"1\" showMoregames=\"1\" "
         "smallIcon_1=\"pictures/icon_1.png\" mgLink_1=\"https://example.com/m1\"/>\n"
         "</AdSetup>\n";
}

RemoteRig::RemoteRig() {
  engine::Engine::Options o;
  o.dataDir = data.path();
  engine = std::make_unique<engine::Engine>(o);
  engine->log().setEcho(false);
  addWebClient(*engine);
  engine->addSystem<engine::RecordingUrlOpener>();
}

RemoteRig::~RemoteRig() {
  // The engine (and its web client) go before the server they may still be talking to.
  engine.reset();
}

void RemoteRig::create(const std::string& mainPath) {
  engine->batch([&] {
    engine::GameObject& c = engine->createObject("GameConfigs");
    configs = &c.addComponent<GameConfigs>();
    configs->networkReachability = GameConfigs::NetworkReachability::ReachableViaLocalAreaNetwork;
    configs->gameCategory = GameConfigs::GameCategory::Simulation;
    configs->contentHosts[0] = server.url("");
    // The instance is looked up on each call, so a panel created after this point is still found.
    configs->promoPanels = [] { return MoreGames::instance.get(); };
    engine::GameObject& r = engine->createObject("XMLReader");
    reader = &r.addComponent<XMLReader>();
    // A path such as "/adsetup.xml" is resolved against the test server; anything holding "://" is
    // used as it stands.
    reader->xmlLink = mainPath.find("://") == std::string::npos ? server.url(mainPath) : mainPath;
    engine::GameObject& img = engine->createObject("MenuAdImage");
    menuAdImage = &img.addComponent<engine::Image>();
    reader->MenuAdImage = menuAdImage;
  });
}

// Each round runs 30 frames (0.5 s) and waits for the current download. Two rounds ending on the
// same URL mean nothing new was started: main document in round one, category in round two, no
// change in round three, so true. A download that does not finish, or a new URL in all eight
// rounds, gives false.
bool RemoteRig::settle() {
  // A frame to start, then every download the routines start has to end.
  std::string last;
  for (int round = 0; round < 8; ++round) {
    for (int i = 0; i < 30; ++i)
      engine->runFrame(1.0f / 60.0f);
    if (!pumpUntil(*engine, [&] { return reader->www.isDone(); })) return false;
    if (reader->www.url() == last) return true;
    last = reader->www.url();
  }
  return false;
}

// Judges by the reader's latest request only.
bool RemoteRig::categoryFetched() const {
  return reader->www.url().find("commonmenuadxml/") != std::string::npos;
}

// A missing file reads as an empty string, just like an empty one.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // function returns.
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace test
