/*
 * Builds small meshes in code, merges them through StaticBatch::Builder, and checks the resulting
 * groups, triangle counts, skip counts and log text. The batch tests share one path: add meshes
 * with a transform and a material, build with a Log whose echo is off, then read the batch. Groups
 * are expected per material and, when the builder is given a cell size, per cell as well. The last
 * two tests call meshProblem and appendMesh directly; meshProblem also serves the batch tests as
 * the check that a merged mesh is well formed.
 */
#include "platform/render/static_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/log.h"
#include "platform/core/mesh_tools.h"
#include "platform/core/primitives.h"

namespace engine {
namespace {

// Two calls with the same rgb must give materials that batch together: the cell test calls this
// once per box and still expects the boxes of one cell in one group.
Material colour(unsigned rgb) {
  Material m;
  m.color = Color::hex(rgb);
  return m;
}

bool near(Vec3 a, Vec3 b) {
  // The tolerance is absolute and suits the small coordinates and unit normals compared here. Near
  // x = 1000 neighbouring floats are already about 6e-5 apart.
  return distance(a, b) < 1e-4f;
}

TEST(StaticBatch, MergesOneGroupPerMaterialWithWorldSpaceVertices) {
  Log log;
  log.setEcho(false);
  const Material mats[3] = {colour(0xff0000), colour(0x00ff00), colour(0x0000ff)};
  StaticBatch::Builder builder;
  MeshPtr box = makeBox();
  for (int i = 0; i < 1000; ++i)
    builder.add(box, Mat4::translation({2.0f * i, 0, 0}), mats[i % 3]);
  auto batch = builder.build(log);
  ASSERT_EQ(batch->groups().size(), 3u);
  // 1000 boxes of 12 triangles each.
  EXPECT_EQ(batch->triangleCount(), 12000u);
  EXPECT_EQ(batch->skipped(), 0u);
  for (int g = 0; g < 3; ++g) {
    const StaticBatch::Group& group = batch->groups()[g];
    // Groups are expected in the order in which their materials were first added.
    EXPECT_EQ(group.material, mats[g]);
    // 1000 = 3 * 333 + 1, and the odd box out, i = 999, has 999 % 3 == 0, so material 0 gets it.
    size_t boxes = g == 0 ? 334 : 333;
    EXPECT_EQ(group.mesh->positions.size(), boxes * 24);
    EXPECT_EQ(group.mesh->normals.size(), group.mesh->positions.size());
    EXPECT_EQ(meshProblem(*group.mesh), "");
  }
  // Box 3 (material 0, its second) sits at x = 6: its corner (6.5, 0.5, 0.5) is in group 0.
  const auto& p = batch->groups()[0].mesh->positions;
  EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](Vec3 v) { return near(v, {6.5f, 0.5f, 0.5f}); }));
}

TEST(StaticBatch, CellsSplitFarApartGeometryOfOneMaterial) {
  Log log;
  log.setEcho(false);
  StaticBatch::Builder builder(50);
  MeshPtr box = makeBox();
  for (float x : {0.0f, 10.0f, 100.0f, -30.0f})
    builder.add(box, Mat4::translation({x, 0, 0}), colour(0x808080));
  auto batch = builder.build(log);
  // Cells [0, 50) holds two boxes, [100, 150) one, [-50, 0) one.
  ASSERT_EQ(batch->groups().size(), 3u);
  // Four boxes of 12 triangles: splitting into cells neither drops nor repeats any.
  EXPECT_EQ(batch->triangleCount(), 48u);
}

TEST(StaticBatch, AMeshLargerThanACellIsSplitByTriangleKeepingItsVertices) {
  Log log;
  log.setEcho(false);
  // A road 200 m long of 10 m quads, each its own shade of grey, smooth-shaded (normals) and
  // flat-shaded (none): four 50 m cells of five quads each, placed 1000 m along.
  auto strip = std::make_shared<MeshData>();
  for (int q = 0; q < 20; ++q) {
    const float x = q * 10.0f;
    // Taken before the insert, so it is the index of this quad's first corner.
    const auto base = static_cast<uint32_t>(strip->positions.size());
    strip->positions.insert(strip->positions.end(),
                            {{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 0, 5}, {x, 0, 5}});
    strip->colors.insert(strip->colors.end(), 4, Color(q / 20.0f, q / 20.0f, q / 20.0f));
    // The corner order matters for the flat copy: the edges (0, 0, 5) and (10, 0, 5) have a cross
    // product along +Y, so the derived normal points up like the stored one.
    strip->indices.insert(strip->indices.end(),
                          {base, base + 3, base + 2, base, base + 2, base + 1});
  }
  // Copied before the normals are assigned, which is what leaves this one without any.
  auto flat = std::make_shared<MeshData>(*strip);
  strip->normals.assign(strip->positions.size(), Vec3::up());
  for (const MeshPtr& mesh : {MeshPtr(strip), MeshPtr(flat)}) {
    StaticBatch::Builder builder(50);
    builder.add(mesh, Mat4::translation({1000, 0, 0}), colour(0x808080));
    auto batch = builder.build(log);
    ASSERT_EQ(batch->groups().size(), 4u);
    EXPECT_EQ(batch->triangleCount(), 40u);
    for (const StaticBatch::Group& g : batch->groups()) {
      const MeshData& m = *g.mesh;
      EXPECT_EQ(meshProblem(m), "");
      EXPECT_EQ(m.indices.size(), 5u * 6);
      // Finds the cell from the first vertex, which works as long as that is a left corner of its
      // quad. A right corner on the border, say 1050 in the cell [1000, 1050], would name the next
      // cell.
      const float lo = std::floor(m.positions[0].x / 50) * 50;
      // For the cell starting at 1050 this gives (1050 - 1000) / 10 = 5, so shades 5 to 9 are
      // expected.
      const int firstQuad = static_cast<int>(lo - 1000) / 10;
      std::set<int> shades;
      for (size_t v = 0; v < m.positions.size(); ++v) {
        EXPECT_GE(m.positions[v].x, lo);
        // Inclusive, since the last quad of a cell ends exactly on its border.
        EXPECT_LE(m.positions[v].x, lo + 50);
        EXPECT_TRUE(near(m.normals[v], Vec3::up()));
        // Undoes the q / 20 of the strip; rounding rather than truncating keeps a value just under
        // a whole number from losing one.
        shades.insert(static_cast<int>(std::lround(m.colors[v].r * 20)));
      }
      EXPECT_EQ(shades, (std::set<int>{firstQuad, firstQuad + 1, firstQuad + 2, firstQuad + 3,
                                       firstQuad + 4}))
          << "the five quads of the cell, each with its own shade";
    }
  }
}

TEST(StaticBatch, LeavesOutMeshesThatCannotBeDrawnAndSaysWhy) {
  Log log;
  log.setEcho(false);
  auto bad = std::make_shared<MeshData>();
  bad->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Only indices 0 to 2 exist, so 7 points past the three vertices.
  bad->indices = {0, 1, 7};
  StaticBatch::Builder builder;
  builder.add(makeBox(), Mat4::identity(), colour(0xffffff));
  builder.add(bad, Mat4::identity(), colour(0xffffff));
  // A null mesh still uses up an entry number, hence "entry 2" in the log below.
  builder.add(nullptr, Mat4::identity(), colour(0xffffff));
  auto batch = builder.build(log);
  EXPECT_EQ(batch->skipped(), 2u);
  EXPECT_EQ(batch->triangleCount(), 12u);
  EXPECT_TRUE(log.contains("entry 1 left out: index 7"));
  EXPECT_TRUE(log.contains("entry 2 left out: no mesh"));
}

TEST(MeshTools, ReportsEveryKindOfBrokenMesh) {
  auto triangle = [] {
    MeshData m;
    m.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    m.indices = {0, 1, 2};
    return m;
  };
  struct Case {
    const char* what;
    void (*breakIt)(MeshData&);
    const char* expected;
  } cases[] = {
      {"whole", [](MeshData&) {}, ""},
      {"index past the end", [](MeshData& m) { m.indices[2] = 3; }, "index 3 at 2 is past"},
      {"cut triangle list", [](MeshData& m) { m.indices.push_back(0); }, "not a triangle list"},
      {"normals",
       [](MeshData& m) {
         m.normals = {{0, 0, 1}};
       },
       "1 normals for 3"},
      {"uvs",
       [](MeshData& m) {
         m.uvs = {{0, 0}, {1, 1}};
       },
       "2 uvs for 3"},
      {"colours", [](MeshData& m) { m.colors.resize(4); }, "4 colours for 3"},
  };
  for (const Case& c : cases) {
    MeshData m = triangle();
    c.breakIt(m);
    std::string problem = meshProblem(m);
    // An empty expectation needs its own comparison, because find("") succeeds on any text and
    // would let a false complaint pass.
    if (*c.expected == 0)
      EXPECT_EQ(problem, "") << c.what;
    else
      EXPECT_NE(problem.find(c.expected), std::string::npos) << c.what << ": " << problem;
  }
}

TEST(MeshTools, AppendDerivesFlatNormalsAndCarriesNormalsThroughScale) {
  // Clockwise seen from -Z (the viewer of a +Z-looking camera): faces the viewer.
  MeshData tri;
  // The edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1), the normal expected
  // below.
  tri.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  tri.indices = {0, 1, 2};
  MeshData out;
  appendMesh(out, tri, Mat4::identity());
  ASSERT_EQ(out.normals.size(), 3u);
  for (Vec3 n : out.normals)
    EXPECT_TRUE(near(n, {0, 0, -1}));
  EXPECT_EQ(out.colors[0], Color::white());

  // A slanted face keeps its normal perpendicular under non-uniform scale.
  MeshData slope;
  slope.positions = {{0, 0, 0}, {1, 1, 0}, {0, 0, 1}};
  slope.normals = std::vector<Vec3>(3, normalize(Vec3{-1, 1, 0}));
  slope.indices = {0, 1, 2};
  MeshData scaled;
  // The edge (1, 1, 0) becomes (4, 1, 0). Scaling the normal the same way would give (-4, 1, 0)
  // and a dot product of -15; dividing its x by 4 instead gives (-0.25, 1, 0) and 0.
  appendMesh(scaled, slope, Mat4::scaling({4, 1, 1}));
  Vec3 edge = scaled.positions[1] - scaled.positions[0];
  EXPECT_NEAR(dot(scaled.normals[0], edge), 0.0f, 1e-5f);
  // That corrected normal is longer than 1, so it must be normalized again.
  EXPECT_NEAR(length(scaled.normals[0]), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
