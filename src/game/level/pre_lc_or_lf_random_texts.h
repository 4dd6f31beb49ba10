// The caption of the pre-complete or pre-fail object, chosen the first time it is shown.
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
  void start() override;
};
