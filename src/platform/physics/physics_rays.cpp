/*
 * Finds the nearest body along a ray. NearestAlongRay takes broadphase proxies one at a time,
 * drops those that the filter or their bounds rule out, and tests the rest exactly; each hit
 * shortens the ray for the proxies that follow. RayGrid files proxies under square cells of the
 * x-z plane and shows such a ray the bodies in the cells beneath its path. The grid must be built
 * before it is walked, and built again once bodies or layers change, because it keeps plain proxy
 * pointers filed by their bounds at build time.
 */
#include "detail/physics_rays.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_detail {

namespace {

constexpr btScalar kCell = 16;  // m: a few car lengths
// Bounds are binned this much larger, so a ray through a cell's very corner, which rounding may
// walk past on the next cell over, still meets the bodies there.
constexpr btScalar kBinMargin = 0.05f;
constexpr int kBigCells = 4;            // a body over more cells than this a side goes everywhere
constexpr long kMostCellsWalked = 512;  // longer paths are shown every body instead

// Rounds down rather than toward zero, so -1 m falls in cell -1 and not in cell 0 with +1 m. The
// clamp keeps far-off coordinates within what an int can hold.
int cellOf(btScalar v) {
  return static_cast<int>(std::floor(std::clamp(v / kCell, btScalar(-1e9), btScalar(1e9))));
}

// Both halves go through uint32_t so that a negative z is not sign-extended over the bits of x.
uint64_t key(int x, int z) {
  return (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(z);
}

// The mask must be a power of two minus one, as build makes it.
std::size_t hashOf(uint64_t cell, std::size_t mask) {
  return static_cast<std::size_t>((cell * 0x9e3779b97f4a7c15ull) >> 32) & mask;
}

}  // namespace

RaySlabs::RaySlabs(const btVector3& from, const btVector3& to) : from_(from) {
  const btVector3 d = to - from;
  // An axis with almost no movement gets a huge inverse: a start between the two planes then
  // yields a vast negative and a vast positive fraction, which limit nothing, while a start
  // outside yields two of the same sign, which fail the test.
  for (int i = 0; i < 3; ++i)
    inverse_[i] = btFabs(d[i]) > btScalar(1e-12) ? 1 / d[i] : btScalar(1e30);
}

// Works in fractions of the ray. From x = 0 to x = 10, a box from 4 to 6 is entered at 0.4 and
// left at 0.6; with a reach of 0.3 it is rejected, since a nearer hit is already known.
bool RaySlabs::crosses(const btVector3& lo, const btVector3& hi, btScalar reach) const {
  btScalar enter = 0, leave = reach;
  for (int i = 0; i < 3; ++i) {
    btScalar a = (lo[i] - from_[i]) * inverse_[i], b = (hi[i] - from_[i]) * inverse_[i];
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a);
    leave = std::min(leave, b);
  }
  return enter <= leave;
}

NearestAlongRay::NearestAlongRay(const btVector3& from, const btVector3& to, uint32_t layers,
                                 bool hitTriggers, const btCollisionObject* ignore)
    : nearest(from, to),
      slabs_(from, to),
      from_(btQuaternion::getIdentity(), from),
      to_(btQuaternion::getIdentity(), to),
      layers_(layers),
      hitTriggers_(hitTriggers),
      ignore_(ignore) {
  // What Bullet's own ray test hands its broadphase walk.
  const btVector3 dir = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    m_signs[i] = m_rayDirectionInverse[i] < 0;
  }
  // With a unit dir this is the ray's length in world units, not a 0 to 1 fraction as in the slab
  // test.
  m_lambda_max = dir.dot(to - from);
}

// Returns true whatever happens, so a broadphase walk carries on to the end. The grid may show the
// same body several times; a repeat changes nothing for boxes, which must be strictly nearer to
// replace the hit.
bool NearestAlongRay::process(const btBroadphaseProxy* proxy) {
  if (!rayMayHit(*proxy, layers_, hitTriggers_, ignore_) ||
      !slabs_.crosses(proxy->m_aabbMin, proxy->m_aabbMax, nearest.m_closestHitFraction))
    return true;
  auto* body = static_cast<btCollisionObject*>(proxy->m_clientObject);
  if (!againstBoxes(*body))
    btCollisionWorld::rayTestSingle(from_, to_, body, body->getCollisionShape(),
                                    body->getWorldTransform(), nearest);
  return true;
}

// The result says whether the body was dealt with here, not whether it was hit; false sends
// process to Bullet's general test.
bool NearestAlongRay::againstBoxes(const btCollisionObject& body) {
  const btVector3& from = from_.getOrigin();
  const btVector3& to = to_.getOrigin();
  auto box = [&](const btBoxShape& shape, const btTransform& t) {
    // Rotating and shifting the ray keeps its fractions, so those found in the box's frame compare
    // directly with the closest world hit.
    const btVector3 a = t.invXform(from), d = t.invXform(to) - a;
    const btVector3 half = shape.getHalfExtentsWithMargin();
    btScalar enter = 0, leave = nearest.m_closestHitFraction;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      // Parallel to this pair of faces: a miss if the start is outside them, otherwise no limit,
      // and no division by zero.
      if (btFabs(d[i]) < btScalar(1e-12)) {
        if (btFabs(a[i]) > half[i]) return;
        continue;
      }
      btScalar near = (-half[i] - a[i]) / d[i], far = (half[i] - a[i]) / d[i];
      if (near > far) std::swap(near, far);
      // The last face plane crossed on the way in is the one hit, so its axis gives the normal.
      if (near > enter) enter = near, axis = i;
      leave = std::min(leave, far);
      if (enter > leave) return;
    }
    // A ray that starts inside the box enters it through no face: it does not hit it.
    if (axis < 0 || enter >= nearest.m_closestHitFraction) return;
    btVector3 normal(0, 0, 0);
    normal[axis] = d[axis] > 0 ? -1 : 1;
    nearest.m_closestHitFraction = enter;
    nearest.m_collisionObject = &body;
    nearest.m_hitNormalWorld = t.getBasis() * normal;
    nearest.m_hitPointWorld = from.lerp(to, enter);
  };
  const btCollisionShape* shape = body.getCollisionShape();
  const btTransform& at = body.getWorldTransform();
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    box(*static_cast<const btBoxShape*>(shape), at);
    return true;
  }
  if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  // All children are checked before any is tested, so a mixed compound goes whole to Bullet's
  // test.
  for (int i = 0; i < compound->getNumChildShapes(); ++i)
    if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  for (int i = 0; i < compound->getNumChildShapes(); ++i)
    box(*static_cast<const btBoxShape*>(compound->getChildShape(i)),
        at * compound->getChildTransform(i));
  return true;
}

void RayGrid::build(uint32_t layers, uint64_t moves,
                    const std::vector<const btBroadphaseProxy*>& bodies) {
  built_ = true;
  layers_ = layers;
  moves_ = moves;
  entries_.clear();
  big_.clear();
  for (const btBroadphaseProxy* p : bodies) {
    const int x0 = cellOf(p->m_aabbMin.x() - kBinMargin),
              x1 = cellOf(p->m_aabbMax.x() + kBinMargin);
    const int z0 = cellOf(p->m_aabbMin.z() - kBinMargin),
              z1 = cellOf(p->m_aabbMax.z() + kBinMargin);
    // A difference of 4 means five cells, so a body that is filed by cell takes at most 4 x 4
    // entries.
    if (x1 - x0 >= kBigCells || z1 - z0 >= kBigCells) {
      big_.push_back(p);
      continue;
    }
    for (int x = x0; x <= x1; ++x)
      for (int z = z0; z <= z1; ++z)
        entries_.push_back({key(x, z), p});
  }
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.cell < b.cell; });
  // At most half the slots get filled (20 entries give 64 slots), so probing in build and find
  // always reaches a free one.
  std::size_t size = 16;
  while (size < 2 * entries_.size())
    size *= 2;
  slots_.assign(size, Slot{});
  for (std::size_t i = 0; i < entries_.size();) {
    std::size_t j = i;
    while (j < entries_.size() && entries_[j].cell == entries_[i].cell)
      ++j;
    std::size_t h = hashOf(entries_[i].cell, size - 1);
    // An end of 0 marks a free slot; a filled one ends at 1 or more.
    while (slots_[h].end != 0)
      h = (h + 1) & (size - 1);
    slots_[h] = {entries_[i].cell, static_cast<uint32_t>(i), static_cast<uint32_t>(j)};
    i = j;
  }
}

const RayGrid::Slot* RayGrid::find(uint64_t cell) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t h = hashOf(cell, mask);; h = (h + 1) & mask) {
    const Slot& s = slots_[h];
    if (s.end == 0) return nullptr;
    if (s.cell == cell) return &s;
  }
}

bool RayGrid::walk(const btVector3& from, const btVector3& to, NearestAlongRay& ray) const {
  int x = cellOf(from.x()), z = cellOf(from.z());
  const int endX = cellOf(to.x()), endZ = cellOf(to.z());
  const long cells = std::labs(long{endX} - x) + std::labs(long{endZ} - z) + 1;
  // Gives up before any body is shown, leaving the caller to try them all.
  if (cells > kMostCellsWalked) return false;
  for (const btBroadphaseProxy* p : big_)
    ray.process(p);
  // The cells the path crosses on the ground plane, in order, each entered at a fraction of the
  // ray's length that only grows.
  const btScalar inf = std::numeric_limits<btScalar>::infinity();
  const btScalar dx = to.x() - from.x(), dz = to.z() - from.z();
  const int stepX = dx > 0 ? 1 : -1, stepZ = dz > 0 ? 1 : -1;
  // Fraction at which the path meets its next x border. From x = 10 to x = 50 that is (16 - 10) /
  // 40 = 0.15, then 0.4 more for each further cell.
  btScalar nextX = dx != 0 ? ((x + (dx > 0 ? 1 : 0)) * kCell - from.x()) / dx : inf;
  btScalar nextZ = dz != 0 ? ((z + (dz > 0 ? 1 : 0)) * kCell - from.z()) / dz : inf;
  const btScalar acrossX = dx != 0 ? kCell / btFabs(dx) : inf;
  const btScalar acrossZ = dz != 0 ? kCell / btFabs(dz) : inf;
  for (long n = 0; n < cells; ++n) {
    if (const Slot* s = find(key(x, z)))
      for (uint32_t i = s->begin; i < s->end; ++i)
        ray.process(entries_[i].proxy);
    // A body the ray meets before leaving this cell is binned in this cell or an earlier one.
    if (ray.nearest.m_closestHitFraction <= std::min(nextX, nextZ)) break;
    if (nextX < nextZ) {
      x += stepX;
      nextX += acrossX;
    } else {
      z += stepZ;
      nextZ += acrossZ;
    }
  }
  return true;
}

}  // namespace engine::physics_detail
