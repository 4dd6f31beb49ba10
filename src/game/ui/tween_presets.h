// Entrance animations of the main pages: parts slide in from far above, below, left or right, or
// grow from nothing, one after another with a fixed stagger. Each page carries one preset; the
// presets differ only in their numbers (kPreset of each class).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/tween/ease.h"
#include "platform/ui/ui.h"

// What the presets share: the part lists, the start step and the entrance itself.
class TweenPanel : public engine::Behaviour {
 public:
  using PartList = std::vector<engine::Ref<engine::GameObject>>;
  PartList ScaleObj;           // grow from zero size
  PartList MoveObj;            // slide in from above
  PartList MoveObj_FromDown;   // from below
  PartList MoveObj_FromLeft;   // from the left
  PartList MoveObj_FromRight;  // from the right

  // Shows the panel and launches every part's tween with its share of the stagger.
  void Call_TweenIn();
  // Hides the panel at once; there is no exit animation.
  void Call_TweenOut();

  void remapRefs(const engine::RefRemap& remap) override;

  enum class Group : std::uint8_t { above, scale, below, left, right };
  struct Step {
    Group group;
    float from;           // the world X or Y a moving part starts at (unused by the scale group)
    float step;           // added to the running delay after each part
    bool atOnce = false;  // the group's parts start without delay
  };
  struct Preset {
    bool everyShow;   // replay at every activation, not only the first
    float setAlpha;   // opacity given to the alpha parts in the start step; < 0: left alone
    bool hidePanel;   // hide in the start step until the entrance shows it
    float callDelay;  // start step to entrance
    float baseDelay;
    float delayPerAlpha;  // added to the base delay per alpha part
    std::array<Step, 5> order;
    float scaleTime;
    tween::Ease scaleEase;
    tween::Ease moveEase;
    bool clearAlphaOnEntrance = false;
  };

 protected:
  virtual const Preset& preset() const = 0;
  virtual PartList* listFor(Group g);
  // The alpha parts (none for presets without them).
  virtual std::vector<engine::Ref<engine::Image>>* alphaParts() { return nullptr; }
  virtual void rememberInstance() = 0;
  // The preparation of the start step.
  virtual void prepare();
  // The running delay of the entrance, set to its start value.
  virtual float& entranceDelay();

  void start() override;
  void onEnabled() override;
  // Nothing happens on disabling: a pending entrance still runs (presets that hide their panel
  // rely on it), and the panel's own active flag is left alone, so it shows with its parent.

  int alphaCount();
  void setAlpha(float a);

 private:
  void startStep();
  float delay_ = 0;
};

// Gives each preset its own `_instance` and its table.
template <class Self>
class TweenPreset : public TweenPanel {
 public:
  // The preset of this kind that ran its start step last.
  static inline engine::Ref<Self> _instance;

 protected:
  const Preset& preset() const override { return Self::kPreset; }
  void rememberInstance() override { _instance = static_cast<Self*>(this); }
};

// Presets with image parts whose opacity the start step sets.
template <class Self>
class AlphaTweenPreset : public TweenPreset<Self> {
 public:
  std::vector<engine::Ref<engine::Image>> AlphaObjs;

  void remapRefs(const engine::RefRemap& remap) override {
    TweenPanel::remapRefs(remap);
    remap.apply(AlphaObjs);
  }

 protected:
  std::vector<engine::Ref<engine::Image>>* alphaParts() override { return &AlphaObjs; }
};

// Level-complete page.
class LC_TweenUI : public AlphaTweenPreset<LC_TweenUI> {
  ENGINE_COMPONENT(LC_TweenUI)
 public:
  static const Preset kPreset;
};

// Level-fail page.
class LF_TweenUI : public AlphaTweenPreset<LF_TweenUI> {
  ENGINE_COMPONENT(LF_TweenUI)
 public:
  float _scaledelay = 0;  // kept for the scenes that set it; nothing reads it
  static const Preset kPreset;
};

// Pause page.
class Pause_TweenUI : public AlphaTweenPreset<Pause_TweenUI> {
  ENGINE_COMPONENT(Pause_TweenUI)
 public:
  static const Preset kPreset;
};

// Mission briefing panel.
class MissionPopup_TweenUI : public AlphaTweenPreset<MissionPopup_TweenUI> {
  ENGINE_COMPONENT(MissionPopup_TweenUI)
 public:
  static const Preset kPreset;
};

// Garage page.
class Upgrade_TweenUI : public AlphaTweenPreset<Upgrade_TweenUI> {
  ENGINE_COMPONENT(Upgrade_TweenUI)
 public:
  static const Preset kPreset;
};

// Main menu page.
class Menu_TweenUI : public AlphaTweenPreset<Menu_TweenUI> {
  ENGINE_COMPONENT(Menu_TweenUI)
 public:
  static const Preset kPreset;
};

// Settings page. Its running delay lives in `_delay`, so after an entrance it holds the delay the
// next part would have had; every start step puts it back to 0.25.
class Settings_TweenUI : public AlphaTweenPreset<Settings_TweenUI> {
  ENGINE_COMPONENT(Settings_TweenUI)
 public:
  float _delay = 0.15f;
  static const Preset kPreset;

 protected:
  void prepare() override;
  float& entranceDelay() override { return _delay; }
};

// Level-selection page (it has no alpha parts).
class LevelSelection_TweenUI : public TweenPreset<LevelSelection_TweenUI> {
  ENGINE_COMPONENT(LevelSelection_TweenUI)
 public:
  static const Preset kPreset;
};
