/*
 * Makes picture bytes in memory for decoder tests. The PNG is encoded for real while its size
 * allows and reduced to its header beyond that; the JPEGs are small files from the test data with
 * their frame header patched; the remaining formats are headers written out by hand with little or
 * no image data. The helpers differ in byte order because JPEG stores its numbers high byte first,
 * while GIF, BMP and TGA store the low byte first.
 */
#include "support/pictures.h"

#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/render/picture_codec.h"
#include "support/temp_dir.h"

namespace test {

namespace {

// A file that cannot be opened gives an empty vector, which jpegClaiming() passes on unchanged.
std::vector<uint8_t> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> bytesOf(const std::string& s) {
  return {s.begin(), s.end()};
}

void putBig16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>((v >> 8) & 0xff);
  b[at + 1] = static_cast<uint8_t>(v & 0xff);
}

// 720 (0x02d0) becomes d0 02, where putBig16() writes 02 d0. Only the low 16 bits are kept.
std::string little16(int v) {
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

std::string little32(int v) {
  return little16(v & 0xffff) + little16((v >> 16) & 0xffff);
}

// A JPEG of ours with its start-of-frame saying `width` x `height`.
std::vector<uint8_t> jpegClaiming(const char* file, int width, int height) {
  std::vector<uint8_t> b = readFile(std::string(CH_SOURCE_DIR "/tests/data/") + file);
  // Steps from segment to segment, starting after the two-byte start-of-image marker. A segment's
  // length counts its own two bytes but not the marker's, so a length of 16 moves on by 18. In a
  // baseline (c0) or progressive (c2) frame header, the height and width follow the length and one
  // precision byte. The loop bound keeps the last write, at + 8, within the data.
  for (size_t at = 2; at + 9 <= b.size();) {
    const uint8_t marker = b[at + 1];
    if (marker == 0xc0 || marker == 0xc2) {
      putBig16(b, at + 5, height);
      putBig16(b, at + 7, width);
      break;
    }
    at += 2 + ((b[at + 2] << 8) | b[at + 3]);
  }
  return b;
}

}  // namespace

std::vector<PictureSample> picturesOfSize(int width, int height) {
  std::vector<PictureSample> out;
  // The product is taken in 64 bits, since a size such as 70000 x 70000 overflows an int.
  if (static_cast<long long>(width) * height <= 4LL * engine::kMaxBitmapPixels) {
    TempDir dir;
    engine::Log log;
    log.setEcho(false);
    engine::Bitmap flat(width, height);
    // Sets each pixel's alpha byte, making the picture opaque.
    for (size_t i = 3; i < flat.rgba.size(); i += 4)
      flat.rgba[i] = 255;
    engine::savePng(flat, dir / "p.png", log);
    out.push_back({"PNG", true, readFile(dir / "p.png")});
  } else {
    // Too large to paint: the signature and the header chunk are what is read first.
    std::vector<uint8_t> png = bytesOf(std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    // PNG keeps width, then height, as four bytes each, high byte first: 1280 is 00 00 05 00. With
    // the five format bytes below they fill the 13 bytes the chunk length (0x0d) announces.
    for (int v : {width, height})
      for (int shift : {24, 16, 8, 0})
        png.push_back(static_cast<uint8_t>((v >> shift) & 0xff));
    for (uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0})  // RGBA, then a CRC nobody gets to
      png.push_back(b);
    out.push_back({"PNG", true, png});
  }
  out.push_back({"JPEG", true, jpegClaiming("red_blue_16.jpg", width, height)});
  out.push_back({"progressive JPEG", true, jpegClaiming("progressive_16.jpg", width, height)});
  const std::string w = std::to_string(width), h = std::to_string(height);
  // A logical screen and one image of that size, with an empty colour table: 34 bytes.
  out.push_back({"GIF", false,
                 bytesOf("GIF89a" + little16(width) + little16(height) + std::string("\0\0\0", 3) +
                         "," + std::string(4, '\0') + little16(width) + little16(height) +
                         std::string("\0\x02\x02\x4c\x01\0;", 7))});
  // The 14-byte file header and the 40-byte info header make 54, given both as file size and as
  // pixel offset, so no pixels follow.
  out.push_back({"BMP", false,
                 bytesOf("BM" + little32(54) + std::string(4, '\0') + little32(54) + little32(40) +
                         little32(width) + little32(height) + little16(1) + little16(24) +
                         std::string(24, '\0'))});
  out.push_back({"SVG", false,
                 bytesOf("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" +
                         h + "\"><rect width=\"100%\" height=\"100%\"/></svg>")});
  out.push_back({"PNM", false, bytesOf("P6\n" + w + " " + h + "\n255\n")});
  out.push_back({"XPM", false,
                 bytesOf("/* XPM */\nstatic char *x[] = {\n\"" + w + " " + h +
                         " 1 1\",\n\"a c #ff0000\",\n};\n")});
  out.push_back({"TGA", false,
                 bytesOf(std::string("\0\0\x02", 3) + std::string(9, '\0') + little16(width) +
                         little16(height) + std::string("\x20\x00", 2))});
  // The RIFF size counts what comes after it: 8 letters and 22 zero bytes make 30.
  out.push_back(
      {"WebP", false, bytesOf("RIFF" + little32(30) + "WEBPVP8X" + std::string(22, '\0'))});
  return out;
}

}  // namespace test
