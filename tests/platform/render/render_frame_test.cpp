/*
 * Checks the frame data passed to a renderer, the projection from world to screen, and the lookup
 * of skies by name. The first test fills a frame, clears it and takes the slots again, since a
 * reused slot must look new yet keep its string memory. The projection test uses a 90 degree view
 * so the expected pixels can be worked out by hand.
 */
#include "platform/render/render_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/primitives.h"

namespace engine {
namespace {

TEST(RenderFrame, ClearedSlotsComeBackEmptyButKeepTheirStorage) {
  RenderFrame frame;
  MeshPtr box = makeBox();
  Material m;
  m.texture = "a_texture_name_longer_than_small_strings";
  m.transparent = true;
  frame.addItem(box, Mat4::translation({1, 2, 3}), m).uvOffset = {0.5f, 0};
  UiItem& text = frame.addText("a caption long enough to live on the heap", {1, 2, 3, 4}, 40,
                               Color::black(), TextAlign::Right);
  text.bold = true;
  text.fill = FillMethod::Radial360;
  // The address and capacity are noted before the clear, because reuse of the buffer can only be
  // shown by comparing them afterwards.
  const char* storage = text.text.data();
  size_t capacity = text.text.capacity();
  // One reference is held by this test and one by the draw item.
  EXPECT_EQ(box.use_count(), 2);

  frame.clear();
  EXPECT_EQ(box.use_count(), 1) << "a cleared frame must not keep meshes alive";
  EXPECT_TRUE(frame.items.empty());
  EXPECT_TRUE(frame.ui.empty());

  // This takes the slot the box item used before, so any field not reset would show up here.
  DrawItem& item = frame.items.add();
  EXPECT_FALSE(item.mesh);
  EXPECT_TRUE(item.material.texture.empty());
  EXPECT_FALSE(item.material.transparent);
  EXPECT_EQ(item.uvOffset, Vec2{});
  UiItem& quad = frame.ui.add();
  EXPECT_EQ(quad.kind, UiKind::Quad);
  EXPECT_TRUE(quad.text.empty());
  EXPECT_FALSE(quad.bold);
  EXPECT_EQ(quad.fill, FillMethod::None);
  EXPECT_EQ(quad.align, TextAlign::Center);
  EXPECT_GE(quad.text.capacity(), capacity);
  quad.text = "short again";
  EXPECT_EQ(quad.text.data(), storage) << "reused slot should write into its old buffer";
}

TEST(RenderFrame, WorldToScreenUsesTheUiFrame) {
  CameraView cam;
  cam.position = {0, 0, 0};
  cam.fovY = 90;
  const float w = 800, h = 400;  // aspect 2: the right edge is at x = 2 z
  auto centre = worldToScreen(cam, {0, 0, 10}, w, h);
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, 400, 1e-3f);
  EXPECT_NEAR(centre->y, 200, 1e-3f);
  // At 90 degrees the half height seen equals the distance: 10 at z = 10, and twice that sideways.
  // The point (20, 10) is therefore the top right corner.
  auto topRight = worldToScreen(cam, {20, 10, 10}, w, h);
  ASSERT_TRUE(topRight);
  EXPECT_NEAR(topRight->x, 800, 1e-2f);
  EXPECT_NEAR(topRight->y, 400, 1e-2f);  // y up: the top edge is y = height
  EXPECT_FALSE(worldToScreen(cam, {0, 0, -5}, w, h));
  cam.rotation = Quat::euler(0, 180, 0);  // turned round, the same point is in front
  EXPECT_TRUE(worldToScreen(cam, {0, 0, -5}, w, h));
}

TEST(RenderFrame, NamedSkiesMapToGradients) {
  auto snow = skyPreset("Snow");
  ASSERT_TRUE(snow);
  // The lookup ignores case, so both spellings reach the same gradient.
  EXPECT_EQ(snow->top, skyPreset("snow")->top);
  for (const char* name : {"day", "sunset", "dusk", "overcast", "night", "desert"}) {
    auto sky = skyPreset(name);
    ASSERT_TRUE(sky) << name;
    EXPECT_FALSE(sky->top == sky->horizon) << name;
  }
  EXPECT_FALSE(skyPreset("Skybox_Unknown"));
  EXPECT_FALSE(skyPreset(""));
}

}  // namespace
}  // namespace engine
