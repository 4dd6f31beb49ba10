// The back key's confirmation (Escape, a gamepad's back button, a phone's back key). With network
// and the exit page switched on by the configuration it is the page with ads: a scrolling list of
// the maker's games read from the cached category document, each with its picture and link.
// Otherwise it is the plain confirmation.
//
// A build that fails part-way (no cached category document, a missing numbered attribute) is run
// again at the next press; the entries of the failed attempt are removed first, so the list never
// shows an entry twice.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace web {
class XmlDocument;
}

class ExitPage : public engine::Behaviour {
  ENGINE_COMPONENT(ExitPage)
 public:
  static inline engine::Ref<ExitPage> instance;

  engine::Ref<engine::GameObject> exitWithInternet;
  engine::Ref<engine::GameObject> exitWithoutInternet;
  int totalExitAds = 0;
  std::vector<engine::Ref<engine::GameObject>> exitAdImages;
  std::vector<std::string> exitAdsImgUrlList;
  std::vector<std::string> exitAdsLinkList;
  engine::Ref<engine::GameObject> exitAdObj;
  engine::Ref<engine::GameObject> scrollContent;
  bool isExitImagesDownloaded = false;
  ENGINE_REFS(exitWithInternet, exitWithoutInternet, exitAdObj, scrollContent)

  // Opens the page the back key opens (what every press of it does).
  void OnBackKey();
  void CloseExitObj(engine::Ref<engine::GameObject> obj);
  void QuitGame();

  // Building steps 3 and 4 on a parsed category document; stops at the first missing or
  // malformed value, keeping the entries built so far. True when the list is complete.
  bool ReadDocument(const web::XmlDocument& doc);

 protected:
  void onCreated() override { instance = this; }
  void update() override;

 private:
  engine::Routine SetExitAdImagesFromXml(float waittime);
  // Removes what an earlier, failed build left.
  void clearEntries();
  bool building_ = false;
};

// On the entry template: opens the entry's link; the exit page stays open.
class OnExitAdClicked : public engine::Behaviour {
  ENGINE_COMPONENT(OnExitAdClicked)
 public:
  int exitAdCount = 0;
  void ExitAdClicked();
};
