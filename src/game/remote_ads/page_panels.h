// The cross-promotion panels as the page actions drive them: the more-games icon and the native
// ad, shown on the main menu page and hidden on the others. The panels live in game/promo, which
// builds on this folder, so the configuration object reaches the current scene's panels through
// the hook the scenes set (`GameConfigs::promoPanels`), as it reaches the prompts.
#pragma once

class PagePanels {
 public:
  // The next icon, when the network is up and the configuration has the icons on.
  virtual void EnableMoreGamesAd() = 0;
  virtual void DisableMoreGamesAd() = 0;
  // The next native ad, under the same conditions.
  virtual void EnableNativeAd() = 0;
  virtual void DisableNativeAd() = 0;

 protected:
  ~PagePanels() = default;
};
