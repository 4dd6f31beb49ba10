/*
 * Checks the clips that synthesizeStandardClips() produces, both as raw samples and through an
 * audio device. One test measures each clip's level and its ends, one compares two runs, one holds
 * standardClipLengths() to the real clips, and the last registers the clips with a silent device
 * and looks them up by name. The clip names are written out in two of the tests, so a new or
 * renamed clip must be changed in both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/standard_systems.h"
#include "game/content/audio_synth.h"
#include "platform/audio/audio_device.h"
#include "platform/core/log.h"

namespace content {
namespace {

using engine::ClipId;
using engine::Log;

// Root mean square of the jumps between neighbouring samples: {0, 0.1, 0} has two jumps of 0.1 and
// gives 0.1. It divides by size - 1, so it needs at least two samples.
float rmsOfSteps(const std::vector<float>& s) {
  double sum = 0.0;
  for (std::size_t i = 1; i < s.size(); ++i)
    sum += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
  return static_cast<float>(std::sqrt(sum / (s.size() - 1)));
}

TEST(AudioSynth, StandardClipsAreAudibleBoundedAndLoopSeamlessly) {
  const std::set<std::string> loops = {"engine",    "ambient_1", "ambient_2", "ambient_3",
                                       "ambient_4", "waterfall", "menu_music"};
  const std::set<std::string> oneShots = {"horn", "click", "coin", "purchase", "win", "fail"};
  std::set<std::string> seen;
  for (const SynthClip& clip : synthesizeStandardClips()) {
    SCOPED_TRACE(clip.name);
    seen.insert(clip.name);
    EXPECT_EQ(clip.loop, loops.count(clip.name) == 1);
    ASSERT_FALSE(clip.samples.empty());
    double energy = 0.0;
    float peak = 0.0f;
    for (float s : clip.samples) {
      ASSERT_TRUE(std::isfinite(s));
      peak = std::max(peak, std::fabs(s));
      energy += double(s) * s;
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(std::sqrt(energy / clip.samples.size()), 0.02);
    const std::vector<float>& s = clip.samples;
    if (clip.loop) {
      // Across the loop point the wave moves like anywhere else in it.
      EXPECT_LE(std::fabs(s.front() - s.back()), 5.0f * rmsOfSteps(s));
    } else {
      EXPECT_LT(std::fabs(s.front()), 0.01f);
      EXPECT_LT(std::fabs(s.back()), 0.01f);
    }
    if (clip.name == "click") {
      EXPECT_LT(s.size(), 0.35 * kSynthRate) << "click objects live 0.35 s";
    }
  }
  // Comparing whole sets catches a missing clip as well as an extra one; a name made twice would
  // not show here.
  std::set<std::string> expected = loops;
  expected.insert(oneShots.begin(), oneShots.end());
  EXPECT_EQ(seen, expected);
}

TEST(AudioSynth, SameClipsEveryRun) {
  auto first = synthesizeStandardClips();
  auto second = synthesizeStandardClips();
  // The loop below indexes both vectors with one counter, so unequal sizes must end the test
  // first.
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(first[i].samples, second[i].samples) << first[i].name;
}

TEST(AudioSynth, TheLengthsWithoutSamplesAreTheSynthesizedClips) {
  const std::vector<SynthClip> made = synthesizeStandardClips(), lengths = standardClipLengths();
  ASSERT_EQ(lengths.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(made[i].name);
    EXPECT_EQ(lengths[i].name, made[i].name);
    EXPECT_EQ(lengths[i].loop, made[i].loop);
    EXPECT_EQ(lengths[i].sampleRate, made[i].sampleRate);
    EXPECT_EQ(lengths[i].frames, made[i].samples.size());
    EXPECT_EQ(made[i].frames, made[i].samples.size());
    EXPECT_TRUE(lengths[i].samples.empty());
  }
}

TEST(AudioSynth, RegisteredClipsAreFoundByName) {
  Log log;
  log.setEcho(false);
  auto device = createSilentAudioDevice(log);
  app::registerStandardClips(*device);
  for (const char* name :
       {"engine", "horn", "click", "ambient_1", "ambient_2", "ambient_3", "ambient_4", "waterfall",
        "menu_music", "coin", "purchase", "win", "fail"}) {
    ClipId clip = device->findClip(name);
    EXPECT_TRUE(clip) << name;
    EXPECT_GT(device->clipSeconds(clip), 0.0) << name;
  }
  // Neither the registration nor the thirteen lookups may have logged a line.
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace content
