/*
 * Turns the shape descriptions of a body into Bullet shapes placed around its centre of mass. Each
 * description is checked and made into a shape, or left out with a logged error; then the centre
 * of mass is settled and the root chosen, either the lone shape or a compound of them all. The
 * ShapeSet keeps the shapes and the mesh data that Bullet merely points to, so it must outlive the
 * rigid body using its root.
 */
#include <memory>
#include <string>
#include <vector>

#include "detail/physics_shapes.h"
#include "platform/core/log.h"

namespace engine {

namespace physics_detail {

namespace {

// Leaves w out because a unit quaternion with no x, y or z has w at 1 or -1, and both mean no
// turn.
bool isIdentity(Quat q) {
  return std::abs(q.x) < 1e-6f && std::abs(q.y) < 1e-6f && std::abs(q.z) < 1e-6f;
}

// Used as a weight when the centre of mass is averaged, before the body's scale is applied.
float volume(const ShapeDesc& s) {
  switch (s.kind) {
    case ShapeKind::Box:
      return 8 * std::abs(s.halfExtents.x * s.halfExtents.y * s.halfExtents.z);
    case ShapeKind::Sphere:
      return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
    case ShapeKind::Capsule: {
      // The height includes both round caps: radius 0.5 and height 2 leave a cylinder of 1.
      float cylinder = std::max(0.0f, s.height - 2 * s.radius);
      return kPi * s.radius * s.radius * (cylinder + 4.0f / 3.0f * s.radius);
    }
    case ShapeKind::Mesh:
      // A mesh has no weight, so it does not pull the centre of mass toward itself.
      return 0;
  }
  return 0;
}

std::unique_ptr<btCollisionShape> makeMesh(const ShapeDesc& desc, ShapeSet& set, Log& log) {
  if (!desc.mesh) {
    log.error("physics: mesh collider without mesh data left out");
    return nullptr;
  }
  const MeshData& mesh = *desc.mesh;
  if (mesh.indices.size() % 3 != 0)
    log.error("physics: mesh collider has " + std::to_string(mesh.indices.size()) +
              " indices, not whole triangles; the last ones are ignored");
  std::size_t triangles = mesh.indices.size() / 3;
  // Bullet takes the vertex count as an int, hence the upper limit.
  if (triangles == 0 || mesh.positions.size() > 0x7fffffffu) {
    log.error("physics: mesh collider without usable triangles left out");
    return nullptr;
  }
  // Bullet looks vertices up by these indices without checking them, so one bad index rejects the
  // whole mesh.
  for (std::size_t i = 0; i < triangles * 3; ++i) {
    if (mesh.indices[i] >= mesh.positions.size()) {
      log.error("physics: mesh collider index " + std::to_string(mesh.indices[i]) +
                " out of range (" + std::to_string(mesh.positions.size()) +
                " vertices); collider left out");
      return nullptr;
    }
  }
  for (Vec3 p : mesh.positions) {
    if (!finite(p)) {
      log.error("physics: mesh collider with a non-finite vertex left out");
      return nullptr;
    }
  }
  auto store = std::make_unique<ShapeSet::MeshStore>();
  static_assert(sizeof(Vec3) == 3 * sizeof(float));
  // Bullet keeps only pointers to the arrays, so they are copied into the store. Neither vector
  // may be resized afterwards, as that could move the data from under the shape.
  store->positions = mesh.positions;
  store->indices.assign(mesh.indices.begin(), mesh.indices.begin() + triangles * 3);
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(triangles);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(store->indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(store->positions.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(store->positions.data());
  part.m_vertexStride = sizeof(Vec3);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  store->array.addIndexedMesh(part, PHY_INTEGER);
  // The tree is built from the triangles right here, so the array must be filled first. Moving the
  // store's pointer into the set below leaves the store itself in place.
  auto shape = std::make_unique<btBvhTriangleMeshShape>(&store->array, true);
  set.meshes.push_back(std::move(store));
  // Later read by setKinematic and setMass, which refuse to make such a body dynamic.
  set.hasMesh = true;
  return shape;
}

// Bad sizes break out of the switch to the shared error at the end; makeMesh logs its own.
std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& desc, ShapeSet& set, Log& log) {
  switch (desc.kind) {
    case ShapeKind::Box:
      if (!finite(desc.halfExtents)) break;
      return std::make_unique<btBoxShape>(toBt(absMin(desc.halfExtents, kMinExtent)));
    case ShapeKind::Sphere:
      if (!std::isfinite(desc.radius) || desc.radius <= 0) break;
      return std::make_unique<btSphereShape>(desc.radius);
    case ShapeKind::Capsule: {
      if (!std::isfinite(desc.radius) || desc.radius <= 0 || !std::isfinite(desc.height)) break;
      // Bullet's capsule takes only the length between the caps: radius 0.4 and height 1.8 give
      // 1.0. A height under two radii gives 0, which leaves a ball.
      float cylinder = std::max(0.0f, desc.height - 2 * desc.radius);
      return std::make_unique<btCapsuleShape>(desc.radius, cylinder);
    }
    case ShapeKind::Mesh:
      return makeMesh(desc, set, log);
  }
  log.error("physics: collider with an unusable size left out");
  return nullptr;
}

}  // namespace

// Builds the shapes of a body around its centre of mass. A single shape sitting on the centre
// is used as it is: Bullet only sweeps convex roots for continuous collision.
Vec3 buildShapes(const BodyDesc& desc, bool dynamic, ShapeSet& set, Log& log) {
  // Both lists grow together, so the same index means the same shape. A shape that was left out
  // counts neither toward the centre of mass nor toward the choice of root.
  std::vector<const ShapeDesc*> usable;
  std::vector<std::unique_ptr<btCollisionShape>> made;
  for (const ShapeDesc& s : desc.shapes) {
    if (!finite(s.offset) || !finite(s.rotation)) {
      log.error("physics: collider with a non-finite placement left out");
      continue;
    }
    if (s.kind == ShapeKind::Mesh && dynamic) {
      log.error("physics: mesh collider on a dynamic body left out (static or kinematic only)");
      continue;
    }
    if (auto shape = makeShape(s, set, log)) {
      usable.push_back(&s);
      made.push_back(std::move(shape));
    }
  }

  Vec3 com;
  if (desc.centerOfMass && finite(*desc.centerOfMass)) {
    com = *desc.centerOfMass;
  } else if (usable.size() == 1) {
    com = usable[0]->offset;
  } else {
    float total = 0;
    for (const ShapeDesc* s : usable) {
      // Volumes 1 at x = 0 and 3 at x = 4 put the centre at 12 / 4 = 3.
      float v = volume(*s);
      com += s->offset * v;
      total += v;
    }
    com = total > 0 ? com / total : Vec3{};
  }

  // A turned or off-centre shape needs the compound to hold its placement. With no usable shape
  // the compound is empty, so the root is never null.
  if (usable.size() == 1 && usable[0]->offset == com && isIdentity(usable[0]->rotation)) {
    set.root = made[0].get();
  } else {
    set.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(usable.size()));
    for (std::size_t i = 0; i < usable.size(); ++i) {
      // The body's origin is the centre of mass, so offsets are made relative to it; bodyTransform
      // and objectPose convert using the value returned here.
      btTransform local(toBt(usable[i]->rotation.normalized()), toBt(usable[i]->offset - com));
      set.compound->addChildShape(local, made[i].get());
    }
    set.root = set.compound.get();
  }
  set.children = std::move(made);
  return com;
}

}  // namespace physics_detail

ShapeDesc ShapeDesc::box(Vec3 halfExtents, Vec3 offset, Quat rotation) {
  ShapeDesc s;
  s.kind = ShapeKind::Box;
  s.halfExtents = halfExtents;
  s.offset = offset;
  s.rotation = rotation;
  return s;
}

ShapeDesc ShapeDesc::sphere(float radius, Vec3 offset) {
  ShapeDesc s;
  s.kind = ShapeKind::Sphere;
  s.radius = radius;
  s.offset = offset;
  return s;
}

// The height is the full one, caps included.
ShapeDesc ShapeDesc::capsule(float radius, float height, Vec3 offset, Quat rotation) {
  ShapeDesc s;
  s.kind = ShapeKind::Capsule;
  s.radius = radius;
  s.height = height;
  s.offset = offset;
  s.rotation = rotation;
  return s;
}

// The mesh is not checked until a body is built from it.
ShapeDesc ShapeDesc::triangleMesh(MeshPtr mesh, Vec3 offset, Quat rotation) {
  ShapeDesc s;
  s.kind = ShapeKind::Mesh;
  s.mesh = std::move(mesh);
  s.offset = offset;
  s.rotation = rotation;
  return s;
}

}  // namespace engine
