// What the render system hands the renderer, read from the frame it fills (null renderer).
#include "platform/render/render_system.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/standard_systems.h"
#include "game/content/sprites.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/render/static_batch.h"
#include "support/physics_ground.h"

namespace engine {
namespace {

// A cube of edge 2 with eight shared corners and 12 triangles. The tests count on the 12: fifty
// cubes must give 600 triangles in a batch.
MeshPtr cube() {
  auto m = std::make_shared<MeshData>();
  m->positions = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  m->indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                3, 6, 2, 3, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
  return m;
}

bool near(Color a, Color b, float eps = 1e-3f) {
  return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps &&
         std::fabs(a.a - b.a) < eps;
}

// Runs a real engine with a renderer that draws nothing, so what the render system would have
// drawn can be read from its frame.
class RenderSystemTest : public ::testing::Test {
 protected:
  RenderSystemTest() {
    e.log().setEcho(false);
    renderer = createNullRenderer(e.log(), content::spriteCatalogue());
    rs = &e.addSystem<RenderSystem>(*renderer, RenderSystemOptions{0});
  }
  // Each call advances the engine by 1/60 s, particles and physics included. To look again without
  // moving time on, read rs->frame(). The reference is to the system's own frame, so check its
  // values before the next call.
  const RenderFrame& frame() {
    e.runFrame(1.0f / 60);
    return rs->frame();
  }
  // The static flag decides where the box turns up: merged into a batch when set, otherwise as an
  // item of its own. All boxes share one mesh.
  MeshRenderer& box(const std::string& name, Vec3 at, bool isStatic, GameObject* parent = nullptr) {
    GameObject& o = e.createObject(name, parent);
    o.transform().setLocalPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.isStatic = isStatic;
    return r;
  }
  Camera& camera(int depth, Vec3 at) {
    GameObject& o = e.createObject("Camera" + std::to_string(depth));
    o.transform().setLocalPosition(at);
    auto& c = o.addComponent<Camera>();
    c.depth = depth;
    return c;
  }

  // Declared before the renderer, which is created with the engine's log.
  Engine e;
  std::unique_ptr<Renderer> renderer;
  RenderSystem* rs = nullptr;
  MeshPtr mesh = cube();
};

TEST_F(RenderSystemTest, TheLiveCameraWithTheHighestDepthDrawsTheWorld) {
  EXPECT_FALSE(frame().drawWorld) << "no camera: only the UI";
  Camera& low = camera(0, {1, 2, 3});
  Camera& high = camera(5, {7, 8, 9});
  high.fieldOfView = 45;
  high.farClipPlane = 200;
  const RenderFrame& f = frame();
  ASSERT_TRUE(f.drawWorld);
  EXPECT_EQ(f.camera.position, (Vec3{7, 8, 9}));
  EXPECT_EQ(f.camera.fovY, 45);
  EXPECT_EQ(f.camera.farClip, 200);
  // The camera is taken out in two ways, here by deactivating its object and below by disabling
  // the component; either must let the next one take over, or leave no world to draw.
  high.gameObject().setActive(false);
  EXPECT_EQ(frame().camera.position, (Vec3{1, 2, 3}));
  low.setEnabled(false);
  EXPECT_FALSE(frame().drawWorld);
}

TEST_F(RenderSystemTest, FogAndSkyFollowTheRenderSettings) {
  camera(0, {});
  // Hides the fixture's rs within this test: here the name means the render settings, not the
  // render system.
  RenderSettings& rs = e.renderSettings();
  rs.fog = true;
  rs.fogColor = Color::hex(0x808890);
  rs.fogStartDistance = 10;
  rs.fogEndDistance = 250;
  rs.skyMaterials.push_back({"sky_hills", Color::hex(0x112233), Color::hex(0x445566)});
  struct Case {
    const char* skybox;
    Sky sky;
  };
  const Sky desert = *skyPreset("desert");
  // The first name comes from the level's own sky list. The other two must find the same built-in
  // preset, so the "sky_" prefix is optional there.
  for (const Case& c : {Case{"sky_hills", {Color::hex(0x112233), Color::hex(0x445566)}},
                        Case{"desert", desert}, Case{"sky_desert", desert}}) {
    rs.skybox = c.skybox;
    const RenderFrame& f = frame();
    EXPECT_TRUE(near(f.sky.top, c.sky.top)) << c.skybox;
    EXPECT_TRUE(near(f.sky.horizon, c.sky.horizon)) << c.skybox;
    EXPECT_TRUE(f.fog.enabled);
    EXPECT_TRUE(near(f.fog.color, rs.fogColor));
    EXPECT_EQ(f.fog.start, 10);
    EXPECT_EQ(f.fog.end, 250);
  }
  // An unknown or missing sky: a clear sky over the fog colour, never the default blue.
  for (const char* name : {"", "no such sky"}) {
    rs.skybox = name;
    const RenderFrame& f = frame();
    // The horizon is the fog colour with a tenth of white mixed in: a fog red of 0.5 gives 0.1 +
    // 0.45 = 0.55.
    EXPECT_NEAR(f.sky.horizon.r, 0.1f + 0.9f * rs.fogColor.r, 0.02f) << name;
    EXPECT_LT(f.sky.top.r, rs.fogColor.r) << name;
    EXPECT_GT(f.sky.top.b, f.sky.top.r) << name;
  }
}

TEST_F(RenderSystemTest, StaticRenderersShareOneBatchRebuiltOnlyWhenTheirSetChanges) {
  camera(0, {0, 0, -20});
  GameObject& level = e.createObject("Level");
  for (int i = 0; i < 50; ++i)
    box("Rock" + std::to_string(i), {i * 3.0f, 0, 0}, true, &level);
  MeshRenderer& mover = box("Truck", {0, 1, 0}, false);
  // An offset of its own, to show that it travels with the item.
  mover.material.uvOffset = {0.25f, 0};

  const RenderFrame& f = frame();
  ASSERT_EQ(f.batches.size(), 1u);
  EXPECT_EQ(f.batches[0]->groups().size(), 1u) << "one material, no cells";
  // 50 cubes of 12 triangles: all the rocks are merged and the truck is left out.
  EXPECT_EQ(f.batches[0]->triangleCount(), 50u * 12);
  ASSERT_EQ(f.items.size(), 1u);
  EXPECT_EQ(f.items[0].uvOffset.x, 0.25f);
  EXPECT_EQ(rs->counts().batchBuilds, 1);

  // Moving things and unrelated objects do not touch the batch.
  for (int i = 0; i < 10; ++i) {
    mover.transform().setLocalPosition({0, 1, i * 1.0f});
    // A new object without a renderer changes the scene but not the set of static renderers, so it
    // must not cause a rebuild.
    e.createObject("Marker" + std::to_string(i));
    frame();
  }
  EXPECT_EQ(rs->counts().batchBuilds, 1);
  // The last pass moved the truck to z = 9. rs->frame() reads that frame without running another.
  EXPECT_EQ(rs->frame().items[0].model.transformPoint({}).z, 9);

  // A static set that changes is merged again; a hidden level draws none of it.
  level.child(0)->setActive(false);
  EXPECT_EQ(frame().batches[0]->triangleCount(), 49u * 12);
  level.setActive(false);
  EXPECT_TRUE(frame().batches.empty());
  // The first build, the one without the first rock and the one for the hidden level, which counts
  // although nothing is left to draw.
  EXPECT_EQ(rs->counts().batchBuilds, 3);
}

TEST_F(RenderSystemTest, ANewRendererGetsTheStaticBatchBuiltAfresh) {
  camera(0, {0, 0, -10});
  for (int i = 0; i < 3; ++i)
    box("Rock" + std::to_string(i), {i * 3.0f, 0, 0}, true);
  StaticBatch* drawn = frame().batches.at(0);
  drawn->releaseVertices(0);  // as a renderer that keeps its own copies does once it has them
  auto next = createNullRenderer(e.log(), content::spriteCatalogue());
  // The new renderer has no copy of the vertices and the old batch has given its own up, so
  // reusing that batch would leave nothing to upload. Changing the renderer must therefore force a
  // build even though the static set is the same.
  rs->setRenderer(next.get());
  const StaticBatch& fresh = *frame().batches.at(0);
  // 3 cubes of 12 triangles with 3 corners each make 108 positions: flat shading gives each face
  // its own normals, so the cube's eight shared corners are split up.
  EXPECT_EQ(fresh.groups().at(0).mesh->positions.size(), 3u * 36) << "flat-shaded cubes to upload";
  EXPECT_EQ(rs->counts().batchBuilds, 2);
}

TEST_F(RenderSystemTest, ParticlesAreTheSameEveryRunFollowScaledTimeAndRestartWhenShown) {
  // Each run has an engine of its own, so two runs share no state and can only agree if the
  // particles do not depend on anything outside.
  auto run = [](int frames, float timeScale) {
    Engine e;
    e.log().setEcho(false);
    auto renderer = createNullRenderer(e.log());
    auto& rs = e.addSystem<RenderSystem>(*renderer);
    GameObject& cam = e.createObject("Camera");
    cam.addComponent<Camera>();
    GameObject& snow = e.createObject("Snow", &cam);
    auto& p = snow.addComponent<ParticleEmitter>();
    // 200 a second over 30 frames, half a second, makes about 100, comfortably above the 50 asked
    // for below.
    p.rate = 200;
    e.time().setTimeScale(timeScale);
    for (int i = 0; i < frames; ++i)
      e.runFrame(1.0f / 60);
    // The lambda returns a copy of the list, which it must, since the engine and its frame are
    // destroyed here.
    return rs.frame().particles;
  };
  std::vector<Particle> a = run(30, 1), b = run(30, 1);
  ASSERT_GT(a.size(), 50u);
  ASSERT_EQ(a.size(), b.size());
  // Compared exactly, without a tolerance: the same steps must give the same positions to the bit.
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(a[i].position, b[i].position);
  EXPECT_TRUE(run(30, 0).empty()) << "time scale 0: nothing falls, nothing is made";

  camera(0, {});
  GameObject& confetti = e.createObject("Confetti");
  confetti.addComponent<ParticleEmitter>().kind = ParticleEmitter::Kind::Confetti;
  for (int i = 0; i < 30; ++i)
    frame();
  const size_t shown = rs->frame().particles.size();
  EXPECT_GT(shown, 10u);
  confetti.setActive(false);
  EXPECT_TRUE(frame().particles.empty());
  confetti.setActive(true);
  // One frame after reappearing there can be only a few particles; a count as high as before would
  // mean the old ones were kept while hidden.
  EXPECT_LT(frame().particles.size(), shown) << "shown again: a fresh start";
}

TEST_F(RenderSystemTest, BlobShadowsLieOnTheGroundBelowTheirVehicle) {
  e.addSystem<PhysicsSystem>(e);
  RenderSystemOptions options{0};
  // The render system gets its ground heights through this function, which asks the physics world,
  // so the physics system has to be there as well.
  options.groundProbe = app::physicsGroundProbe(e);
  rs->setOptions(options);
  camera(0, {0, 5, -10});
  GameObject& ground = e.createObject("Ground");
  // The ground lies at height 0.5 rather than 0, so a shadow placed at a default height would be
  // noticed.
  ground.addComponent<MeshCollider>().mesh = test_support::flatGroundMesh(50, 4, 0.5f);
  GameObject& truck = e.createObject("Truck");
  truck.transform().setLocalPosition({2, 1.5f, 3});
  truck.addComponent<RigidBody>().setKinematic(true);
  truck.addComponent<BoxCollider>().size = {2, 2, 4};  // its own body is looked through
  auto& shadow = truck.addComponent<BlobShadow>();
  shadow.radius = 1.8f;
  // This frame's result is dropped: the physics gets one whole frame to take in the new objects
  // before the shadow is read. The move below is given the same extra frame.
  frame();
  const RenderFrame& f = frame();
  ASSERT_EQ(f.shadows.size(), 1u);
  // The height is the ground's, not the truck's 1.5, while x still follows the truck.
  EXPECT_NEAR(f.shadows[0].position.y, 0.5f, 1e-3f);
  EXPECT_NEAR(f.shadows[0].position.x, 2, 1e-3f);
  EXPECT_EQ(f.shadows[0].radius, 1.8f);
  truck.transform().setLocalPosition({200, 1.5f, 3});  // off the ground: no shadow
  frame();
  EXPECT_TRUE(frame().shadows.empty());
}

// --- UI ---------------------------------------------------------------------------------------

class RenderUiTest : public RenderSystemTest {
 protected:
  GameObject& canvas(const std::string& name, int order) {
    GameObject& c = e.createObject(name);
    c.addComponent<Canvas>().sortingOrder = order;
    return c;
  }
  // The position is relative to the parent, so moving, turning or scaling a parent carries its
  // widgets along.
  GameObject& widget(GameObject& parent, const std::string& name, Vec2 at, Vec2 size) {
    GameObject& o = e.createObject(name, &parent);
    o.addComponent<RectTransform>().sizeDelta = size;
    o.transform().setLocalPosition({at.x, at.y, 0});
    return o;
  }
  Image& image(GameObject& parent, const std::string& sprite, Vec2 at, Vec2 size) {
    auto& img = widget(parent, sprite, at, size).addComponent<Image>();
    img.sprite = sprite;
    return img;
  }
  // Runs a frame and lists its UI items in drawing order. Texts get a prefix so that a caption
  // cannot be mistaken for a sprite of the same name.
  std::vector<std::string> sprites() {
    std::vector<std::string> out;
    for (const UiItem& i : frame().ui)
      out.push_back(i.kind == UiKind::Text ? "text:" + i.text : i.sprite);
    return out;
  }
};

TEST_F(RenderUiTest, CanvasesBySortingOrderWidgetsInHierarchyOrder) {
  // Created before the HUD but with a higher order, so creation order alone would give the wrong
  // result.
  GameObject& top = canvas("Top", 5);
  GameObject& hud = canvas("Hud", 1);
  GameObject& panel = image(hud, "panel", {}, {400, 300}).gameObject();
  image(panel, "star", {-100, 0}, {50, 50});
  image(panel, "coin", {100, 0}, {50, 50});
  image(hud, "pause", {500, 300}, {80, 80});
  image(top, "close", {}, {80, 80});
  GameObject& hidden = image(hud, "lock", {}, {80, 80}).gameObject();
  hidden.setActive(false);
  image(hidden, "home", {}, {80, 80});  // under a hidden parent
  // Created last, yet expected before "pause": the panel's whole subtree is drawn before the
  // panel's next sibling.
  auto& label = widget(panel, "Title", {0, 100}, {300, 60}).addComponent<Text>();
  label.text = "MISSION";
  EXPECT_EQ(sprites(),
            (std::vector<std::string>{"panel", "star", "coin", "text:MISSION", "pause", "close"}));
  // 0 is now below the HUD's 1, so this canvas moves from last to first.
  top.getComponent<Canvas>()->sortingOrder = 0;
  EXPECT_EQ(sprites().front(), "close") << "a changed sorting order is followed";
}

TEST_F(RenderUiTest, ScaleRotationFillTintsAndShadowsReachTheItems) {
  GameObject& c = canvas("Hud", 0);  // 1280 x 720 reference on a 1280 x 720 screen
  GameObject& spinner = image(c, "ring", {100, 0}, {200, 100}).gameObject();
  spinner.transform().setLocalEulerAngles({0, 0, 90});
  spinner.transform().setLocalScale({0.5f, 0.5f, 1});
  // The parent halves the offset to 50 and turns it by 90 degrees, from right to up. The spinner's
  // centre is at (740, 360), so the star ends at (740, 410).
  Image& child = image(spinner, "star", {100, 0}, {40, 40});  // 100 right of the spinner's pivot
  child.fillMethod = Image::FillMethod::Radial360;
  child.fillAmount = 0.25f;

  Image& face = image(c, "button", {0, -200}, {200, 80});
  auto& button = face.gameObject().addComponent<Button>();
  auto& caption = widget(face.gameObject(), "Label", {}, {200, 80}).addComponent<Text>();
  caption.text = "OK";
  caption.fontSize = 30;
  caption.gameObject().addComponent<Shadow>().effectDistance = {3, -4};

  const RenderFrame& f = frame();
  ASSERT_EQ(f.ui.size(), 5u);  // ring, star, button, shadow text, text
  const UiItem& ring = f.ui[0];
  // 200 wide at half scale. The rectangle is given unrotated, with the angle kept separately.
  EXPECT_NEAR(ring.rect.w, 100, 1e-3f);
  EXPECT_NEAR(ring.rect.x + ring.rect.w / 2, 640 + 100, 1e-3f);
  EXPECT_NEAR(ring.rotation, 90, 1e-3f);
  const UiItem& star = f.ui[1];
  // Turned a quarter and halved with its parent: 50 above the spinner's centre, 20 wide.
  EXPECT_NEAR(star.rect.x + star.rect.w / 2, 740, 1e-2f);
  EXPECT_NEAR(star.rect.y + star.rect.h / 2, 360 + 50, 1e-2f);
  EXPECT_NEAR(star.rect.w, 20, 1e-3f);
  EXPECT_EQ(star.fill, FillMethod::Radial360);
  EXPECT_EQ(star.fillAmount, 0.25f);
  // A button that is neither pressed nor disabled leaves its image's colour as it is.
  EXPECT_TRUE(near(f.ui[2].color, Color::white()));
  EXPECT_EQ(f.ui[3].text, "OK");
  EXPECT_NEAR(f.ui[3].rect.x - f.ui[4].rect.x, 3, 1e-3f) << "the shadow first, offset";
  EXPECT_NEAR(f.ui[3].color.a, 0.5f, 1e-3f);
  EXPECT_EQ(f.ui[4].fontSize, 30);

  button.pressed = true;
  EXPECT_TRUE(near(frame().ui[2].color, button.pressedTint));
  // The button is still marked as pressed, so this also shows that the disabled tint wins over the
  // pressed one.
  button.interactable = false;
  EXPECT_TRUE(near(frame().ui[2].color, button.disabledTint));

  // Scaled to nothing (a part waiting for its entrance) is not drawn, nor is a clear image.
  spinner.transform().setLocalScale({0, 0, 1});
  face.color.a = 0;
  // Of the five items the ring, the star and the button image are gone. The caption stays although
  // its parent image is clear: an image's alpha does not reach its children.
  EXPECT_EQ(frame().ui.size(), 2u);  // only the caption and its shadow
  // Text inside a scaling part keeps its font size and scales its quad.
  face.color.a = 1;
  face.transform().setLocalScale({0.5f, 0.5f, 1});
  // The ring and the star are still scaled away, so the list is now button, shadow, caption, and
  // index 2 is the caption, no longer the button.
  EXPECT_EQ(frame().ui[2].textScale, 0.5f);
  EXPECT_EQ(rs->frame().ui[2].fontSize, 30);
}

}  // namespace
}  // namespace engine
