// The caption of the pre-complete or pre-fail object. A random pick from RandStr is made the
// first time it is shown; a pre-fail caption names the attempt's fail reason instead whenever
// there is one ("Time Up..." for a time-up), each time it is shown.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

class PreLCorLFRandomTexts : public engine::Behaviour {
  ENGINE_COMPONENT(PreLCorLFRandomTexts)
 public:
  bool isPreLc = false;  // the pre-complete caption; otherwise the pre-fail one
  engine::Ref<engine::Text> txt;
  std::vector<std::string> RandStr;  // the captions to choose from
  ENGINE_REFS(txt)

 protected:
  void onEnabled() override;
  void start() override;

 private:
  bool named_ = false;  // the caption shows a fail reason
};
