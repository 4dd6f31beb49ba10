#include "platform/render/picture_codec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "game/content/sprites.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "support/pictures.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

Bitmap checker(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.pixel(x, y);
      p[0] = static_cast<uint8_t>(x * 255 / std::max(w - 1, 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(h - 1, 1));
      p[2] = (x + y) % 2 ? 255 : 0;
      p[3] = static_cast<uint8_t>(100 + (x % 3) * 50);
    }
  return b;
}

std::vector<uint8_t> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class BitmapTest : public testing::Test {
 protected:
  void SetUp() override { log.setEcho(false); }
  Log log;
  test::TempDir dir;
};

TEST_F(BitmapTest, PngRoundTripsFromFileAndFromMemory) {
  Bitmap original = checker(37, 21);
  ASSERT_TRUE(savePng(original, dir / "c.png", log));
  auto fromFile = loadBitmap(dir / "c.png", log);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->width, 37);
  EXPECT_EQ(fromFile->height, 21);
  EXPECT_EQ(fromFile->rgba, original.rgba);
  std::vector<uint8_t> bytes = readFile(dir / "c.png");
  auto fromMemory = decodeBitmap(bytes, log);
  ASSERT_TRUE(fromMemory);
  EXPECT_EQ(fromMemory->rgba, original.rgba);
}

TEST_F(BitmapTest, DecodesJpegPictures) {
  // Downloaded promotion pictures are often JPEG: a 16x16 picture, red on the left half and
  // blue on the right, saved at quality 95.
  std::filesystem::path file = CH_SOURCE_DIR "/tests/data/red_blue_16.jpg";
  auto jpeg = decodeBitmap(readFile(file), log);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width, 16);
  EXPECT_GT(jpeg->pixel(2, 8)[0], 180);  // red on the left, blue on the right (lossy)
  EXPECT_GT(jpeg->pixel(13, 8)[2], 180);
  EXPECT_EQ(jpeg->pixel(13, 8)[3], 255);
}

TEST_F(BitmapTest, RefusesWhatIsNotAUsablePicture) {
  ASSERT_TRUE(savePng(checker(64, 8), dir / "wide.png", log));
  std::vector<uint8_t> png = readFile(dir / "wide.png");
  std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  const std::vector<uint8_t> garbage = {'<', 'h', 't', 'm', 'l', '>', 0, 1, 2, 3};
  EXPECT_FALSE(decodeBitmap(garbage, log));
  EXPECT_FALSE(decodeBitmap({}, log));
  EXPECT_FALSE(decodeBitmap(cut, log));
  EXPECT_FALSE(decodeBitmap(png, log, 32));  // wider than allowed
  EXPECT_TRUE(log.contains("larger than 32"));
  EXPECT_FALSE(loadBitmap(dir / "missing.png", log));
  EXPECT_FALSE(savePng(checker(4, 4), dir / "no" / "such" / "dir.png", log));
  EXPECT_FALSE(savePng(Bitmap{}, dir / "empty.png", log));
  int errors = 0;
  for (const LogLine& l : log.lines())
    errors += l.level == LogLevel::Error && l.text.rfind("image: ", 0) == 0;
  EXPECT_EQ(errors, 7);  // one line for each refusal above
}

// Only PNG and JPEG are decoded, and only up to the caps, which are checked on the size the
// header claims before anything is allocated; every other format is refused by its bytes. Each
// refusal is one error line.
TEST_F(BitmapTest, EachFormatAtAndOverItsCap) {
  struct Size {
    int width, height;
    const char* refusal;  // for the formats we decode; empty when the picture is within the caps
  };
  const Size sizes[] = {
      {2048, 2048, ""},
      {4096, 1024, ""},
      {2049, 2048, "more than 4194304 pixels"},
      {4097, 16, "larger than 4096 on a side"},
      {65535, 65535, "larger than 4096 on a side"},
  };
  for (const Size& size : sizes)
    for (const test::PictureSample& p : test::picturesOfSize(size.width, size.height)) {
      SCOPED_TRACE(p.format + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
      Log one;
      one.setEcho(false);
      const auto image = decodeBitmap(p.bytes, one);
      const bool fits = p.decoded && !*size.refusal;
      ASSERT_EQ(image.has_value(), fits) << (one.lines().empty() ? "" : one.lines()[0].text);
      if (fits) {
        EXPECT_EQ(image->width, size.width);
        EXPECT_EQ(image->height, size.height);
        EXPECT_TRUE(one.lines().empty()) << one.lines()[0].text;
        continue;
      }
      ASSERT_EQ(one.lines().size(), 1u);
      EXPECT_EQ(one.lines()[0].level, LogLevel::Error);
      EXPECT_TRUE(one.contains(p.decoded ? size.refusal : "not a PNG or JPEG picture"))
          << one.lines()[0].text;
    }
}

// A run that draws nothing keeps the sizes the decoder would have found, and refuses what the
// decoder refuses from the header alone.
TEST_F(BitmapTest, SizesWithoutPixelsAgreeWithTheDecoder) {
  ASSERT_TRUE(savePng(checker(37, 21), dir / "c.png", log));
  const std::vector<uint8_t> png = readFile(dir / "c.png"),
                             jpeg = readFile(CH_SOURCE_DIR "/tests/data/red_blue_16.jpg");
  ASSERT_TRUE(savePng(checker(64, 8), dir / "wide.png", log));
  const std::vector<uint8_t> wide = readFile(dir / "wide.png");
  for (const std::vector<uint8_t>* bytes : {&png, &jpeg, &wide}) {
    auto decoded = decodeBitmap(*bytes, log);
    auto sized = readBitmapSize(*bytes, log);
    ASSERT_TRUE(decoded && sized);
    EXPECT_EQ(sized->width, decoded->width);
    EXPECT_EQ(sized->height, decoded->height);
    EXPECT_TRUE(sized->rgba.empty());
  }
  log.drain();
  const std::vector<uint8_t> garbage = {'<', 'h', 't', 'm', 'l', '>', 0, 1, 2, 3};
  EXPECT_FALSE(readBitmapSize(garbage, log));
  EXPECT_FALSE(readBitmapSize({}, log));
  EXPECT_FALSE(readBitmapSize(wide, log, 32));
  EXPECT_TRUE(log.contains("larger than 32"));
  EXPECT_EQ(log.drain().size(), 3u);
}

TEST_F(BitmapTest, NullRendererKeepsTheSpriteRegistryAndChecksPictures) {
  auto renderer = createNullRenderer(log, content::spriteCatalogue());
  auto star = renderer->sprite("star");
  ASSERT_TRUE(star);
  EXPECT_EQ(star->width, 256);
  EXPECT_TRUE(renderer->sprite("panel")->border.any());

  ASSERT_TRUE(savePng(checker(20, 10), dir / "icon.png", log));
  std::vector<uint8_t> png = readFile(dir / "icon.png");
  EXPECT_TRUE(renderer->loadSpriteFromMemory("promo_icon", png));
  EXPECT_EQ(renderer->sprite("promo_icon")->width, 20);
  // A bad download leaves the earlier picture of that name in place.
  const std::vector<uint8_t> garbage(100, 0x42);
  EXPECT_FALSE(renderer->loadSpriteFromMemory("promo_icon", garbage));
  EXPECT_EQ(renderer->sprite("promo_icon")->height, 10);
  EXPECT_TRUE(renderer->loadSprite("from_file", dir / "icon.png"));
  renderer->removeSprite("promo_icon");
  EXPECT_FALSE(renderer->sprite("promo_icon"));

  RenderFrame frame;
  frame.addItem(nullptr, Mat4::identity(), {});
  frame.addText("02:00", {0, 0, 100, 40}, 30, Color::white());
  renderer->beginFrame(640, 360);
  renderer->draw(frame);
  renderer->endFrame();
  EXPECT_EQ(renderer->stats().drawCalls, 0);
  EXPECT_FALSE(renderer->screenshot(dir / "shot.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

}  // namespace
}  // namespace engine
