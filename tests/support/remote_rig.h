// A configuration object and reader in an engine of their own, with a temporary storage folder,
// a web client and a loopback server that serves the bundled sample content (and whatever routes
// a test adds). The reader starts on the first frame, as it does after the configuration scene
// is built.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/xml_reader.h"
#include "platform/core/engine.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

namespace test {

inline const std::filesystem::path kSampleContent =
    std::filesystem::path(CH_SOURCE_DIR) / "content";

// A main configuration document with the given values (the rest as in the sample content).
struct MainDoc {
  std::string showMenuAd = "1", adsActive = "1", showExitPage = "1";
  std::string pages = "1_10", rate = "2_7", share = "4";
  std::string body() const;
};

struct RemoteRig {
  TempDir data;
  HttpServer server{kSampleContent};
  std::unique_ptr<engine::Engine> engine;
  GameConfigs* configs = nullptr;
  XMLReader* reader = nullptr;
  engine::Image* menuAdImage = nullptr;

  RemoteRig();
  ~RemoteRig();
  // Creates the configuration object (content host: the server, category: simulation, network
  // up) and the reader fetching `mainPath` from the server.
  void create(const std::string& mainPath = "/adsetup.xml");
  // Runs frames until the reader's routines have nothing more to do: the last download they
  // started is done and 0.5 s of game time has passed since (time for a next one to start).
  bool settle();
  std::filesystem::path mainCache() const { return data / "allcommon"; }
  std::filesystem::path categoryCache() const { return data / "allcommon.xml"; }
  bool categoryFetched() const;
};

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& text);

}  // namespace test
