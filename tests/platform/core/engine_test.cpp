#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Records every callback it gets, tagged with its object's name.
class Probe : public Behaviour {
  ENGINE_COMPONENT(Probe)
 public:
  std::vector<std::string>* journal = nullptr;
  void note(const std::string& what) {
    if (journal) journal->push_back(gameObject().name() + "." + what);
  }

 protected:
  void onCreated() override { note("created"); }
  void onEnabled() override { note("enabled"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void fixedUpdate() override { note("fixed"); }
  void lateUpdate() override { note("late"); }
  void onDisabled() override { note("disabled"); }
  void onDestroyed() override { note("destroyed"); }
};

// Keeps only the entries of one frame's worth of interest.
std::vector<std::string> without(const std::vector<std::string>& v, const std::string& word) {
  std::vector<std::string> out;
  for (auto& s : v)
    if (s.find(word) == std::string::npos) out.push_back(s);
  return out;
}

struct EngineFixture : ::testing::Test {
  std::vector<std::string> journal;  // outlives the engine, whose teardown still reports
  Engine engine;
  EngineFixture() { engine.log().setEcho(false); }
  Probe& probe(GameObject& o) {
    auto& p = o.addComponent<Probe>();
    p.journal = &journal;
    return p;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      engine.runFrame(kFrame);
  }
};

TEST_F(EngineFixture, LifecycleRunsInTheDocumentedOrder) {
  // Built in a batch, as scenes are, so the journal is wired before onCreated.
  engine.batch([&] { probe(engine.createObject("A")); });
  EXPECT_EQ(journal, (std::vector<std::string>{"A.created", "A.enabled"}));
  journal.clear();
  // 0.02 s fixed step at 60 fps: the first frame has no fixed step, the second has one.
  frames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.start", "A.update", "A.late", "A.fixed",
                                               "A.update", "A.late"}));
  journal.clear();
  engine.destroy(*engine.find("A"));
  frames(1);
  EXPECT_EQ(without(journal, "fixed"), (std::vector<std::string>{"A.disabled", "A.destroyed"}));
}

// Systems read the frame's input once it is read and before the frame's fixed steps; a system
// added during a pass (created on first use) takes part in it from then on.
TEST_F(EngineFixture, SystemsReadTheFramesInputBeforeItsFixedSteps) {
  struct Watcher : EngineSystem {
    std::vector<std::string>* journal = nullptr;
    std::string name;
    void note(Engine& e, const char* pass) {
      journal->push_back(name + "." + pass + (e.input().getKey("Up") ? " Up" : ""));
    }
    void onInput(Engine& e) override {
      note(e, "input");
      if (name == "first" && journal->size() == 1) {
        auto& s = e.addSystem<Watcher>();
        s.journal = journal;
        s.name = "second";
      }
    }
    void onInputRead(Engine& e) override { note(e, "read"); }
    void onFixedStep(Engine& e, float) override { note(e, "fixed"); }
  };
  auto& first = engine.addSystem<Watcher>();
  first.journal = &journal;
  first.name = "first";
  engine.input().pressKey("Up");
  engine.runFrame(0.02f);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"first.input", "second.input", "first.read Up",
                                      "second.read Up", "first.fixed Up", "second.fixed Up"}));
}

TEST_F(EngineFixture, ObjectCreatedInactiveIsNotCreatedUntilActivated) {
  GameObject& o = engine.createObject("Sleeper");
  o.setActive(false);
  probe(o);
  frames(3);
  EXPECT_TRUE(journal.empty());
  o.setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"Sleeper.created", "Sleeper.enabled"}));
  frames(1);
  EXPECT_EQ(journal[2], "Sleeper.start");
  // Deactivating a parent disables the child's behaviours; reactivating enables, no new start.
  journal.clear();
  GameObject& parent = engine.createObject("P");
  o.setParent(&parent);
  parent.setActive(false);
  parent.setActive(true);
  frames(1);
  EXPECT_EQ(without(without(journal, "update"), "fixed"),
            (std::vector<std::string>{"Sleeper.disabled", "Sleeper.enabled", "Sleeper.late"}));
}

TEST_F(EngineFixture, SnapshotPassesDeferNewObjectsAndSkipDestroyedOnes) {
  // A spawns B during its update and destroys C; B starts next frame, C gets no update.
  struct Spawner : Behaviour {
    ENGINE_COMPONENT(Spawner)
    std::vector<std::string>* journal = nullptr;
    bool done = false;
    void update() override {
      if (done) return;
      done = true;
      engine().batch([&] { engine().createObject("B").addComponent<Probe>().journal = journal; });
      engine().destroy(*engine().find("C"));
    }
  };
  engine.batch([&] {
    engine.createObject("A").addComponent<Spawner>().journal = &journal;
    probe(engine.createObject("C"));
  });
  journal.clear();
  frames(1);
  EXPECT_EQ(without(journal, "C.start"),
            (std::vector<std::string>{"B.created", "B.enabled", "C.disabled", "C.destroyed"}));
  journal.clear();
  frames(1);
  EXPECT_EQ(without(journal, "fixed"), (std::vector<std::string>{"B.start", "B.update", "B.late"}));
}

TEST_F(EngineFixture, RefsReadEmptyAfterDestroyAtEndOfFrame) {
  GameObject& o = engine.createObject("Gone");
  Probe& p = probe(o);
  Ref<GameObject> ro(o);
  Ref<Probe> rp(p);
  engine.destroy(o);
  EXPECT_TRUE(ro);  // destroy is deferred to the end of the frame
  frames(1);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rp);
  EXPECT_EQ(engine.find("Gone"), nullptr);
  // Destroying a component alone leaves its object.
  GameObject& keep = engine.createObject("Keep");
  Ref<Probe> kp(probe(keep));
  engine.destroy(*kp.get());
  frames(1);
  EXPECT_FALSE(kp);
  EXPECT_NE(engine.find("Keep"), nullptr);
  EXPECT_EQ(keep.getComponent<Probe>(), nullptr);
}

namespace {
struct Timer : Behaviour {
  ENGINE_COMPONENT(Timer)
  int fired = 0;
  int ticks = 0;
  bool routineDone = false;
  void fire() { ++fired; }
  void tick() { ++ticks; }
  Routine wait(float s) {
    co_await seconds(s);
    routineDone = true;
  }
};
}  // namespace

TEST_F(EngineFixture, DelayedCallsSurviveDeactivationButNotDestruction) {
  GameObject& o = engine.createObject("T");
  auto& t = o.addComponent<Timer>();
  t.invoke(&Timer::fire, 0.5f);
  o.setActive(false);
  frames(29);  // 0.483 s
  EXPECT_EQ(t.fired, 0);
  frames(2);
  EXPECT_EQ(t.fired, 1);

  o.setActive(true);
  t.invokeRepeating(&Timer::tick, 0.1f, 0.1f);
  frames(31);  // 0.517 s: ticks at 0.1 .. 0.5
  EXPECT_EQ(t.ticks, 5);
  t.cancelInvoke(&Timer::tick);
  EXPECT_FALSE(t.isInvoking(&Timer::tick));
  frames(30);
  EXPECT_EQ(t.ticks, 5);

  Ref<Timer> ref(t);
  t.invoke(&Timer::fire, 0.1f);
  engine.destroy(o);
  frames(20);
  EXPECT_FALSE(ref);  // and no call into freed memory (the sanitizer build checks that)
}

namespace {
// Notes its id in a shared list when its delayed call runs.
struct Recorder : Behaviour {
  ENGINE_COMPONENT(Recorder)
  std::vector<int>* order = nullptr;
  int id = 0;
  void fire() { order->push_back(id); }
};
}  // namespace

TEST_F(EngineFixture, DelayedCallsDueInOneFrameRunByDueTimeThenSchedulingOrder) {
  // More calls per due time than a sort happens to keep in order (short runs are insertion
  // sorted), each group scheduled in a scrambled order of ids.
  constexpr int kEach = 24;
  std::vector<int> order;
  std::vector<Recorder*> recorders;
  for (int i = 0; i < 2 * kEach; ++i) {
    auto& r = engine.createObject("R" + std::to_string(i)).addComponent<Recorder>();
    r.order = &order;
    r.id = i;
    recorders.push_back(&r);
  }
  std::vector<int> dueLater, dueSooner;
  for (int i = 0; i < kEach; ++i) {
    dueLater.push_back(i * 7 % kEach);
    dueSooner.push_back(kEach + i * 5 % kEach);
  }
  for (int id : dueLater)
    recorders[id]->invoke(&Recorder::fire, 0.11f);
  frames(1);
  for (int id : dueSooner)  // scheduled a frame later, due 0.107 s after the first group
    recorders[id]->invoke(&Recorder::fire, 0.09f);
  frames(5);  // 0.1 s after the first group: none due yet
  EXPECT_TRUE(order.empty());
  frames(1);  // both groups due in this frame
  std::vector<int> expected = dueSooner;
  expected.insert(expected.end(), dueLater.begin(), dueLater.end());
  EXPECT_EQ(order, expected);
}

namespace {
// Schedules a zero-delay call from start(), as panels do to show themselves on the next frame.
struct ZeroDelay : Behaviour {
  ENGINE_COMPONENT(ZeroDelay)
  int fired = 0;
  void fire() { ++fired; }
  void start() override { invoke(&ZeroDelay::fire, 0); }
};
}  // namespace

TEST_F(EngineFixture, ZeroDelayCallRunsOnTheNextFrame) {
  auto& z = engine.createObject("Z").addComponent<ZeroDelay>();
  frames(1);  // start() schedules it; the delayed pass of this frame must leave it
  EXPECT_EQ(z.fired, 0);
  frames(1);
  EXPECT_EQ(z.fired, 1);
}

TEST_F(EngineFixture, RoutinesStopOnDeactivationAndFreezeAtTimeScaleZero) {
  GameObject& o = engine.createObject("R");
  auto& t = o.addComponent<Timer>();
  t.startRoutine(t.wait(0.5f));
  o.setActive(false);
  o.setActive(true);
  frames(60);
  EXPECT_FALSE(t.routineDone);  // stopped by the deactivation, not resumed by reactivation

  t.startRoutine(t.wait(0.5f));
  t.invoke(&Timer::fire, 0.5f);
  engine.time().setTimeScale(0);
  frames(120);
  EXPECT_FALSE(t.routineDone);
  EXPECT_EQ(t.fired, 0);
  engine.time().setTimeScale(1);
  frames(31);
  EXPECT_TRUE(t.routineDone);
  EXPECT_EQ(t.fired, 1);
}

TEST_F(EngineFixture, TimeScaleZeroStopsFixedSteps) {
  GameObject& o = engine.createObject("F");
  probe(o);
  frames(1);
  engine.time().setTimeScale(0);
  journal.clear();
  frames(30);
  for (auto& s : journal)
    EXPECT_EQ(s.find("fixed"), std::string::npos) << s;
  // A long stall counts as the maximum frame time: at most five 0.02 s steps.
  engine.time().setTimeScale(1);
  journal.clear();
  engine.runFrame(3.0f);
  int fixed = 0;
  for (auto& s : journal)
    fixed += s == "F.fixed";
  EXPECT_EQ(fixed, 5);
}

// A time scale far too high for the machine drops fixed steps past the cap instead of running
// ever more of them per frame, and says so once a second rather than every frame.
TEST_F(EngineFixture, FixedStepsPerFrameAreCappedAndDroppedStepsLogged) {
  GameObject& o = engine.createObject("F");
  probe(o);
  frames(1);
  engine.log().setEcho(false);
  engine.log().drain();
  engine.time().setTimeScale(1e7f);
  for (int frame = 0; frame < 120; ++frame) {
    journal.clear();
    engine.runFrame(1.0f / 60);
    int fixed = 0;
    for (auto& s : journal)
      fixed += s == "F.fixed";
    ASSERT_EQ(fixed, engine.time().maximumFixedSteps()) << "frame " << frame;
  }
  std::vector<std::string> drops;
  for (const auto& l : engine.log().drain())
    if (l.text.find("fixed steps dropped") != std::string::npos) drops.push_back(l.text);
  ASSERT_EQ(drops.size(), 2u) << "two seconds of frames, one line a second";
  EXPECT_EQ(drops[0].rfind("engine: ", 0), 0u) << drops[0];

  // Back at time scale 1 no step is lost: a 0.1 s frame runs its five.
  engine.time().setTimeScale(1);
  journal.clear();
  engine.runFrame(0.1f);
  int fixed = 0;
  for (auto& s : journal)
    fixed += s == "F.fixed";
  EXPECT_EQ(fixed, 5);
}

TEST_F(EngineFixture, RoutineThatDeactivatesItsOwnObjectEndsCleanly) {
  struct SelfStop : Behaviour {
    ENGINE_COMPONENT(SelfStop)
    int after = 0;
    Routine run() {
      co_await nextFrame();
      gameObject().setActive(false);
      co_await nextFrame();
      ++after;
    }
  };
  GameObject& o = engine.createObject("S");
  auto& s = o.addComponent<SelfStop>();
  s.startRoutine(s.run());
  frames(5);
  EXPECT_EQ(s.after, 0);
  EXPECT_FALSE(o.activeSelf());
}

namespace {
struct Holder : Behaviour {
  ENGINE_COMPONENT(Holder)
  ENGINE_REFS(inside, outside)
  Ref<GameObject> inside;
  Ref<GameObject> outside;
  int speed = 0;
};
}  // namespace

TEST_F(EngineFixture, CopyingATemplateCopiesTheSubtreeAndRemapsInnerHandles) {
  GameObject& world = engine.createObject("World");
  GameObject& tmpl = engine.createTemplate("Truck");
  GameObject& sphere = engine.createObject("Sphere", &tmpl);
  sphere.setActive(false);
  sphere.transform().setLocalPosition({0, 1, 2});
  auto& h = tmpl.addComponent<Holder>();
  h.inside = &sphere;
  h.outside = &world;
  h.speed = 7;
  probe(tmpl);
  frames(2);
  EXPECT_TRUE(journal.empty());  // templates never live
  EXPECT_EQ(engine.find("Truck"), nullptr);

  GameObject& copy = engine.instantiate(tmpl, Vec3{10, 0, 0}, Quat::identity());
  EXPECT_EQ(copy.name(), "Truck(Clone)");
  EXPECT_FALSE(copy.isTemplate());
  EXPECT_EQ(journal, (std::vector<std::string>{"Truck(Clone).created", "Truck(Clone).enabled"}));
  auto* hc = copy.getComponent<Holder>();
  ASSERT_NE(hc, nullptr);
  EXPECT_EQ(hc->speed, 7);
  ASSERT_TRUE(hc->inside);
  EXPECT_EQ(hc->inside.get(), copy.child(0));
  EXPECT_NE(hc->inside.get(), &sphere);
  EXPECT_EQ(hc->outside.get(), &world);
  EXPECT_FALSE(copy.child(0)->activeSelf());
  Vec3 p = copy.child(0)->transform().position();
  EXPECT_FLOAT_EQ(p.x, 10);
  EXPECT_FLOAT_EQ(p.z, 2);
}

TEST_F(EngineFixture, FindsByNamePathTagAndType) {
  GameObject& a = engine.createObject("A");
  GameObject& b = engine.createObject("B", &a);
  GameObject& c = engine.createObject("C", &b);
  c.setTag("Ground");
  c.addComponent<Timer>();
  EXPECT_EQ(engine.find("A/B/C"), &c);
  EXPECT_EQ(engine.find("C"), &c);
  EXPECT_EQ(engine.find("B/C"), nullptr);  // paths start at a root
  EXPECT_EQ(engine.findWithTag("Ground"), &c);
  EXPECT_EQ(engine.findObjectOfType<Timer>(), c.getComponent<Timer>());
  b.setActive(false);
  EXPECT_EQ(engine.find("A/B/C"), nullptr);
  EXPECT_EQ(engine.findIncludingInactive("A/B/C"), &c);
  EXPECT_EQ(engine.findObjectOfType<Timer>(), nullptr);
  EXPECT_EQ(engine.findObjectOfType<Timer>(true), c.getComponent<Timer>());
  EXPECT_EQ(a.child(5), nullptr);
}

TEST_F(EngineFixture, ReparentingKeepsOrResetsTheWorldPose) {
  GameObject& p = engine.createObject("P");
  p.transform().setPosition({5, 0, 0});
  p.transform().setRotation(Quat::euler(0, 90, 0));
  GameObject& kept = engine.createObject("Kept");
  kept.transform().setPosition({1, 2, 3});
  kept.setParent(&p, true);
  Vec3 w = kept.transform().position();
  EXPECT_NEAR(w.x, 1, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  EXPECT_NEAR(w.z, 3, 1e-4);

  GameObject& local = engine.createObject("Local");
  local.transform().setLocalPosition({0, 0, 1});
  local.setParent(&p, false);
  w = local.transform().position();
  EXPECT_NEAR(w.x, 6, 1e-4);  // forward of a parent turned 90 degrees is +X
  EXPECT_NEAR(w.z, 0, 1e-4);

  // Detaching keeps the world pose; a cycle is refused.
  kept.setParent(nullptr);
  EXPECT_NEAR(kept.transform().position().z, 3, 1e-4);
  p.setParent(&local);
  EXPECT_EQ(p.parent(), nullptr);
}

// World values are read after every change anywhere up the chain (they are kept between reads):
// each must match the pose worked out from the local values by hand.
TEST_F(EngineFixture, WorldPoseFollowsEveryChangeUpTheChain) {
  GameObject& root = engine.createObject("Root");
  GameObject& mid = engine.createObject("Mid", &root);
  GameObject& leaf = engine.createObject("Leaf", &mid);
  GameObject& other = engine.createObject("Other");
  other.transform().setPosition({0, 10, 0});
  leaf.transform().setLocalPosition({0, 0, 1});
  auto expectAt = [&](Vec3 want) {
    Vec3 w = leaf.transform().position();
    EXPECT_NEAR(distance(w, want), 0, 1e-4f) << w.x << " " << w.y << " " << w.z;
  };
  struct Step {
    const char* name;
    std::function<void()> change;
    Vec3 leafAt;
  };
  const Step steps[] = {
      {"as made", [] {}, {0, 0, 1}},
      {"root moved",
       [&] {
         root.transform().setPosition({5, 0, 0});
       },
       {5, 0, 1}},
      {"mid turned", [&] { mid.transform().setLocalRotation(Quat::euler(0, 90, 0)); }, {6, 0, 0}},
      {"root scaled",
       [&] {
         root.transform().setLocalScale({2, 2, 2});
       },
       {7, 0, 0}},
      {"mid moved locally",
       [&] {
         mid.transform().setLocalPosition({0, 1, 0});
       },
       {7, 2, 0}},
      {"leaf moved",
       [&] {
         leaf.transform().setLocalPosition({0, 0, 2});
       },
       {9, 2, 0}},
      {"mid under another parent", [&] { mid.setParent(&other, false); }, {2, 11, 0}},
      {"that parent moved",
       [&] {
         other.transform().setPosition({0, 20, 0});
       },
       {2, 21, 0}},
      {"mid detached, world kept", [&] { mid.setParent(nullptr, true); }, {2, 21, 0}},
      {"mid's old parent moved",
       [&] {
         other.transform().setPosition({0, 0, 0});
       },
       {2, 21, 0}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    expectAt(s.leafAt);
    EXPECT_NEAR(distance(leaf.transform().transformPoint({0, 0, 1}),
                         leaf.transform().position() +
                             leaf.transform().forward() * leaf.transform().lossyScale().z),
                0, 1e-4f);
  }
}

TEST_F(EngineFixture, SceneLoadEndsTheOldSceneButPersistentObjectsLiveOn) {
  struct Counter : Behaviour {
    ENGINE_COMPONENT(Counter)
    int ticks = 0;
    bool routineRan = false;
    void tick() { ++ticks; }
    Routine later() {
      co_await seconds(1);
      routineRan = true;
    }
  };
  Ref<Counter> sceneCounter, keeper;
  engine.scenes().add("First", [&](Engine& e) {
    auto& c = e.createObject("Local").addComponent<Counter>();
    c.invokeRepeating(&Counter::tick, 0.1f, 0.1f);
    sceneCounter = &c;
    auto& k = e.createObject("Keeper").addComponent<Counter>();
    e.dontDestroyOnLoad(k.gameObject());
    k.invokeRepeating(&Counter::tick, 0.1f, 0.1f);
    keeper = &k;
  });
  engine.scenes().add("Second", [](Engine& e) { e.createObject("Fresh"); });
  engine.scenes().load(0);
  frames(1);
  ASSERT_TRUE(sceneCounter);
  EXPECT_EQ(engine.scenes().activeName(), "First");
  sceneCounter->startRoutine(sceneCounter->later());

  auto op = engine.scenes().loadAsync("Second");
  float last = -1;
  int guard = 0;
  while (!op->isDone() && guard++ < 20) {
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    frames(1);
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(engine.scenes().activeName(), "Second");
  EXPECT_FALSE(sceneCounter);
  ASSERT_TRUE(keeper);
  int before = keeper->ticks;
  frames(60);
  EXPECT_GT(keeper->ticks, before);
  EXPECT_NE(engine.find("Fresh"), nullptr);
  EXPECT_EQ(engine.find("Local"), nullptr);

  engine.scenes().load("Nowhere");
  frames(1);
  EXPECT_EQ(engine.scenes().activeName(), "Second");
  EXPECT_TRUE(engine.log().contains("Nowhere"));
}

}  // namespace
