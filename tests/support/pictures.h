// Pictures of every format the game may be sent, at the size a test asks for, as bytes: the
// formats it decodes (PNG, baseline and progressive JPEG) and the ones it must refuse by their
// bytes (GIF, BMP, SVG, PNM, XPM, TGA, WebP), each claiming the size given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct PictureSample {
  std::string format;  // "PNG", "JPEG", "progressive JPEG", "GIF", ...
  bool decoded;        // a format the game reads
  std::vector<uint8_t> bytes;
};

// Every format claiming `width` x `height`. The PNG is a whole picture; the JPEGs are small
// pictures whose frame header says the size given, which the decoder fills out to the full size
// (its worst case: the memory of a picture that size, from a few hundred bytes).
std::vector<PictureSample> picturesOfSize(int width, int height);

}  // namespace test
