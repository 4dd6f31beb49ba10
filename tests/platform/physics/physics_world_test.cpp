#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/physics_ground.h"

using namespace engine;

namespace {

// Seconds per step, so step counts read as time: 50 steps are one second and 150 steps are three.
constexpr float kStep = 0.02f;

// Matches the pair in either order, so callers need not know which body the world reports as a.
// Tests that care about the order compare e.a and e.b themselves.
bool involves(const PhysicsEvent& e, BodyId a, BodyId b) {
  return (e.a == a && e.b == b) || (e.a == b && e.b == a);
}

// gtest builds a new fixture object for each test, so bodies and log lines do not carry over
// between tests. Within one test, however, extra worlds share this log, so a logged message may
// come from an earlier case.
class PhysicsWorldTest : public ::testing::Test {
 protected:
  PhysicsWorldTest() { log.setEcho(false); }

  // A mass of 0 makes the body static, which is how the ground is built. The box is given by half
  // extents, so 0.5 on each axis is a 1 m cube.
  BodyId addBox(PhysicsWorld& w, Vec3 position, Vec3 half, float mass, uint64_t user = 0) {
    BodyDesc d;
    d.mass = mass;
    d.shapes = {ShapeDesc::box(half)};
    d.pose.position = position;
    d.user = user;
    return w.addBody(d);
  }
  // Centre at -0.5 and half height 0.5 put the top face at exactly y = 0. A box with half height
  // 0.5 therefore rests with its centre at 0.5, the figure several tests check.
  BodyId addGround(PhysicsWorld& w, uint64_t user = 0) {
    return addBox(w, {0, -0.5f, 0}, {20, 0.5f, 20}, 0, user);
  }
  // The types of this step's events between a and b.
  static std::vector<PhysicsEventType> pairEvents(const PhysicsWorld& w, BodyId a, BodyId b) {
    // The result keeps duplicates and order, so comparing it with a one-element list also proves
    // that nothing else happened to the pair in that step.
    std::vector<PhysicsEventType> out;
    for (const PhysicsEvent& e : w.events())
      if (involves(e, a, b)) out.push_back(e.type);
    return out;
  }
  // Steps `steps` times and returns the per-step events between a and b, one entry per step.
  static std::vector<std::vector<PhysicsEventType>> record(PhysicsWorld& w, BodyId a, BodyId b,
                                                           int steps) {
    // A step without events still adds an empty entry, which keeps the index equal to the step
    // number and lets the checker see two events falling in one step.
    std::vector<std::vector<PhysicsEventType>> out;
    for (int i = 0; i < steps; ++i) {
      w.step(kStep);
      out.push_back(pairEvents(w, a, b));
    }
    return out;
  }
  // Checks that the pair saw exactly Enter, then Stay on every step in between, then Exit,
  // never two events in one step; returns the number of Stays.
  static int expectEnterStaysExit(const std::vector<std::vector<PhysicsEventType>>& steps) {
    std::vector<PhysicsEventType> seen;
    for (const auto& s : steps) {
      EXPECT_LE(s.size(), 1u);
      seen.insert(seen.end(), s.begin(), s.end());
    }
    // front() on an empty list is undefined, and with a single event front and back would be the
    // same one, so the check stops here.
    if (seen.size() < 2) {
      ADD_FAILURE() << "expected enter and exit, got " << seen.size() << " events";
      return 0;
    }
    EXPECT_EQ(seen.front(), PhysicsEventType::TriggerEnter);
    EXPECT_EQ(seen.back(), PhysicsEventType::TriggerExit);
    // Covers the middle only. With 31 events it checks indices 1 to 29 and the function returns
    // 29.
    for (std::size_t i = 1; i + 1 < seen.size(); ++i)
      EXPECT_EQ(seen[i], PhysicsEventType::TriggerStay) << "event " << i;
    return static_cast<int>(seen.size()) - 2;
  }

  // Must stay declared before world, which is constructed with it. Members are destroyed in
  // reverse order, so the log also outlives the world.
  Log log;
  PhysicsWorld world{log};
};

// The box needs about 0.45 s to fall 1 m, so most of the 3 s are spent resting. That makes the
// counts meaningful: resting contact must not flicker into further begins or ends.
TEST_F(PhysicsWorldTest, FallingBoxTouchesGroundOnceWithImpactDetails) {
  BodyId ground = addGround(world, 1);
  BodyId box = addBox(world, {0, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, 10, 2);  // 1 m above the ground

  int begins = 0, ends = 0;
  // Value-initialized, so if no contact ever begins the ASSERT on first.a below fails instead of
  // reading garbage.
  PhysicsEvent first{};
  for (int i = 0; i < 150; ++i) {
    world.step(kStep);
    for (const PhysicsEvent& e : world.events()) {
      if (!involves(e, ground, box)) continue;
      // The type is tested first, so begins counts only ContactBegin events; the post-increment
      // then lets only the first of them be stored.
      if (e.type == PhysicsEventType::ContactBegin && begins++ == 0) first = e;
      if (e.type == PhysicsEventType::ContactEnd) ++ends;
    }
  }
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 0);
  ASSERT_EQ(first.a, ground);
  EXPECT_EQ(first.b, box);
  EXPECT_EQ(first.userA, 1u);
  EXPECT_EQ(first.userB, 2u);
  // The normal points from b (the box) to a (the ground); the ground meets the box coming
  // down at the speed of a 1 m fall.
  EXPECT_NEAR(first.normal.y, -1, 0.05f);
  EXPECT_NEAR(first.point.y, 0, 0.1f);
  // The expected speed is sqrt(2 * 9.81 * 1), about 4.43 m/s. Gravity adds about 0.2 m/s in each
  // step, so the speed at the step of impact can miss the ideal value by that much, and the
  // tolerance allows for it.
  EXPECT_NEAR(first.relativeVelocity.y, std::sqrt(2 * 9.81f * 1.0f), 0.35f);
  EXPECT_NEAR(world.pose(box).position.y, 0.5f, 0.05f);
}

TEST_F(PhysicsWorldTest, DynamicBodyThroughStaticTriggerEntersStaysExits) {
  // Without gravity the sphere keeps its height and speed, so the crossing time follows from the
  // geometry alone.
  PhysicsWorld w(log, PhysicsSettings{.gravity = {0, 0, 0}});
  BodyDesc zone;
  zone.trigger = true;
  zone.shapes = {ShapeDesc::box({1, 1, 1})};
  zone.user = 7;
  BodyId trigger = w.addBody(zone);
  BodyDesc ball;
  ball.mass = 1;
  ball.shapes = {ShapeDesc::sphere(0.5f)};
  ball.pose.position = {-5, 0, 0};
  BodyId sphere = w.addBody(ball);
  w.setLinearVelocity(sphere, {5, 0, 0});

  // The sphere overlaps the zone while its centre is within 1.5 m of it: 0.6 s of 2 s.
  int stays = expectEnterStaysExit(record(w, trigger, sphere, 100));
  // 0.6 s at 0.02 s per step is 30 overlapping steps. The first gives the enter, which leaves 29
  // stays; the margin covers where the steps fall relative to the zone's edges.
  EXPECT_NEAR(stays, 29, 2);
  EXPECT_NEAR(w.linearVelocity(sphere).x, 5, 1e-3f);  // passed through untouched
  // 100 steps are 2 s, and -5 + 5 * 2 = 5.
  EXPECT_NEAR(w.pose(sphere).position.x, 5, 0.05f);
}

// A trigger moved by hand must report pairs even when neither body is dynamic. Each case gets its
// own world, so the events seen there can only concern the box and the probe.
TEST_F(PhysicsWorldTest, KinematicTriggerSphereMeetsBodiesThatDoNotMove) {
  struct Case {
    const char* name;
    bool kinematic, trigger;
  };
  for (Case c : {Case{"static trigger", false, true}, Case{"kinematic trigger", true, true},
                 Case{"static solid", false, false}}) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w(log);
    BodyDesc other;
    other.kinematic = c.kinematic;
    other.trigger = c.trigger;
    other.shapes = {ShapeDesc::box({1, 1, 1})};
    BodyId box = w.addBody(other);
    BodyDesc probe;
    probe.kinematic = true;
    probe.trigger = true;
    probe.shapes = {ShapeDesc::sphere(0.5f)};
    probe.pose.position = {-5, 0, 0};
    BodyId sphere = w.addBody(probe);

    std::vector<std::vector<PhysicsEventType>> steps;
    bool bothTriggers = false, triggerFirst = true;
    for (int i = 1; i <= 50; ++i) {
      // The target is computed from i rather than added up, so rounding does not build up. The
      // probe moves 0.2 m per step from -4.8 to 5 and so ends clear of the box on the far side.
      w.moveKinematic(sphere, {{-5 + 0.2f * i, 0, 0}, {}});
      w.step(kStep);
      steps.push_back(pairEvents(w, box, sphere));
      for (const PhysicsEvent& e : w.events()) {
        // An OR over all events: with a trigger box at least one event must set the flag, and with
        // a solid box not a single one may.
        bothTriggers = bothTriggers || e.bIsTrigger;
        // When the box is solid, the trigger must be reported as a in every event. When both are
        // triggers either order is accepted, so c.trigger switches the check off.
        triggerFirst = triggerFirst && (e.a == sphere || c.trigger);
      }
    }
    expectEnterStaysExit(steps);
    EXPECT_EQ(bothTriggers, c.trigger);
    EXPECT_TRUE(triggerFirst);
  }
}

// A trigger sphere meets a box where their surfaces come within the contact distance, however the
// box is turned, from outside or with its centre inside, whichever of the two joined first.
TEST_F(PhysicsWorldTest, TriggerSphereMeetsABoxWhereTheirSurfacesMeet) {
  const float diagonal = std::sqrt(2.0f);
  struct Case {
    const char* name;
    Vec3 sphereAt;
    float yaw;  // of the box, degrees
    bool meets;
  };
  // A 2 m box at the origin, a sphere of radius 1.
  const Case cases[] = {
      {"apart", {2.1f, 0, 0}, 0, false},
      {"a few millimetres apart", {2.005f, 0, 0}, 0, true},
      {"overlapping a face", {1.5f, 0.3f, -0.2f}, 0, true},
      {"centre inside the box", {0.2f, 0.1f, 0}, 0, true},
      {"off an edge, inside its bounds", {1.75f, 0, 1.75f}, 0, false},
      {"touching an edge", {1.7f, 0.3f, 1.7f}, 0, true},
      {"off a turned box's edge", {diagonal + 1.05f, 0, 0}, 45, false},
      {"on a turned box's edge", {diagonal + 0.95f, 0, 0}, 45, true},
  };
  for (bool sphereFirst : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sphereFirst ? ", sphere first" : ", box first"));
      PhysicsWorld w(log);
      BodyDesc box;
      box.shapes = {ShapeDesc::box({1, 1, 1})};
      box.pose.rotation = Quat::euler(0, c.yaw, 0);
      BodyDesc probe;
      probe.kinematic = true;
      probe.trigger = true;
      probe.shapes = {ShapeDesc::sphere(1)};
      probe.pose.position = c.sphereAt;
      BodyId a = w.addBody(sphereFirst ? probe : box);
      BodyId b = w.addBody(sphereFirst ? box : probe);
      w.step(kStep);
      EXPECT_EQ(pairEvents(w, a, b),
                c.meets ? std::vector<PhysicsEventType>{PhysicsEventType::TriggerEnter}
                        : std::vector<PhysicsEventType>{});
      if (!c.meets) continue;
      w.moveKinematic(sphereFirst ? a : b, {{c.sphereAt.x + 5, c.sphereAt.y, c.sphereAt.z}, {}});
      w.step(kStep);
      EXPECT_EQ(pairEvents(w, a, b), std::vector<PhysicsEventType>{PhysicsEventType::TriggerExit});
    }
  }
}

// The overlap changes through scale alone, as neither body moves. The near face of the box is at x
// = 9.5: radius 1 falls short of it and radius 12 reaches past it.
TEST_F(PhysicsWorldTest, GrowingTriggerSphereReachesFarCollider) {
  BodyDesc probe;
  probe.kinematic = true;
  probe.trigger = true;
  probe.shapes = {ShapeDesc::sphere(1)};
  BodyId sphere = world.addBody(probe);
  BodyId box = addBox(world, {10, 0, 0}, {0.5f, 0.5f, 0.5f}, 0);

  world.step(kStep);
  EXPECT_TRUE(pairEvents(world, sphere, box).empty());
  world.setScale(sphere, {12, 12, 12});
  world.step(kStep);
  EXPECT_EQ(pairEvents(world, sphere, box),
            std::vector<PhysicsEventType>{PhysicsEventType::TriggerEnter});
  // Scale is absolute and not multiplied onto the last one: setting 1 after 12 brings the radius
  // back to 1. If it accumulated, the sphere would still overlap and report a stay.
  world.setScale(sphere, {1, 1, 1});
  world.step(kStep);
  EXPECT_EQ(pairEvents(world, sphere, box),
            std::vector<PhysicsEventType>{PhysicsEventType::TriggerExit});
}

TEST_F(PhysicsWorldTest, StaleIdsAreIgnored) {
  BodyId old = addBox(world, {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 1, 11);
  world.removeBody(old);
  BodyId fresh = addBox(world, {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 1, 22);
  // The rest of the test depends on this. Only when the new body sits in the old slot can a call
  // with the old id hit the wrong body.
  ASSERT_EQ(fresh.index, old.index);  // the slot is reused, the id is not
  EXPECT_NE(fresh, old);

  // Three kinds of dead id: one whose slot now belongs to another body, a default-constructed one,
  // and one with an index that was never handed out here.
  for (BodyId stale : {old, BodyId{}, BodyId{99, 1}}) {
    world.setPose(stale, {{100, 0, 0}, {}});
    world.applyImpulse(stale, {0, 100, 0});
    world.setLinearVelocity(stale, {0, 100, 0});
    world.setEnabled(stale, false);
    world.setKinematic(stale, true);
    world.setMass(stale, 0);
    world.setScale(stale, {3, 3, 3});
    world.setUser(stale, 5);
    world.sleep(stale);
    world.removeBody(stale);
    EXPECT_FALSE(world.contains(stale));
    // Reads through a dead id give neutral values, 0 and the origin, instead of the data of the
    // slot's new owner.
    EXPECT_EQ(world.user(stale), 0u);
    EXPECT_EQ(world.pose(stale).position, Vec3{});
  }
  // These checks mirror the calls above. A setPose that got through would show as x = 100, a
  // setMass of 0 as a body that is no longer dynamic, and a removal as a count of 0.
  EXPECT_TRUE(world.contains(fresh));
  EXPECT_EQ(world.bodyCount(), 1u);
  EXPECT_EQ(world.user(fresh), 22u);
  EXPECT_EQ(world.pose(fresh).position, (Vec3{0, 5, 0}));
  EXPECT_TRUE(world.isEnabled(fresh));
  EXPECT_TRUE(world.isDynamic(fresh));
  EXPECT_FLOAT_EQ(world.mass(fresh), 1);
  EXPECT_EQ(world.linearVelocity(fresh), Vec3{});
}

TEST_F(PhysicsWorldTest, DisabledBodyLeavesTheWorldAndComesBack) {
  BodyId ground = addGround(world, 1);
  BodyId box = addBox(world, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 10, 2);  // resting
  world.step(kStep);
  ASSERT_EQ(pairEvents(world, ground, box),
            std::vector<PhysicsEventType>{PhysicsEventType::ContactBegin});
  // Tells which body is on top at the origin: the ray runs from y = 5 down to -5, so it meets the
  // box (user 2) when present and otherwise the ground (user 1).
  auto hitUser = [&] {
    auto hit = world.raycast({0, 5, 0}, {0, -1, 0}, 10);
    return hit ? hit->user : 0;
  };
  EXPECT_EQ(hitUser(), 2u);

  world.setEnabled(box, false);
  // The pose can be set while the body is disabled, and it must still be exactly this when read
  // back and when the body returns.
  world.setPose(box, {{0, 3, 0}, {}});  // moved while away
  for (int i = 0; i < 30; ++i) {
    world.step(kStep);
    // Looks at every event and not just the pair with the ground, so disabling must not produce a
    // ContactEnd for the box either.
    for (const PhysicsEvent& e : world.events())
      EXPECT_FALSE(e.a == box || e.b == box);
  }
  EXPECT_FALSE(world.isEnabled(box));
  EXPECT_EQ(hitUser(), 1u);
  EXPECT_EQ(world.pose(box).position, (Vec3{0, 3, 0}));  // no gravity while away

  world.setEnabled(box, true);
  int begins = 0;
  // From y = 3 the box has 2.5 m to fall, about 0.71 s or 36 steps, so 60 steps leave time to land
  // and settle.
  for (int i = 0; i < 60; ++i) {
    world.step(kStep);
    for (PhysicsEventType t : pairEvents(world, ground, box))
      begins += t == PhysicsEventType::ContactBegin ? 1 : 0;
  }
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(hitUser(), 2u);
  EXPECT_NEAR(world.pose(box).position.y, 0.5f, 0.05f);
}

// The event list must stay valid and unchanged while bodies come and go in the loop over it.
// Handlers can then react to an event at once without copying the list first.
TEST_F(PhysicsWorldTest, BodiesCanBeRemovedAndAddedWhileEventsAreWalked) {
  BodyId ground = addGround(world);
  BodyDesc zone;
  zone.trigger = true;
  zone.shapes = {ShapeDesc::box({5, 2, 5})};
  BodyId trigger = world.addBody(zone);
  std::vector<BodyId> boxes;
  // The centres are at x = -3, -1, 1 and 3. With 0.4 half extents the boxes are 1.2 m apart, so
  // they touch the ground and the trigger but not each other.
  for (int i = 0; i < 4; ++i)
    boxes.push_back(addBox(world, {2.0f * i - 3, 0.4f, 0}, {0.4f, 0.4f, 0.4f}, 5));
  world.step(kStep);

  // Remove one box, disable another and remove the trigger in the middle of the walk.
  std::size_t seen = 0;
  for (const PhysicsEvent& e : world.events()) {
    // Acting on the second event leaves six still to be walked, some of them naming bodies that
    // have just been removed.
    if (++seen == 2) {
      world.removeBody(boxes[0]);
      world.setEnabled(boxes[1], false);
      world.removeBody(trigger);
      // Adding a body in the loop tests growth as well as removal. At y = 10 it falls only about
      // 0.2 m in the ten steps below, so it touches nothing.
      addBox(world, {0, 10, 0}, {0.5f, 0.5f, 0.5f}, 1);
    }
    (void)e;
  }
  EXPECT_EQ(seen, 8u);  // four contact begins and four trigger enters, walked to the end
  for (int i = 0; i < 10; ++i) {
    world.step(kStep);
    for (const PhysicsEvent& e : world.events()) {
      // Dropped pairs end silently; the two boxes left keep resting on the ground.
      EXPECT_NE(e.type, PhysicsEventType::ContactEnd);
      EXPECT_NE(e.type, PhysicsEventType::TriggerExit);
      // From the next step on, events may name only bodies that still exist, so ids of removed
      // bodies must not linger in pairs kept from the earlier step.
      EXPECT_TRUE(world.contains(e.a) && world.contains(e.b));
    }
  }
  EXPECT_TRUE(world.contains(ground));
}

// All bodies stand in a row along z, so a ray from the origin meets them in a known order. Filters
// then decide which is hit first, and each near face lies 0.5 m before its box's centre.
TEST_F(PhysicsWorldTest, RaycastFindsTheNearestBodyOnTheAskedLayers) {
  auto add = [&](float z, uint64_t user, uint32_t layer, bool trigger) {
    BodyDesc d;
    d.trigger = trigger;
    d.layer = layer;
    d.user = user;
    d.shapes = {ShapeDesc::box({0.5f, 0.5f, 0.5f})};
    d.pose.position = {0, 0, z};
    world.addBody(d);
  };
  add(2, 30, 0, true);                     // a trigger
  add(3, 40, kIgnoreRaycastLayer, false);  // skipped by the default mask
  add(5, 10, 0, false);
  add(10, 20, 5, false);
  BodyDesc ball;
  ball.layer = 6;
  ball.shapes = {ShapeDesc::sphere(2)};
  ball.pose.position = {0, 0, 20};
  world.addBody(ball);

  struct Case {
    const char* name;
    Vec3 origin, direction;
    float reach;
    uint32_t mask;
    bool triggers;
    uint64_t user;  // 0: no hit
    float distance;
  };
  // Infinity as the reach must work as an unbounded ray.
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"default layers", {0, 0, 0}, {0, 0, 1}, 100, kDefaultRaycastMask, false, 10, 4.5f},
      {"unnormalized, unbounded", {0, 0, 0}, {0, 0, 7}, inf, kDefaultRaycastMask, false, 10, 4.5f},
      {"with triggers", {0, 0, 0}, {0, 0, 1}, 100, kDefaultRaycastMask, true, 30, 1.5f},
      {"all layers", {0, 0, 0}, {0, 0, 1}, 100, kAllLayers, false, 40, 2.5f},
      {"layer 5 only", {0, 0, 0}, {0, 0, 1}, 100, 1u << 5, false, 20, 9.5f},
      {"too short", {0, 0, 0}, {0, 0, 1}, 4, kDefaultRaycastMask, false, 0, 0},
      {"from inside a box", {0, 0, 5}, {0, 0, 1}, 100, kDefaultRaycastMask, false, 20, 4.5f},
      {"from inside a sphere", {0, 0, 20}, {0, 0, -1}, 100, 1u << 6, false, 0, 0},
      {"no direction", {0, 0, 0}, {0, 0, 0}, 100, kAllLayers, true, 0, 0},
  };
  // In the second case the direction has length 7 and the distance is still 4.5, so distances are
  // in metres and not in multiples of the direction. A ray that starts inside a shape does not hit
  // that shape: from z = 5 the next face is at 9.5, again 4.5 away.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = world.raycast(c.origin, c.direction, c.reach, c.mask, c.triggers);
    if (c.user == 0) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->user, c.user);
    EXPECT_EQ(world.user(hit->body), c.user);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // Adding the distance to the origin's z is valid because each case that expects a hit looks
    // along +z. For the same reason the struck face always points back with a normal z of -1.
    EXPECT_NEAR(hit->point.z, c.origin.z + c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
  }
}

// A ray on a layer with few bodies tests them one by one, on a crowded one it walks the
// broadphase: both must see bodies join, leave and change layers.
TEST_F(PhysicsWorldTest, RaycastFollowsBodiesOnSparseAndCrowdedLayers) {
  constexpr uint32_t kCrowded = 3, kSparse = 7;
  for (int i = 0; i < 150; ++i) {  // a wall of boxes far off the rays, on the crowded layer
    BodyDesc d;
    d.layer = kCrowded;
    d.shapes = {ShapeDesc::box({0.4f, 0.4f, 0.4f})};
    d.pose.position = {50.0f + static_cast<float>(i % 10), static_cast<float>(i / 10), 0};
    world.addBody(d);
  }
  auto add = [&](float z, uint64_t user, uint32_t layer) {
    BodyDesc d;
    d.layer = layer;
    d.user = user;
    d.shapes = {ShapeDesc::box({0.5f, 0.5f, 0.5f})};
    d.pose.position = {0, 0, z};
    return world.addBody(d);
  };
  BodyId nearSparse = add(4, 1, kSparse);
  add(8, 2, kSparse);
  BodyId nearCrowded = add(6, 3, kCrowded);
  auto first = [&](uint32_t layer) -> uint64_t {
    auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, 100, layerBit(static_cast<int>(layer)));
    return hit ? hit->user : 0;
  };
  EXPECT_EQ(first(kSparse), 1u);
  EXPECT_EQ(first(kCrowded), 3u);

  world.setEnabled(nearSparse, false);
  EXPECT_EQ(first(kSparse), 2u);
  world.setEnabled(nearSparse, true);
  EXPECT_EQ(first(kSparse), 1u);

  world.setCollisionFilter(nearCrowded, kSparse, kAllLayers);
  EXPECT_EQ(first(kSparse), 1u);  // z 4 still comes before z 6
  EXPECT_EQ(first(kCrowded), 0u);
  world.removeBody(nearSparse);
  EXPECT_EQ(first(kSparse), 3u);
  world.setCollisionFilter(nearCrowded, kCrowded, kAllLayers);
  EXPECT_EQ(first(kSparse), 2u);
  EXPECT_EQ(first(kCrowded), 3u);
}

// Boxes are met exactly, turned, inside a compound (a car's body) and scaled; the ignored body
// is looked through, and a ray from inside a box misses it.
TEST_F(PhysicsWorldTest, RaycastMeetsBoxesWhereTheirFacesAre) {
  const Quat turned = Quat::euler(0, 90, 0);  // its long side now runs along x
  auto add = [&](Vec3 at, uint64_t user, std::vector<ShapeDesc> shapes, Vec3 scale = {1, 1, 1}) {
    BodyDesc d;
    d.centerOfMass = Vec3{};  // an offset part makes a compound
    d.user = user;
    d.shapes = std::move(shapes);
    d.pose.position = at;
    d.pose.rotation = turned;
    d.scale = scale;
    d.mass = 1;
    return world.addBody(d);
  };
  BodyId plain = add({0, 0, 10}, 1, {ShapeDesc::box({0.5f, 1, 2})});
  add({10, 0, 10}, 2, {ShapeDesc::box({0.5f, 1, 2}, {0, 0, 1})});  // off its centre: a compound
  add({20, 0, 10}, 3, {ShapeDesc::box({0.5f, 1, 2})}, {2, 2, 2});
  add({0, 0, 20}, 4, {ShapeDesc::box({0.5f, 1, 2}), ShapeDesc::sphere(0.5f, {0, 0, 3})});

  struct Case {
    const char* name;
    Vec3 origin, direction;
    BodyId ignore;
    uint64_t user;  // 0: no hit
    float distance;
    Vec3 normal;
  };
  const Case cases[] = {
      {"along z onto its long side", {0, 0, 0}, {0, 0, 1}, {}, 1, 9.5f, {0, 0, -1}},
      {"along x onto its end", {-10, 0, 10}, {1, 0, 0}, {}, 1, 8, {-1, 0, 0}},
      {"down onto its top", {0.5f, 5, 10}, {0, -1, 0}, {}, 1, 4, {0, 1, 0}},
      {"slanting onto its side", {-2, 0, 5}, {0.6f, 0, 0.8f}, {}, 1, 5.625f, {0, 0, -1}},
      {"compound, offset", {10, 0, 0}, {0, 0, 1}, {}, 2, 9.5f, {0, 0, -1}},
      {"compound, offset, end on", {5, 0, 10}, {1, 0, 0}, {}, 2, 4, {-1, 0, 0}},
      {"scaled twice", {20, 0, 0}, {0, 0, 1}, {}, 3, 9, {0, 0, -1}},
      {"box and sphere", {0, 0, 30}, {0, 0, -1}, {}, 4, 9.5f, {0, 0, 1}},
      {"the ignored body looked through", {0, 0, 0}, {0, 0, 1}, plain, 4, 19.5f, {0, 0, -1}},
      {"from inside", {0, 0, 10}, {1, 0, 0}, {}, 2, 9, {-1, 0, 0}},
      {"beside it", {-3, 0, 7.4f}, {1, 0, 0}, {}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = world.raycast(c.origin, c.direction, 100, kDefaultRaycastMask, false, c.ignore);
    if (c.user == 0) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->user, c.user);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(distance(hit->point, c.origin + normalize(c.direction) * c.distance), 0, 1e-3f);
    EXPECT_NEAR(distance(hit->normal, c.normal), 0, 1e-3f);
  }
}

// A layer of a few dozen bodies is looked through a grid of cells on the ground plane, a crowded
// one by walking the broadphase: both must find the same nearest body for rays every way, short
// and very long, before and after the bodies move.
TEST_F(PhysicsWorldTest, RaycastOnASparseLayerAgreesWithTheBroadphase) {
  constexpr uint32_t kSparse = 5, kCrowded = 6;
  std::vector<BodyId> sparse, crowded;
  uint32_t seed = 7;
  auto random = [&](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 40; ++i) {
    BodyDesc d;
    d.mass = 1;
    // Cars, and now and then one long enough to lie over many cells.
    d.shapes = {ShapeDesc::box({random(0.5f, 1.5f), 0.8f, i % 10 ? random(1, 3) : 40.0f},
                               {0, 0, random(-1, 1)})};
    d.pose.position = {random(-100, 100), random(-2, 2), random(-100, 100)};
    d.pose.rotation = Quat::euler(0, random(0, 360), 0);
    d.user = static_cast<uint64_t>(i) + 1;
    d.mask = 0;  // the two copies pass through each other and fall alike
    d.layer = kSparse;
    sparse.push_back(world.addBody(d));
    d.layer = kCrowded;
    crowded.push_back(world.addBody(d));
  }
  for (int i = 0; i < 100; ++i) {  // the crowd, far below every ray
    BodyDesc d;
    d.layer = kCrowded;
    d.shapes = {ShapeDesc::box({0.4f, 0.4f, 0.4f})};
    d.pose.position = {static_cast<float>(i), -500, 0};
    world.addBody(d);
  }

  auto compare = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int r = 0; r < 300; ++r) {
      const Vec3 origin{random(-120, 120), random(-1, 1), random(-120, 120)};
      // Along the axes, along the cells' diagonals and every way between; now and then far.
      const float angle = r % 4 == 0 ? 45.0f * static_cast<float>(r / 4 % 8) : random(0, 360);
      const Vec3 dir{std::sin(angle * kDeg2Rad), random(-0.02f, 0.02f), std::cos(angle * kDeg2Rad)};
      const float reach = r % 7 == 0 ? 20000.0f : random(5, 150);
      auto a = world.raycast(origin, dir, reach, layerBit(kSparse));
      auto b = world.raycast(origin, dir, reach, layerBit(kCrowded));
      ASSERT_EQ(a.has_value(), b.has_value()) << "ray " << r;
      if (!a) continue;
      EXPECT_EQ(a->user, b->user) << "ray " << r;
      EXPECT_NEAR(a->distance, b->distance, 1e-3f) << "ray " << r;
    }
  };
  compare("placed");
  for (int s = 0; s < 25; ++s)
    world.step(kStep);  // they fall
  compare("moved by a step");
  for (std::size_t i = 0; i < sparse.size(); i += 3) {
    Pose p{{random(-100, 100), 0, random(-100, 100)}, Quat::euler(0, random(0, 360), 0)};
    world.setPose(sparse[i], p);
    world.setPose(crowded[i], p);
  }
  compare("placed by hand");
}

// A body above a mesh is not looked at against it while no triangle is near; a mesh moved onto
// it must still be met.
TEST_F(PhysicsWorldTest, BodyHoveringOverAMeshMeetsItWhenTheMeshComesUp) {
  addGround(world);  // the box rests on this, a metre above the mesh
  // Flat ground with a tall fin far off, so the mesh's bounds take the box in from the start.
  auto ground = std::make_shared<MeshData>(*test_support::flatGroundMesh(10, 4));
  const auto fin = static_cast<uint32_t>(ground->positions.size());
  ground->positions.insert(ground->positions.end(), {{8, 0, -1}, {8, 4, 0}, {8, 0, 1}});
  ground->indices.insert(ground->indices.end(), {fin, fin + 1, fin + 2});
  BodyDesc meshDesc;
  meshDesc.shapes = {ShapeDesc::triangleMesh(ground)};
  meshDesc.pose.position = {0, -1, 0};
  BodyId mesh = world.addBody(meshDesc);
  BodyId box = addBox(world, {0.3f, 0.5f, 0.2f}, {0.5f, 0.5f, 0.5f}, 1);
  for (int i = 0; i < 20; ++i) {
    world.step(kStep);
    EXPECT_TRUE(pairEvents(world, mesh, box).empty()) << "step " << i;
  }
  ASSERT_FALSE(world.isSleeping(box));
  Pose up = world.pose(mesh);
  up.position.y = 0.25f;  // through the box's lower half
  world.setPose(mesh, up);
  bool met = false;
  for (int i = 0; i < 3 && !met; ++i) {
    world.step(kStep);
    for (PhysicsEventType t : pairEvents(world, mesh, box))
      met = met || t == PhysicsEventType::ContactBegin;
  }
  EXPECT_TRUE(met);
}

// A body of several parts over a mesh is looked at part by part: parts clear of the mesh are
// passed over, so a bar across its path must still stop whichever part reaches it, while the
// low part keeps riding on the ground without sinking as it slides over new triangles.
TEST_F(PhysicsWorldTest, PartOfACompoundBodyThatReachesAMeshIsStoppedByIt) {
  constexpr float kBarZ = 5;
  struct Case {
    const char* name;
    float barLow;  // bottom of a 0.3 m bar across the path, above the ground
    bool stopped;
  };
  const Case cases[] = {
      {"bar at the frame's height", 0.1f, true},
      {"bar at the cab's height", 1.0f, true},
      {"bar above the body", 1.8f, false},
  };
  // Bullet hands the pair over with the body or the mesh first, as they were added.
  for (bool meshFirst : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (meshFirst ? ", mesh added first" : ", body added first"));
      PhysicsWorld w(log);
      auto mesh = std::make_shared<MeshData>(*test_support::flatGroundMesh(20, 16));
      const auto bar = static_cast<uint32_t>(mesh->positions.size());
      const float top = c.barLow + 0.3f;
      mesh->positions.insert(
          mesh->positions.end(),
          {{-3, c.barLow, kBarZ}, {3, c.barLow, kBarZ}, {3, top, kBarZ}, {-3, top, kBarZ}});
      mesh->indices.insert(mesh->indices.end(), {bar, bar + 1, bar + 2, bar, bar + 2, bar + 3});
      BodyDesc meshDesc;
      meshDesc.shapes = {ShapeDesc::triangleMesh(mesh)};
      // A long low frame with a cab on its front half, both ending 2 m ahead of the pose.
      BodyDesc d;
      d.mass = 100;
      d.friction = 0.2f;
      d.shapes = {ShapeDesc::box({0.5f, 0.25f, 2}, {0, 0.25f, 0}),
                  ShapeDesc::box({0.5f, 0.5f, 0.5f}, {0, 1, 1.5f})};
      d.pose.position = {0, 0.01f, -6};
      BodyId ground, body;
      if (meshFirst) ground = w.addBody(meshDesc);
      body = w.addBody(d);
      if (!meshFirst) ground = w.addBody(meshDesc);
      w.setLinearVelocity(body, {0, 0, 8});
      bool touched = false;
      float lowest = 1;
      for (int i = 0; i < 150; ++i) {
        w.step(kStep);
        for (PhysicsEventType t : pairEvents(w, ground, body))
          touched = touched || t == PhysicsEventType::ContactBegin;
        lowest = std::min(lowest, w.pose(body).position.y);
      }
      const float front = w.pose(body).position.z + 2;
      EXPECT_TRUE(touched);
      EXPECT_GT(lowest, -0.02f);
      if (c.stopped)
        EXPECT_LT(front, kBarZ + 0.05f);
      else
        EXPECT_GT(front, kBarZ + 0.5f);
    }
  }
}

TEST_F(PhysicsWorldTest, FastBodyDoesNotTunnelThroughThinMeshGround) {
  struct Case {
    const char* name;
    ShapeDesc shape;
    bool ccd;
    bool staysAbove;
  };
  // At 60 m/s a body covers 1.2 m per step but is only 0.2 m across. From y = 3 the centre is at
  // about 1.8, 0.6 and then -0.6, so without ccd no step finds it touching the ground.
  const Case cases[] = {
      {"sphere with ccd", ShapeDesc::sphere(0.1f), true, true},
      {"box with ccd", ShapeDesc::box({0.1f, 0.1f, 0.1f}), true, true},
      // Without it the same fall goes through, which is what makes this test mean something.
      {"sphere without ccd", ShapeDesc::sphere(0.1f), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w(log);
    BodyDesc groundDesc;
    groundDesc.shapes = {ShapeDesc::triangleMesh(test_support::flatGroundMesh(20, 4))};
    BodyId ground = w.addBody(groundDesc);
    BodyDesc d;
    d.mass = 1;
    d.ccd = c.ccd;
    d.shapes = {c.shape};
    d.pose.position = {0.3f, 3, 0.7f};
    BodyId body = w.addBody(d);
    w.setLinearVelocity(body, {0, -60, 0});
    bool touched = false;
    for (int i = 0; i < 50; ++i) {
      w.step(kStep);
      for (PhysicsEventType t : pairEvents(w, ground, body))
        touched = touched || t == PhysicsEventType::ContactBegin;
    }
    // Both results are compared with staysAbove: the case without ccd must end below the ground
    // and must also have reported no contact on the way.
    EXPECT_EQ(w.pose(body).position.y > 0, c.staysAbove);
    EXPECT_EQ(touched, c.staysAbove);
  }
}

TEST_F(PhysicsWorldTest, KinematicSwitchFreezesBodyUntilReleased) {
  BodyId box = addBox(world, {0, 20, 0}, {0.5f, 0.5f, 0.5f}, 10);
  for (int i = 0; i < 20; ++i)
    world.step(kStep);
  // Makes sure there is real speed to lose: 20 steps are 0.4 s of falling, about 3.9 m/s.
  ASSERT_LT(world.linearVelocity(box).y, -3);

  world.setKinematic(box, true);
  Pose frozen = world.pose(box);
  for (int i = 0; i < 30; ++i)
    world.step(kStep);
  EXPECT_TRUE(world.isKinematic(box));
  // Compared exactly, since a kinematic body is not integrated and must not drift at all.
  EXPECT_EQ(world.pose(box).position, frozen.position);
  EXPECT_EQ(world.linearVelocity(box), Vec3{});

  world.setPose(box, {{5, 10, 0}, {}});  // a teleport gives no velocity
  world.step(kStep);
  EXPECT_EQ(world.pose(box).position, (Vec3{5, 10, 0}));
  EXPECT_EQ(world.linearVelocity(box), Vec3{});
  world.moveKinematic(box, {{6, 10, 0}, {}});  // a move does: 1 m in one step
  world.step(kStep);
  EXPECT_EQ(world.pose(box).position, (Vec3{6, 10, 0}));
  // The velocity comes from the distance moved over the step: 1 m / 0.02 s = 50 m/s.
  EXPECT_NEAR(world.linearVelocity(box).x, 1 / kStep, 0.01f);

  world.setKinematic(box, false);
  for (int i = 0; i < 10; ++i)
    world.step(kStep);
  EXPECT_TRUE(world.isDynamic(box));
  // The mass given at creation survives the time spent kinematic and applies again after release.
  EXPECT_FLOAT_EQ(world.mass(box), 10);
  EXPECT_LT(world.pose(box).position.y, 10);
}

TEST_F(PhysicsWorldTest, SleepingBodiesStayPutUntilWoken) {
  addGround(world);
  BodyId box = addBox(world, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 10);
  BodyId lifted = addBox(world, {5, 3, 0}, {0.5f, 0.5f, 0.5f}, 10);
  world.sleep(lifted);  // asleep in the air: it must not fall
  // Four seconds, enough for the resting box to fall asleep without a call to sleep().
  for (int i = 0; i < 200; ++i)
    world.step(kStep);
  EXPECT_TRUE(world.isSleeping(box));  // came to rest by itself
  EXPECT_TRUE(world.isSleeping(lifted));
  EXPECT_EQ(world.pose(lifted).position, (Vec3{5, 3, 0}));

  // The impulse wakes the box by itself, whereas the lifted one needs wake(). 50 / 10 kg gives 5
  // m/s, so one step lifts the box by just under 0.1 m, past the 0.55 checked below.
  world.applyImpulse(box, {0, 50, 0});
  world.wake(lifted);
  world.step(kStep);
  EXPECT_FALSE(world.isSleeping(box));
  EXPECT_GT(world.pose(box).position.y, 0.55f);
  EXPECT_LT(world.pose(lifted).position.y, 3);
}

TEST_F(PhysicsWorldTest, ShapesSitAtTheirOffsetsAroundThePose) {
  // Turned 90 degrees right, a collider 2 m ahead of the body ends up 2 m to its right.
  BodyDesc d;
  d.shapes = {ShapeDesc::box({0.5f, 0.5f, 0.5f}, {0, 0, 2})};
  d.pose = {{1, 0, 0}, Quat::angleAxis(90, Vec3::up())};
  BodyId turned = world.addBody(d);
  // Height of the topmost surface at (x, z), or -1 when the ray finds nothing. The real tops here
  // are at 0.5 and 1, so -1 cannot be mistaken for one.
  auto topAt = [&](float x, float z) {
    auto hit = world.raycast({x, 10, z}, {0, -1, 0}, 20);
    return hit ? hit->point.y : -1.0f;
  };
  EXPECT_NEAR(topAt(3, 0), 0.5f, 1e-3f);
  // This is where the collider would be if the offset ignored the body's rotation.
  EXPECT_EQ(topAt(1, 2), -1.0f);
  EXPECT_NEAR(world.pose(turned).position.x, 1, 1e-5f);
  world.setScale(turned, {2, 2, 2});  // the offset scales too: now 4 m out, 1 m tall
  EXPECT_NEAR(topAt(5, 0), 1, 1e-3f);

  // Dynamic bodies report the pose they were given whatever their centre of mass.
  struct Case {
    const char* name;
    std::vector<ShapeDesc> shapes;
    std::optional<Vec3> com;
  };
  const Case cases[] = {
      {"offset shape", {ShapeDesc::sphere(0.5f, {0, 1, 0})}, {}},
      {"two shapes", {ShapeDesc::box({1, 0.5f, 2}), ShapeDesc::box({1, 1, 0.5f}, {0, 1, 2})}, {}},
      {"explicit centre", {ShapeDesc::box({1, 0.5f, 2})}, Vec3{0, -0.8f, 0.3f}},
  };
  // Each case has a centre of mass away from the pose origin, the explicit one by about 0.85 m. If
  // that centre were reported as the position, the 0.0001 m tolerance would catch it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld still(log, PhysicsSettings{.gravity = {0, 0, 0}});
    BodyDesc body;
    body.mass = 5;
    body.shapes = c.shapes;
    body.centerOfMass = c.com;
    Pose want{{3, 4, 5}, Quat::euler(10, 70, -20)};
    body.pose = want;
    BodyId id = still.addBody(body);
    still.step(kStep);
    Pose got = still.pose(id);
    EXPECT_NEAR(distance(got.position, want.position), 0, 1e-4f);
    EXPECT_LT(angleBetween(got.rotation, want.rotation), 0.01f);
  }
}

TEST_F(PhysicsWorldTest, BadInputIsLoggedAndLeftOut) {
  auto mesh = std::make_shared<MeshData>();
  mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // Three vertices allow indices 0 to 2, so 7 points outside the mesh.
  mesh->indices = {0, 1, 7};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    BodyDesc desc;
    bool created;
    const char* logged;
  };
  std::vector<Case> cases;
  cases.push_back({"layer out of range", {}, false, "layer 32 out of range"});
  // Layers are selected by a 32-bit mask, so 0 to 31 are the usable values and 32 is the first one
  // outside.
  cases.back().desc.layer = 32;
  cases.push_back({"non-finite pose", {}, false, "non-finite pose"});
  cases.back().desc.pose.position.x = nan;
  cases.push_back({"mesh index out of range", {}, true, "index 7 out of range (3 vertices)"});
  cases.back().desc.shapes = {ShapeDesc::triangleMesh(mesh)};
  cases.push_back({"mesh on a dynamic body", {}, true, "mesh collider on a dynamic body"});
  cases.back().desc.mass = 1;
  cases.back().desc.shapes = {ShapeDesc::triangleMesh(test_support::flatGroundMesh(1, 1))};
  cases.push_back({"zero sphere", {}, true, "unusable size"});
  cases.back().desc.shapes = {ShapeDesc::sphere(0)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w(log);
    BodyId id = w.addBody(c.desc);
    // Two levels of refusal: a bad layer or pose yields no body and a false id, while a bad shape
    // is dropped and the body is still created without it.
    EXPECT_EQ(static_cast<bool>(id), c.created);
    EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    // A collider that was left out is not there to hit.
    EXPECT_FALSE(w.raycast({0.2f, 5, 0.2f}, {0, -1, 0}, 10).has_value());
  }

  BodyId box = addBox(world, {0, 0, 0}, {1, 1, 1}, 1);
  world.setPose(box, {{nan, 0, 0}, {}});
  world.setLinearVelocity(box, {0, nan, 0});
  // Neither step may advance the world. The box is dynamic under gravity, so any time passing
  // would show in the exact zero checks below.
  world.step(-1);
  world.step(nan);
  EXPECT_TRUE(log.contains("non-finite or degenerate pose ignored"));
  EXPECT_TRUE(log.contains("non-finite velocity"));
  EXPECT_TRUE(log.contains("step of -1"));
  EXPECT_EQ(world.pose(box).position, Vec3{});
  EXPECT_EQ(world.linearVelocity(box), Vec3{});
}

}  // namespace
