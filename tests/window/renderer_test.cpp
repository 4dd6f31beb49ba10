// The GL renderer in a real window (run under Xvfb; skipped without a display).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

#include "game/content/sprites.h"
#include "platform/core/log.h"
#include "platform/core/primitives.h"
#include "platform/render/picture_codec.h"
#include "platform/render/renderer.h"
#include "platform/render/static_batch.h"
#include "platform/window/window.h"
#include "support/system_leaks.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

constexpr int kW = 320, kH = 240;

struct Rgb {
  int r, g, b;
};

Rgb toRgb(Color c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}

bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::ostream& operator<<(std::ostream& os, Rgb c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class RendererTest : public testing::Test {
 protected:
  void SetUp() override {
    log.setEcho(false);
    WindowOptions options;
    options.width = kW;
    options.height = kH;
    options.resizable = false;
    options.vsync = false;
    window = Window::create(options, log);
    if (!window) GTEST_SKIP() << "no display";
    RendererOptions drawing{msaa(), content::spriteCatalogue()};
    drawing.shadowMapSize = shadowMapSize();
    renderer = createGlRenderer(*window, CH_SOURCE_DIR "/assets", log, std::move(drawing));
    ASSERT_TRUE(renderer) << "GL set-up failed";
    PixelSize px = window->drawableSize();
    width = px.width;
    height = px.height;
  }
  void TearDown() override {
    EXPECT_FALSE(log.contains("GL error"));
    renderer.reset();
    if (window) test::checkLeaksBeforeClosingTheWindow();
  }
  virtual int msaa() const { return 4; }  // the multisampled path, even on a software GPU
  virtual int shadowMapSize() const { return 1024; }

  // Draws `frame` and reads the screenshot back.
  Bitmap shoot(const RenderFrame& frame) {
    renderer->beginFrame(width, height);
    renderer->draw(frame);
    std::filesystem::path file = dir / "shot.png";
    EXPECT_TRUE(renderer->screenshot(file));
    renderer->endFrame();
    auto image = loadBitmap(file, log);
    EXPECT_TRUE(image);
    return image ? *image : Bitmap(width, height);
  }
  // Pixel in the UI frame (origin bottom-left, y up) of a screenshot (rows top-down).
  static Rgb at(const Bitmap& b, int x, int yUp) {
    const uint8_t* p = b.pixel(x, b.height - 1 - yUp);
    return {p[0], p[1], p[2]};
  }

  Log log;
  test::TempDir dir;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  int width = kW, height = kH;
};

class UnsampledRendererTest : public RendererTest {
  int msaa() const override { return 0; }
};

// Loose items draw once each, with no shadow pass drawing the casters again.
class UnshadowedRendererTest : public UnsampledRendererTest {
  int shadowMapSize() const override { return 0; }
};

// A camera two units over a grey plain, looking level along +Z.
RenderFrame plainScene(MeshPtr ground) {
  RenderFrame frame;
  frame.camera.position = {0, 2, 0};
  frame.camera.fovY = 60;
  frame.camera.farClip = 5000;
  frame.sky = {Color(0.1f, 0.2f, 0.8f), Color(0.5f, 0.7f, 0.9f)};
  Material grey;
  grey.color = Color(0.5f, 0.5f, 0.5f);
  frame.addItem(ground, Mat4::identity(), grey);
  return frame;
}

TEST_F(RendererTest, HorizonTakesTheFogColourAndTheSkyGradientAboveIt) {
  const Color fogColour(0.9f, 0.5f, 0.2f);
  MeshPtr ground = makePlane(8000, 8000);
  struct Case {
    bool fog;
    Rgb horizon;
  } cases[] = {{true, toRgb(fogColour)}, {false, toRgb(Color(0.5f, 0.7f, 0.9f))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fog ? "fog on" : "fog off");
    RenderFrame frame = plainScene(ground);
    frame.fog = {c.fog, fogColour, 0, 300};
    Bitmap shot = shoot(frame);
    const int mid = height / 2;
    // Just above the horizon: sky fading into the fog (or the plain horizon colour).
    EXPECT_TRUE(near(at(shot, width / 2, mid + 1), c.horizon, 12)) << at(shot, width / 2, mid + 1);
    // The top of the view looks 30 degrees up: the sky's top colour, blue, not fog.
    Rgb top = at(shot, width / 2, height - 1);
    EXPECT_GT(top.b, top.r + 80) << top;
    // The ground at the camera's feet is barely fogged: grey, not orange.
    Rgb near_ground = at(shot, width / 2, 0);
    EXPECT_LT(std::abs(near_ground.r - near_ground.b), 30) << near_ground;
    EXPECT_GT(near_ground.g, 40);
    if (c.fog) {
      // Far ground just under the horizon has melted into the fog.
      EXPECT_TRUE(near(at(shot, width / 2, mid - 1), c.horizon, 20))
          << at(shot, width / 2, mid - 1);
    }
  }
}

TEST_F(UnsampledRendererTest, ASlopeSeenAtAGrazingAngleIsLitOnTheSideTheCameraSees) {
  // A ground whose smooth normals lean forward, away from a camera low over it (as on a road
  // embankment that steepens ahead): every pixel's normal points away from the eye, yet the
  // camera sees the lit side of every triangle. The light shines straight along the normals.
  const Vec3 lean = normalize(Vec3{0, 0.3f, 1});
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "wound the other way" : "wound as the content rule says");
    auto ground = std::make_shared<MeshData>();
    ground->positions = {{-100, 0, 0}, {-100, 0, 200}, {100, 0, 200}, {100, 0, 0}};
    ground->normals.assign(4, lean);
    ground->uvs.assign(4, Vec2{0, 0});
    ground->colors.assign(4, Color::white());
    ground->indices = reversed ? std::vector<uint32_t>{0, 2, 1, 0, 3, 2}
                               : std::vector<uint32_t>{0, 1, 2, 0, 2, 3};
    RenderFrame frame = plainScene(ground);
    frame.light.direction = lean * -1.0f;
    frame.light.ambient = Color(0.2f, 0.2f, 0.2f);
    Bitmap shot = shoot(frame);
    // Halfway down from the horizon: ground some 3.5 m ahead, fully lit (0.5 grey times
    // ambient plus light is over 140); lit from the wrong side it would be ambient alone (~20).
    Rgb ahead = at(shot, width / 2, height / 4);
    EXPECT_GT(ahead.r, 140) << ahead;
  }
}

TEST_F(RendererTest, TextDrawsInsideItsRectAtItsAlignment) {
  struct Case {
    TextAlign align;
    float minX, maxX;  // where the ink's centre must be, as a fraction of the rect
  } cases[] = {{TextAlign::Left, 0.0f, 0.34f},
               {TextAlign::Center, 0.4f, 0.6f},
               {TextAlign::Right, 0.66f, 1.0f}};
  const PixelRect rect{20, 60, 280, 90};
  for (const Case& c : cases) {
    RenderFrame frame;
    frame.drawWorld = false;
    frame.clearColor = Color(0.1f, 0.1f, 0.1f);
    frame.addText("02:00", rect, 40, Color::white(), c.align).bold = true;
    Bitmap shot = shoot(frame);
    int inside = 0, outside = 0;
    double sumX = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (at(shot, x, y).r < 128) continue;
        bool in = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
        (in ? inside : outside)++;
        sumX += x;
      }
    SCOPED_TRACE(static_cast<int>(c.align));
    EXPECT_GT(inside, 150) << "the text drew too little ink";
    EXPECT_EQ(outside, 0);
    double centre = (sumX / std::max(inside, 1) - rect.x) / rect.w;
    EXPECT_GE(centre, c.minX);
    EXPECT_LE(centre, c.maxX);
  }
}

TEST_F(RendererTest, TextsStayWhileDrawnAndAFreedSlotDrawsItsNewString) {
  auto textFrame = [](std::string_view text) {
    RenderFrame frame;
    frame.drawWorld = false;
    frame.clearColor = Color(0, 0, 0);
    frame.addText(text, PixelRect{20, 60, 280, 90}, 40, Color::white(), TextAlign::Left);
    return frame;
  };
  auto inkWidth = [&](const Bitmap& shot) {
    int lo = width, hi = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (at(shot, x, y).r >= 128) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return std::max(0, hi - lo + 1);
  };
  const int narrow = inkWidth(shoot(textFrame("1")));
  EXPECT_GT(narrow, 0);
  EXPECT_EQ(renderer->stats().cachedTexts, 1);

  // The countdown moves on; "1", no longer drawn, goes once its keeping time is over.
  const RenderFrame two = textFrame("2");
  for (int i = 0; i < 130; ++i) {
    renderer->beginFrame(width, height);
    renderer->draw(two);
    renderer->endFrame();
  }
  EXPECT_EQ(renderer->stats().cachedTexts, 1);

  // A new string takes the freed slot and shows its own glyphs, not those left there.
  const int wide = inkWidth(shoot(textFrame("WWWW")));
  EXPECT_EQ(renderer->stats().cachedTexts, 2);
  EXPECT_GT(wide, 3 * narrow);
  EXPECT_EQ(inkWidth(shoot(textFrame("1"))), narrow);
  EXPECT_EQ(renderer->stats().cachedTexts, 3);
}

TEST_F(RendererTest, FilledQuadsLightOnlyTheirFilledPart) {
  struct Case {
    FillMethod fill;
    bool lit[4];  // quarters: bottom-left, bottom-right, top-left, top-right
  } cases[] = {
      {FillMethod::Horizontal, {true, false, true, false}},
      {FillMethod::Vertical, {true, true, false, false}},
      {FillMethod::Radial360, {false, false, false, true}},
  };
  for (const Case& c : cases) {
    RenderFrame frame;
    frame.drawWorld = false;
    UiItem& q = frame.addQuad({100, 60, 120, 120}, Color::white());
    q.fill = c.fill;
    q.fillAmount = c.fill == FillMethod::Radial360 ? 0.25f : 0.5f;
    Bitmap shot = shoot(frame);
    const int xs[2] = {130, 190}, ys[2] = {90, 150};
    for (int i = 0; i < 4; ++i) {
      Rgb p = at(shot, xs[i % 2], ys[i / 2]);
      EXPECT_EQ(p.r > 128, c.lit[i]) << "fill " << static_cast<int>(c.fill) << " quarter " << i;
    }
  }
}

TEST_F(UnshadowedRendererTest, StaticBatchOfAThousandBoxesDrawsInOneCallPerMaterial) {
  MeshPtr box = makeBox();
  Material mats[3];
  mats[0].color = Color(0.8f, 0.2f, 0.2f);
  mats[1].color = Color(0.2f, 0.8f, 0.2f);
  mats[2].color = Color(0.2f, 0.2f, 0.8f);
  StaticBatch::Builder builder;
  RenderFrame loose;
  for (int i = 0; i < 1000; ++i) {
    Mat4 model = Mat4::translation({(i % 40) * 2.0f - 40, 0, (i / 40) * 2.0f + 30});
    builder.add(box, model, mats[i % 3]);
    loose.addItem(box, model, mats[i % 3]);
  }
  auto batch = builder.build(log);
  RenderFrame frame;
  // High above and behind, looking down at the whole field.
  frame.camera.position = {0, 60, -20};
  frame.camera.rotation = Quat::lookRotation(Vec3{0, 0, 55} - frame.camera.position);
  frame.batches.push_back(batch.get());
  shoot(frame);
  const RenderStats& st = renderer->stats();
  EXPECT_LE(st.drawCalls, 3 + 1) << "three materials plus the sky";
  EXPECT_EQ(st.triangles, 12000 + 1);
  EXPECT_EQ(st.culled, 0);

  loose.camera = frame.camera;
  shoot(loose);
  EXPECT_EQ(renderer->stats().drawCalls, 1000 + 1) << "loose items draw one by one";
}

TEST_F(UnshadowedRendererTest, AStaticBatchDrawsFromItsCopyOnceItsVerticesAreLetGo) {
  MeshPtr box = makeBox();
  StaticBatch::Builder builder;
  Material red;
  red.color = Color(0.8f, 0.2f, 0.2f);
  for (int i = 0; i < 20; ++i)
    builder.add(box, Mat4::translation({(i % 5) * 2.0f - 4, 0, (i / 5) * 2.0f + 10}), red);
  auto batch = builder.build(log);
  RenderFrame frame;
  frame.camera.position = {0, 12, 0};
  frame.camera.rotation = Quat::lookRotation(Vec3{0, 0, 13} - frame.camera.position);
  frame.batches.push_back(batch.get());
  const Bitmap first = shoot(frame);
  ASSERT_EQ(batch->groups().size(), 1u);
  EXPECT_TRUE(batch->groups()[0].mesh->positions.empty()) << "the GL holds the only copy";
  EXPECT_EQ(batch->triangleCount(), 20u * 12);

  // Longer than copies of meshes not drawn are kept, with no world drawn (a page over it).
  RenderFrame page;
  page.drawWorld = false;
  for (int i = 0; i < 700; ++i) {
    renderer->beginFrame(width, height);
    renderer->draw(page);
    renderer->endFrame();
  }
  const Bitmap again = shoot(frame);
  EXPECT_EQ(renderer->stats().cachedMeshes, 1);
  EXPECT_TRUE(again.rgba == first.rgba) << "the scenery is drawn as before";
  EXPECT_FALSE(near(at(again, width / 2, height / 2), at(again, 2, height - 2), 10))
      << "and there is scenery to see";
}

TEST_F(RendererTest, MeshCopiesFollowTheMeshVersionAndLifetime) {
  auto quad = std::make_shared<MeshData>(*makePlane(2, 2));
  quad->colors.assign(quad->positions.size(), Color(1, 0, 0));
  RenderFrame frame;
  frame.camera.position = {0, 3, 0};
  frame.camera.rotation = Quat::euler(90, 0, 0);  // straight down
  Material unlit;
  unlit.unlit = true;
  frame.addItem(quad, Mat4::identity(), unlit);
  Bitmap red = shoot(frame);
  EXPECT_TRUE(near(at(red, width / 2, height / 2), {255, 0, 0}, 2))
      << at(red, width / 2, height / 2);
  EXPECT_EQ(renderer->stats().cachedMeshes, 1);

  // Edited in place: a new version is uploaded again.
  quad->colors.assign(quad->positions.size(), Color(0, 1, 0));
  ++quad->version;
  Bitmap green = shoot(frame);
  EXPECT_TRUE(near(at(green, width / 2, height / 2), {0, 255, 0}, 2));

  // Gone from the scene and from memory: the GPU copy goes too.
  frame.clear();
  quad.reset();
  shoot(frame);
  EXPECT_EQ(renderer->stats().cachedMeshes, 0);
}

TEST_F(RendererTest, PicturesLoadFromMemoryAndStandUpright) {
  Bitmap picture(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = picture.pixel(x, y);
      p[0] = y < 4 ? 255 : 0;  // top half red, bottom half blue
      p[2] = y < 4 ? 0 : 255;
      p[3] = 255;
    }
  ASSERT_TRUE(savePng(picture, dir / "pic.png", log));
  std::ifstream in(dir / "pic.png", std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_TRUE(renderer->loadSpriteFromMemory("downloaded", bytes));
  EXPECT_FALSE(renderer->loadSpriteFromMemory("downloaded", std::vector<uint8_t>(64, 7)));

  RenderFrame frame;
  frame.drawWorld = false;
  frame.addQuad({60, 40, 200, 160}, Color::white(), "downloaded");
  Bitmap shot = shoot(frame);
  EXPECT_TRUE(near(at(shot, 160, 170), {255, 0, 0}, 4)) << at(shot, 160, 170);
  EXPECT_TRUE(near(at(shot, 160, 70), {0, 0, 255}, 4)) << at(shot, 160, 70);
  EXPECT_TRUE(near(at(shot, 20, 20), {0, 0, 0}, 1));
}

// Downloaded pictures come in over frames, on the texture thread or (without it) a share of
// their pixels each frame; either way a sprite appears only whole, with its own mip levels.
TEST_F(RendererTest, UploadedPicturesAppearWholeAndMinifyFromTheirOwnLevels) {
  Bitmap picture(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = picture.pixel(x, y);
      p[0] = y < 128 ? 255 : 0;  // top half red, bottom half blue
      p[2] = y < 128 ? 0 : 255;
      p[3] = 255;
    }
  auto chain = std::make_shared<MipChain>(buildMipChain(picture));
  for (bool thread : {true, false}) {
    SCOPED_TRACE(thread ? "texture thread" : "in frames");
    renderer.reset();
    RendererOptions options{msaa(), content::spriteCatalogue()};
    options.textureThread = thread;
    options.uploadBytesPerFrame = 64 * 1024;  // several frames for this picture
    renderer = createGlRenderer(*window, CH_SOURCE_DIR "/assets", log, options);
    ASSERT_TRUE(renderer);
    RenderFrame frame;
    frame.drawWorld = false;
    shoot(frame);  // the texture thread starts once the first frame is up

    SpriteUpload upload = renderer->uploadSprite("streamed", chain);
    SpriteUpload dropped = renderer->uploadSprite("dropped", chain);
    renderer->removeSprite("dropped");
    EXPECT_TRUE(dropped.isDone());
    EXPECT_FALSE(dropped.succeeded());
    EXPECT_FALSE(upload.isDone());
    EXPECT_FALSE(renderer->sprite("streamed"));

    frame.addQuad({60, 40, 32, 32}, Color::white(), "streamed");  // 32 x 32: its fourth level
    int frames = 0;
    for (; frames < 500 && !upload.isDone(); ++frames) {
      shoot(frame);
      if (thread) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(upload.succeeded());
    if (!thread) {
      EXPECT_GE(frames, 5);
    }
    auto info = renderer->sprite("streamed");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 256);
    EXPECT_FALSE(renderer->sprite("dropped"));

    Bitmap shot = shoot(frame);
    EXPECT_TRUE(near(at(shot, 76, 66), {255, 0, 0}, 8)) << at(shot, 76, 66);
    EXPECT_TRUE(near(at(shot, 76, 46), {0, 0, 255}, 8)) << at(shot, 76, 46);
  }
  MipChain broken = *chain;
  broken.levels[2] = Bitmap(7, 7);
  SpriteUpload refused =
      renderer->uploadSprite("broken", std::make_shared<MipChain>(std::move(broken)));
  EXPECT_TRUE(refused.isDone());
  EXPECT_FALSE(refused.succeeded());
}

TEST_F(RendererTest, BlobShadowsDarkenTheGroundAndParticlesShow) {
  RenderFrame frame;
  frame.camera.position = {0, 10, 0};
  frame.camera.rotation = Quat::euler(90, 0, 0);
  Material white;
  white.unlit = true;
  frame.addItem(makePlane(100, 100), Mat4::identity(), white);
  frame.shadows.push_back({{0, 0, 0}, 2, 0.8f});
  frame.particles.push_back({{3, 5, 0}, 0.8f, Color(1, 0, 0), 0, ParticleShape::Square});
  Bitmap shot = shoot(frame);
  Rgb centre = at(shot, width / 2, height / 2), edge = at(shot, 10, 10);
  EXPECT_LT(centre.r, 255 * 0.3) << centre;  // 80% dark at the middle of the disc
  EXPECT_GT(edge.r, 250) << edge;
  // The particle sits halfway up to the camera, 3 units to the right (+X is right on screen).
  auto p =
      worldToScreen(frame.camera, {3, 5, 0}, static_cast<float>(width), static_cast<float>(height));
  ASSERT_TRUE(p);
  Rgb particle = at(shot, static_cast<int>(p->x), static_cast<int>(p->y));
  EXPECT_TRUE(near(particle, {255, 0, 0}, 4)) << particle;
  EXPECT_GT(p->x, width / 2.0f);
  EXPECT_EQ(renderer->stats().drawCalls, 1 + 1 + 1 + 1);  // sky, ground, shadows, particles
}

TEST_F(RendererTest, MovingThingsCastTheSunsShadowNearTheCameraAndBlobsStandInBeyond) {
  // A lit ground, a box floating 2 m over it and the sun slanting down towards +X: the box's
  // shadow falls 2 m to its right. Blob shadows wait near the box (inside the shadow map, where
  // they would darken the ground twice) and far away (beyond it, where they stand in).
  MeshPtr ground = makePlane(400, 400);
  RenderFrame frame = plainScene(ground);
  frame.camera.position = {0, 8, 0};
  frame.camera.rotation = Quat::lookRotation(Vec3{1, 0, 12} - frame.camera.position);
  frame.light.direction = {1, -1, 0};
  frame.light.ambient = Color(0.2f, 0.2f, 0.2f);
  Material red;
  red.color = Color(0.9f, 0.1f, 0.1f);
  frame.addItem(makeBox(), Mat4::translation({0, 2.5f, 12}), red);
  frame.shadows.push_back({{-3, 0, 12}, 1.5f, 0.9f});
  frame.shadows.push_back({{0, 0, 120}, 12, 0.9f});
  Bitmap shot = shoot(frame);
  auto pixel = [&](Vec3 p) {
    auto s = worldToScreen(frame.camera, p, static_cast<float>(width), static_cast<float>(height));
    EXPECT_TRUE(s);
    return s ? at(shot, static_cast<int>(s->x), static_cast<int>(s->y)) : Rgb{};
  };
  const Rgb shadowed = pixel({2.0f, 0, 12}), sunny = pixel({4.5f, 0, 12}),
            underNearBlob = pixel({-3, 0, 12}), underFarBlob = pixel({0, 0, 120}),
            besideFarBlob = pixel({20, 0, 120});
  // Ambient alone against ambient and the sun: well under half as bright.
  EXPECT_LT(shadowed.g * 2, sunny.g) << shadowed << " " << sunny;
  EXPECT_TRUE(near(underNearBlob, sunny, 6)) << underNearBlob << " " << sunny;
  EXPECT_LT(underFarBlob.g * 2, besideFarBlob.g) << underFarBlob << " " << besideFarBlob;
  // Box and (loose, so it casts too) ground into the shadow map, sky, ground and box, one blob.
  EXPECT_EQ(renderer->stats().drawCalls, 2 + 1 + 2 + 1);
}

TEST_F(RendererTest, BadInputIsReportedOnceAndNotDrawn) {
  auto broken = std::make_shared<MeshData>();
  broken->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  broken->indices = {0, 1, 9};
  RenderFrame frame;
  frame.addItem(broken, Mat4::translation({0, 0, 5}), {});
  frame.addQuad({0, 0, 50, 50}, Color::white(), "no_such_sprite");
  for (int i = 0; i < 3; ++i)
    shoot(frame);
  int meshErrors = 0, spriteErrors = 0;
  for (const LogLine& l : log.lines()) {
    meshErrors += l.text.find("mesh not drawn: index 9") != std::string::npos;
    spriteErrors += l.text.find("no sprite named \"no_such_sprite\"") != std::string::npos;
  }
  EXPECT_EQ(meshErrors, 1);
  EXPECT_EQ(spriteErrors, 1);
  EXPECT_EQ(renderer->stats().drawCalls, 1 + 1);  // sky and the plain quad
  EXPECT_FALSE(renderer->screenshot(dir / "missing" / "dir" / "x.png"));
  EXPECT_TRUE(log.contains("cannot write"));
}

}  // namespace
}  // namespace engine
