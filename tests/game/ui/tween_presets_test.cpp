#include "game/ui/tween_presets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "game/ui/ui_fixture.h"

using namespace engine;
using tween::Ease;
using uitest::kFrame;

namespace {

enum Grp { kAbove, kScale, kBelow, kLeft, kRight };

struct GroupCase {
  float from;                 // world X (left, right) or Y (above, below) where a part starts
  std::vector<float> delays;  // of its parts in list order, counted from the entrance
};

struct PresetCase {
  const char* name;
  void (*run)(const PresetCase&);
  bool everyShow;
  bool hides;  // the panel is hidden from the start step until the entrance
  float callDelay;
  int alphaParts;
  float alphaAfterStart;  // < 0: left as it was
  bool alphaClearedByEntrance;
  std::array<GroupCase, 5> groups;  // by Grp
  float scaleTime;
  Ease scaleEase, moveEase;
};

template <class P>
TweenPanel::PartList& listOf(P& p, int g) {
  switch (g) {
    case kAbove:
      return p.MoveObj;
    case kScale:
      return p.ScaleObj;
    case kBelow:
      return p.MoveObj_FromDown;
    case kLeft:
      return p.MoveObj_FromLeft;
    default:
      return p.MoveObj_FromRight;
  }
}

struct Part {
  GameObject* obj;
  int group;
  float delay;
  Vec3 home;
};

struct Scene {
  Engine& engine;
  const PresetCase& c;
  GameObject& panel;
  std::vector<Part>& parts;
  std::vector<Image*>& images;

  double now() const { return engine.time().time(); }
  bool atStart(const Part& p) const {
    const Transform& t = p.obj->transform();
    if (p.group == kScale) return t.localScale() == Vec3::zero();
    float coord = p.group == kLeft || p.group == kRight ? t.position().x : t.position().y;
    return coord == c.groups[static_cast<std::size_t>(p.group)].from;
  }

  // Expects one entrance, from its start step at `stepTime`: the call, then every part waiting at
  // its start through its delay and following its ease home in its time.
  void expectEntrance(double stepTime) {
    double call = -1;
    for (int f = 0; f < 60 && call < 0; ++f) {
      for (const Part& p : parts)
        if (atStart(p)) call = now();
      if (call >= 0) break;
      if (c.hides) {
        ASSERT_FALSE(panel.activeSelf()) << "frame " << f;
      }
      engine.runFrame(kFrame);
    }
    ASSERT_GE(call, 0) << "the entrance never started";
    EXPECT_GE(call - stepTime, c.callDelay - 1e-6);
    EXPECT_LT(call - stepTime, c.callDelay + kFrame + 1e-6);
    EXPECT_TRUE(panel.activeSelf());
    if (c.alphaClearedByEntrance) {
      for (Image* img : images)
        EXPECT_EQ(img->color, (Color{0.2f, 0.4f, 0.6f, 0}));
    }

    float last = 0;
    for (const Part& p : parts)
      last = std::max(last, p.delay);
    while (now() < call + last + 0.25 + 0.1) {
      for (const Part& p : parts) {
        const bool scales = p.group == kScale;
        const float dur = scales ? c.scaleTime : 0.25f;
        const double e = now() - call - p.delay;
        // A frame that lands on the very start of a motion can fall either side of it by float
        // rounding, and out-circular is infinitely steep there.
        if (std::abs(e) < 1e-4) continue;
        const float f =
            e <= 0 ? 0
                   : (e >= dur ? 1 : tween::evaluate(scales ? c.scaleEase : c.moveEase, e / dur));
        const Vec3 pos = p.obj->transform().position(), scale = p.obj->transform().localScale();
        const float from = c.groups[static_cast<std::size_t>(p.group)].from;
        const std::string where =
            std::string("group ") + std::to_string(p.group) + " delay " + std::to_string(p.delay);
        if (scales) {
          ASSERT_NEAR(scale.x, f, 1e-3) << where;
          ASSERT_EQ(scale, (Vec3{scale.x, scale.x, scale.x})) << where;
        } else if (p.group == kLeft || p.group == kRight) {
          ASSERT_NEAR(pos.x, lerp(from, p.home.x, f), 0.1f) << where;
          ASSERT_EQ(pos.y, p.home.y) << where;
        } else {
          ASSERT_NEAR(pos.y, lerp(from, p.home.y, f), 0.1f) << where;
          ASSERT_EQ(pos.x, p.home.x) << where;
        }
      }
      engine.runFrame(kFrame);
    }
  }
};

template <class P>
void runCase(const PresetCase& c) {
  Engine engine;
  engine.log().setEcho(false);
  auto& tweens = engine.addSystem<tween::TweenSystem>();
  P* preset = nullptr;
  GameObject* panel = nullptr;
  std::vector<Part> parts;
  std::vector<Image*> images;
  engine.batch([&] {
    panel = &engine.createObject("Panel");
    preset = &panel->addComponent<P>();
    for (int g = kAbove; g <= kRight; ++g) {
      auto& list = listOf(*preset, g);
      list.push_back({});  // empty entries are skipped and add nothing to the stagger
      for (float d : c.groups[static_cast<std::size_t>(g)].delays) {
        GameObject& o = engine.createObject("Part" + std::to_string(parts.size()), panel);
        Vec3 home{10.0f * static_cast<float>(parts.size() + 1), -7.0f * static_cast<float>(g), 0};
        o.transform().setLocalPosition(home);
        list.push_back(&o);
        parts.push_back({&o, g, d, home});
      }
    }
    if constexpr (requires { preset->AlphaObjs; }) {
      preset->AlphaObjs.push_back({});
      for (int i = 0; i < c.alphaParts; ++i) {
        auto& img = engine.createObject("Alpha", panel).addComponent<Image>();
        img.color = {0.2f, 0.4f, 0.6f, 0.5f};
        preset->AlphaObjs.push_back(&img);
        images.push_back(&img);
      }
    }
  });
  Scene scene{engine, c, *panel, parts, images};

  // Every-show presets take their start step on activation, first-show ones in the first frame.
  double stepTime = scene.now();
  engine.runFrame(kFrame);
  if (!c.everyShow) stepTime = scene.now();
  EXPECT_EQ(P::_instance.get(), preset);
  EXPECT_EQ(panel->activeSelf(), !c.hides);
  for (Image* img : images)
    EXPECT_EQ(img->color,
              (Color{0.2f, 0.4f, 0.6f, c.alphaAfterStart < 0 ? 0.5f : c.alphaAfterStart}));
  scene.expectEntrance(stepTime);

  // Shown again: every-show presets replay from the same start delay, the others stand still.
  panel->setActive(false);
  for (int i = 0; i < 3; ++i)
    engine.runFrame(kFrame);
  const double shown = scene.now();
  panel->setActive(true);
  if (c.everyShow) {
    scene.expectEntrance(shown);
  } else {
    for (int i = 0; i < 120; ++i)
      engine.runFrame(kFrame);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(tweens.count(), 0u);
    for (const Part& p : parts)
      EXPECT_EQ(p.obj->transform().localPosition(), p.home);
  }
}

// Parts per group (above, scale, below, left, right) with the start value of the group and the
// delay of each part, worked out by hand from each page's timings.
const std::array<GroupCase, 5> kOutcomeGroups{{{1000, {0.60f, 0.80f}},
                                               {0, {1.00f, 1.13f, 1.26f}},
                                               {-1000, {1.39f}},
                                               {-3000, {0}},
                                               {3000, {0.35f}}}};

// Columns: name, runner, every show, hides, call delay, alpha parts, alpha after the start step,
// alpha cleared by the entrance, groups, scale time, scale ease, move ease.
// clang-format off
const PresetCase kCases[] = {
    {"LC_TweenUI", &runCase<LC_TweenUI>, false, true, 0.15f, 2, 1, false,
     kOutcomeGroups, 0.25f, Ease::spring, Ease::spring},
    {"LF_TweenUI", &runCase<LF_TweenUI>, false, true, 0, 2, 0, false,
     kOutcomeGroups, 0.25f, Ease::spring, Ease::spring},
    {"Pause_TweenUI", &runCase<Pause_TweenUI>, false, true, 0, 1, 0, false,
     {{{1000, {0.25f}}, {0, {0.45f, 0.45f, 0.45f}}, {-1000, {0.45f}}, {-2000, {0.55f}},
       {2000, {0.65f}}}},
     0.1f, Ease::linear, Ease::easeOutCirc},
    {"MissionPopup_TweenUI", &runCase<MissionPopup_TweenUI>, false, true, 0, 1, -1, true,
     {{{1000, {0.35f}}, {0, {0.55f, 0.90f}}, {-1000, {1.25f}}, {-2000, {1.35f}}, {2000, {1.45f}}}},
     0.25f, Ease::linear, Ease::easeOutCirc},
    {"Upgrade_TweenUI", &runCase<Upgrade_TweenUI>, false, false, 0, 2, 0, false,
     {{{1000, {0.15f}}, {0, {0.35f}}, {-1000, {0.45f}}, {-3000, {0.55f}}, {3000, {0.65f, 0.70f}}}},
     0.25f, Ease::linear, Ease::easeOutCirc},
    {"Menu_TweenUI", &runCase<Menu_TweenUI>, true, false, 0, 10, 0, false,
     {{{1000, {0.25f, 0.45f}}, {0, {0.65f}}, {-1000, {0.75f}}, {-4000, {0.85f}},
       {4000, {0.95f, 1.00f}}}},
     0.25f, Ease::linear, Ease::easeOutCirc},
    {"Settings_TweenUI", &runCase<Settings_TweenUI>, true, false, 0, 3, 0, false,
     {{{1000, {0.25f}}, {0, {0.45f}}, {-1000, {0.55f}}, {-3000, {0.65f}}, {5000, {0.75f, 0.85f}}}},
     0.25f, Ease::linear, Ease::easeOutCirc},
    {"LevelSelection_TweenUI", &runCase<LevelSelection_TweenUI>, true, false, 0, 0, -1, false,
     {{{1000, {0.15f}}, {0, {0.35f}}, {-1000, {0.45f, 0.65f}}, {-3000, {0.85f}}, {5000, {0.95f}}}},
     0.25f, Ease::spring, Ease::easeOutCirc},
};
// clang-format on

}  // namespace

using PanelTweenPresets = uitest::UiFixture;

TEST_F(PanelTweenPresets, EntrancesFollowTheirPagesTimings) {
  for (const PresetCase& c : kCases) {
    SCOPED_TRACE(c.name);
    c.run(c);
  }
}

TEST_F(PanelTweenPresets, SettingsKeepsItsRunningDelayAndResetsItOnEveryShow) {
  Settings_TweenUI* s = nullptr;
  GameObject* panel = nullptr;
  engine.batch([&] {
    panel = &engine.createObject("Settings");
    s = &panel->addComponent<Settings_TweenUI>();
    s->MoveObj = {&engine.createObject("Title", panel), &engine.createObject("Close", panel)};
    s->MoveObj_FromRight = {&engine.createObject("Toggle", panel)};
    EXPECT_EQ(s->_delay, 0.15f);  // as constructed
  });
  EXPECT_EQ(s->_delay, 0.25f);  // the start step of the first show
  engine.runFrame(kFrame);
  EXPECT_NEAR(s->_delay, 0.25f + 0.2f + 0.2f + 0.1f, 1e-6);  // where a next part would start
  panel->setActive(false);
  panel->setActive(true);
  EXPECT_EQ(s->_delay, 0.25f);
}

TEST_F(PanelTweenPresets, HidingAParentLeavesThePanelToShowWithIt) {
  GameObject& page = engine.createObject("Page");
  GameObject& panel = engine.createObject("Panel", &page);
  auto& menu = panel.addComponent<Menu_TweenUI>();
  engine.runFrame(kFrame);
  page.setActive(false);
  page.setActive(true);
  EXPECT_TRUE(panel.activeInHierarchy());
  menu.Call_TweenOut();
  EXPECT_FALSE(panel.activeSelf());
}

// A panel hidden and shown again before its entrance has run still flies in (the menu's pages
// are switched that quickly); a preset under a page the menu hid leaves that page hidden.
TEST_F(PanelTweenPresets, APendingEntranceRunsWhenThePanelIsHiddenAndShownInBetween) {
  GameObject& page = engine.createObject("LevelComplete");
  GameObject& panel = engine.createObject("Panel", &page);
  GameObject& title = engine.createObject("Title", &panel);
  panel.addComponent<LC_TweenUI>().MoveObj = {&title};
  engine.runFrame(kFrame);  // start step: the panel hides itself for 0.15 s
  EXPECT_FALSE(panel.activeSelf());
  page.setActive(false);
  page.setActive(true);
  frames(12);  // 0.2 s
  EXPECT_TRUE(panel.activeInHierarchy()) << "the entrance showed it";
  EXPECT_GT(tweens.count(), 0u) << "its parts fly in";
}

TEST_F(PanelTweenPresets, AnEntranceUnderAPageHiddenMeanwhileLeavesThePageHidden) {
  GameObject& page = engine.createObject("SettingsPage");
  GameObject& panel = engine.createObject("Panel", &page);
  panel.addComponent<Settings_TweenUI>().MoveObj = {&engine.createObject("Title", &panel)};
  engine.runFrame(kFrame);
  page.setActive(false);  // the menu shows one page only
  frames(60);
  EXPECT_FALSE(page.activeSelf());
  EXPECT_FALSE(panel.activeInHierarchy());
}
