/*
 * Checks sound playback at two levels: a silent AudioDevice, where update() moves time and the
 * tests watch which voices still play, and the AudioMixer, whose output samples are read directly.
 * The clips are constants, ramps or square waves, so the expected values follow from volume, pan
 * and pitch by plain arithmetic. Volume and pitch changes glide, so mixer tests render past the
 * change before they compare settled values. The last test runs render() and advance() side by
 * side on two mixers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"

namespace engine {
namespace {

constexpr double kMixFrame = 1.0 / 60.0;
constexpr int kRate = 48000;

// Advances the silent device in whole 60 Hz frames, as the game loop does.
void run(AudioDevice& device, double seconds) {
  // Rounds to the nearest whole frame, so 0.45 s is 27 updates even if the division comes out
  // slightly below 27.
  for (long i = 0, n = std::lround(seconds / kMixFrame); i < n; ++i)
    device.update(kMixFrame);
}

std::vector<float> constant(std::size_t n, float value) {
  return std::vector<float>(n, value);
}

class SilentDevice : public ::testing::Test {
 protected:
  // The three clips last 0.5 s by different routes: 24000 samples at 48000 Hz, 12000 at 24000 Hz,
  // and a bare count of 12000 at 24000 Hz with no samples. A length worked out with the device's
  // rate instead of the clip's would be wrong for the last two.
  void SetUp() override {
    log.setEcho(false);
    device = createSilentAudioDevice(log);
    tone = device->addClip("tone", constant(kRate / 2, 0.5f), kRate);               // 0.5 s
    halfRate = device->addClip("half-rate", constant(kRate / 4, 0.5f), kRate / 2);  // 0.5 s
    lengthOnly = device->addSilentClip("length-only", kRate / 4, kRate / 2);        // 0.5 s
  }
  // Stands before the device, which is created with it, so that it is destroyed after the device.
  Log log;
  std::unique_ptr<AudioDevice> device;
  ClipId tone, halfRate, lengthOnly;
};

TEST_F(SilentDevice, OneShotEndsAfterItsLengthAtItsPitch) {
  struct Case {
    ClipId clip;
    float pitch;
    double seconds;
  };
  // The expected time is the clip's length over its pitch: 0.5 s at pitch 2 ends after 0.25 s, and
  // at pitch 0.5 after 1 s.
  for (const Case& c :
       {Case{tone, 1.0f, 0.5}, Case{tone, 2.0f, 0.25}, Case{tone, 0.5f, 1.0},
        Case{halfRate, 1.0f, 0.5}, Case{lengthOnly, 1.0f, 0.5}, Case{lengthOnly, 2.0f, 0.25}}) {
    SCOPED_TRACE(::testing::Message() << "clip " << c.clip.value << " pitch " << c.pitch);
    VoiceId voice = device->play(c.clip, {.pitch = c.pitch});
    ASSERT_TRUE(voice);
    // Looks 0.05 s before the end and then 0.05 s after it, which is three frames on each side.
    run(*device, c.seconds - 0.05);
    EXPECT_TRUE(device->isPlaying(voice));
    run(*device, 0.1);
    EXPECT_FALSE(device->isPlaying(voice));
  }
  EXPECT_DOUBLE_EQ(device->clipSeconds(halfRate), 0.5);
  EXPECT_DOUBLE_EQ(device->clipSeconds(lengthOnly), 0.5);
}

TEST_F(SilentDevice, ClipsAddedLaterArriveOnceBeforeTheFirstLookUp) {
  int fills = 0;
  // The callback is put off until a clip is looked up by name. Looking up "tone", which is already
  // there, sets it off as well, and it runs once however many look-ups follow.
  device->addClipsLater([&](AudioDevice& d) {
    ++fills;
    d.addClip("late", constant(kRate / 10, 0.5f), kRate);
  });
  EXPECT_EQ(fills, 0);
  EXPECT_EQ(device->findClip("tone"), tone);  // the earlier clips keep their ids
  EXPECT_EQ(fills, 1);
  VoiceId voice = device->play("late");
  EXPECT_TRUE(device->isPlaying(voice));
  EXPECT_TRUE(device->findClip("late"));
  EXPECT_EQ(fills, 1);
  // Without a card to wait for, what waits for the card runs at once.
  bool settled = false;
  device->whenSettled([&](AudioDevice& d) { settled = d.silent(); });
  EXPECT_TRUE(settled);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SilentDevice, LoopPlaysUntilStoppedAndStopTakesEffectAtOnce) {
  VoiceId voice = device->play(tone, {.loop = true});
  // 5 s is ten times the clip's length, so the voice must have wrapped round.
  run(*device, 5.0);
  EXPECT_TRUE(device->isPlaying(voice));
  device->stop(voice);
  // No update runs between the stop and this check, so isPlaying() has to answer from the stop
  // itself and not from the next mix.
  EXPECT_FALSE(device->isPlaying(voice));
  run(*device, 0.1);
  EXPECT_FALSE(device->isPlaying(voice));
}

TEST_F(SilentDevice, StaleIdsNeverReachTheVoiceThatReusesTheirSlot) {
  VoiceId old = device->play(tone, {.loop = true});
  device->stop(old);
  run(*device, 0.1);
  // Fill every voice, so one of them sits in the stopped voice's slot.
  std::vector<VoiceId> live;
  // Takes every voice there is, which also sets up the refusal further down.
  for (int i = 0; i < AudioMixer::kMaxVoices; ++i)
    live.push_back(device->play(tone));
  for (VoiceId v : live)
    ASSERT_TRUE(v);

  // These calls carry the stopped voice's id. A stop or a pitch change that reached the slot's new
  // voice would end it before the 0.3 s below are over.
  device->stop(old);
  device->setPitch(old, 8.0f);  // would end a 0.5 s voice within 0.07 s
  device->setVolume(old, 0.0f);
  EXPECT_FALSE(device->isPlaying(old));
  EXPECT_FALSE(device->isPlaying(VoiceId{}));
  // The low 32 bits name slot 999, which is beyond the last voice, so the slot number has to be
  // checked against the range before it is used.
  EXPECT_FALSE(device->isPlaying(VoiceId{(std::uint64_t{7} << 32) | 999}));  // no such slot
  run(*device, 0.3);
  for (VoiceId v : live)
    EXPECT_TRUE(device->isPlaying(v));

  // The voices are 0.3 s into their 0.5 s, so none is free. play() then returns an empty id and
  // logs a line instead of cutting off a running voice.
  EXPECT_FALSE(device->play(tone));
  EXPECT_TRUE(log.contains("voices busy"));
  // Brings the total to 0.6 s, past the end of the 0.5 s voices.
  run(*device, 0.3);
  EXPECT_TRUE(device->play(tone)) << "voices are free again once they end";
}

TEST_F(SilentDevice, PauseHoldsVoicesWhereTheyAre) {
  VoiceId voice = device->play(tone);
  run(*device, 0.25);
  device->pauseAll();
  // Four times the clip's length passes here without counting. The voice has played 0.25 s,
  // reaches 0.45 s after the next run and would be at 0.55 s after the last, so it ends there.
  run(*device, 2.0);
  EXPECT_TRUE(device->isPlaying(voice));
  device->resumeAll();
  run(*device, 0.2);
  EXPECT_TRUE(device->isPlaying(voice));
  run(*device, 0.1);
  EXPECT_FALSE(device->isPlaying(voice));
}

TEST_F(SilentDevice, BadClipsAndUnknownIdsAreErrorsNotCrashes) {
  struct Case {
    std::string name;
    std::vector<float> samples;
    int rate;
  };
  // In order: no name, a name already taken in SetUp(), no samples, a rate too low and a rate too
  // high.
  for (const Case& c :
       {Case{"", {0.1f}, kRate}, Case{"tone", {0.1f}, kRate}, Case{"empty", {}, kRate},
        Case{"slow", {0.1f}, 100}, Case{"fast", {0.1f}, 1'000'000}}) {
    SCOPED_TRACE(c.name);
    // Empties the log, so that the two lines counted below come from this case's two calls.
    log.drain();
    EXPECT_FALSE(device->addClip(c.name, c.samples, c.rate));
    // The same refusals for a clip of silence as long as those samples.
    EXPECT_FALSE(device->addSilentClip(c.name, c.samples.size(), c.rate));
    auto lines = log.drain();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[1].text, lines[0].text);
  }
  EXPECT_FALSE(device->play(ClipId{}));
  EXPECT_FALSE(device->play(ClipId{999}));
  EXPECT_EQ(device->clipSeconds(ClipId{999}), 0.0);
  EXPECT_FALSE(device->findClip("nothing"));
  // The refused second "tone" has not replaced the first, whose id still holds.
  EXPECT_EQ(device->findClip("tone"), tone);

  log.drain();
  // Bad samples do not refuse the clip: it gets an id, and the log tells how many there were, here
  // the NAN and the INFINITY.
  EXPECT_TRUE(device->addClip("dirty", {NAN, INFINITY, 0.2f}, kRate));
  EXPECT_TRUE(log.contains("2 non-finite samples"));
}

TEST(AudioDeviceOpen, WithoutAnAudioDeviceRunsSilentAfterOneInfoLine) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // Copied into a string because the pointer from getenv() may not survive the setenv() below. The
  // optional keeps a variable that was not set apart from an empty one, so that it can be unset
  // again.
  std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Log log;
  log.setEcho(false);
  auto device = AudioDevice::open(log);
  // Restored before the first ASSERT, which would leave the test on failure and pass the changed
  // variable on to later tests.
  if (saved)
    setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");

  ASSERT_TRUE(device);
  EXPECT_TRUE(device->silent());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
  VoiceId voice = device->play(device->addClip("beep", constant(kRate / 10, 0.3f), kRate));
  EXPECT_TRUE(device->isPlaying(voice));
  // The beep lasts 0.1 s, so nine frames are enough to end it.
  run(*device, 0.15);
  EXPECT_FALSE(device->isPlaying(voice));
}

// Mixer tests read the mix directly. A constant clip makes every output sample its value
// times the gains; centre pan puts it at full level on both sides.
class Mixer : public ::testing::Test {
 protected:
  // Renders into the one shared buffer and returns a reference to it, so the next call overwrites
  // what an earlier result refers to. The samples are left and right in turn, two per frame. The
  // buffer is filled with -2 first, a value beyond full scale, so a sample that render() did not
  // write stands out.
  std::vector<float>& render(std::size_t frames = 1024) {
    buffer.assign(2 * frames, -2.0f);
    mixer.render(buffer);
    return buffer;
  }
  AudioMixer mixer{kRate};
  std::vector<float> buffer;
};

// Compares each sample with the one two places back, which is the same side one frame earlier. A
// jump between two render() calls is outside what it sees.
float largestStep(const std::vector<float>& stereo) {
  float step = 0.0f;
  for (std::size_t i = 2; i < stereo.size(); ++i)
    step = std::max(step, std::fabs(stereo[i] - stereo[i - 2]));
  return step;
}

TEST_F(Mixer, ListenerVolumeScalesAndMutesWithoutAClick) {
  AudioClip level{constant(kRate, 0.5f), kRate};
  mixer.play(level, {.loop = true});
  EXPECT_FLOAT_EQ(render().back(), 0.5f);

  mixer.setListenerVolume(0.0f);
  // The fade runs within this block, and the next one must be exactly zero. With steps under 0.01,
  // falling from 0.5 takes more than 50 frames.
  EXPECT_LT(largestStep(render()), 0.01f);
  for (float s : render())
    ASSERT_EQ(s, 0.0f);

  mixer.setListenerVolume(0.5f);
  // Lets the ramp to the new volume finish, so that the next block starts at the settled 0.5 * 0.5
  // = 0.25.
  render();
  std::vector<float>& half = render();
  EXPECT_FLOAT_EQ(half[0], 0.25f);
  EXPECT_FLOAT_EQ(half[1], 0.25f);
  EXPECT_FLOAT_EQ(mixer.listenerVolume(), 0.5f);
}

TEST_F(Mixer, PanAndVolumeSetTheSideGains) {
  AudioClip level{constant(kRate, 0.5f), kRate};
  VoiceId left = mixer.play(level, {.volume = 0.8f, .loop = true, .pan = -1.0f});
  std::vector<float>& out = render();
  // The first sample is already at its full 0.5 * 0.8 = 0.4, so a new voice starts at its volume
  // without a ramp. Pan -1 leaves nothing on the right.
  EXPECT_FLOAT_EQ(out[0], 0.4f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);
  mixer.setVolume(left, 0.2f);
  EXPECT_LT(largestStep(render()), 0.01f);
  EXPECT_FLOAT_EQ(render()[0], 0.1f);
}

TEST_F(Mixer, LoudMixIsSoftLimitedInsideFullScale) {
  // A square wave at full scale on every voice: 64 times too loud.
  std::vector<float> square(kRate);
  // The sign flips every 100 samples. The voices start together and so stay in step, which makes
  // their peaks add up instead of cancelling.
  for (std::size_t i = 0; i < square.size(); ++i)
    square[i] = (i / 100) % 2 ? 1.0f : -1.0f;
  AudioClip loud{square, kRate};
  for (int i = 0; i < AudioMixer::kMaxVoices; ++i)
    mixer.play(loud, {.loop = true});
  float peak = 0.0f;
  for (float s : render(4800)) {
    ASSERT_TRUE(std::isfinite(s));
    ASSERT_LT(std::fabs(s), 1.0f);
    peak = std::max(peak, std::fabs(s));
  }
  // The limit must not be reached by turning the whole mix far down: the peaks still come close to
  // full scale.
  EXPECT_GT(peak, 0.95f);
}

TEST_F(Mixer, PitchGlidesToItsNewValue) {
  // On a rising ramp the output's slope is the playback rate.
  std::vector<float> ramp(kRate);
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = 0.5f * i / kRate;
  AudioClip clip{ramp, kRate};
  VoiceId voice = mixer.play(clip, {});
  auto slope = [](const std::vector<float>& out, std::size_t frame) {
    return out[2 * frame + 2] - out[2 * frame];
  };
  // The slope at pitch 1, which the later slopes are measured against.
  const float base = slope(render(256), 100);
  mixer.setPitch(voice, 2.0f);
  EXPECT_LT(slope(render(256), 0), 1.1f * base) << "the pitch must not jump";
  // A quarter of a second for the glide to finish. At pitch 2 this reads up to 24000 of the ramp's
  // 48000 samples, so the clip does not run out before the last measurement.
  render(kRate / 4);
  EXPECT_NEAR(slope(render(256), 100), 2.0f * base, 0.02f * base);
}

TEST_F(Mixer, AClipWithoutSamplesAddsNothingAndEndsAfterItsLength) {
  AudioClip level{constant(kRate, 0.5f), kRate};
  // Without samples the length comes from the third value, 4800 frames at 48000 Hz.
  AudioClip quiet{{}, kRate, kRate / 10};  // 0.1 s of silence
  mixer.play(level, {.loop = true});
  VoiceId voice = mixer.play(quiet, {});
  ASSERT_TRUE(voice);
  for (float s : render(kRate / 20))
    ASSERT_FLOAT_EQ(s, 0.5f);
  EXPECT_TRUE(mixer.isPlaying(voice));
  // 2400 frames have been rendered, and 2401 more make 4801, one past the clip's 4800.
  render(kRate / 20 + 1);
  EXPECT_FALSE(mixer.isPlaying(voice));
}

TEST_F(Mixer, PausedMixIsSilentAndHoldsTheVoice) {
  AudioClip level{constant(kRate / 10, 0.5f), kRate};  // 0.1 s
  VoiceId voice = mixer.play(level, {});
  mixer.setPaused(true);
  // The first block after the pause is left unchecked, which leaves room for a fade. From the next
  // one on the output must be exactly zero.
  render(kRate / 20);
  for (float s : render(kRate))
    ASSERT_EQ(s, 0.0f);
  EXPECT_TRUE(mixer.isPlaying(voice));
  mixer.setPaused(false);
  // Index 2400 is the left side of frame 1200, halfway through the block, by which time the level
  // must be full again. This block and the next make 4800 frames, the clip's whole length, so the
  // voice is over after them.
  EXPECT_FLOAT_EQ(render(kRate / 20)[kRate / 20], 0.5f);
  render(kRate / 20);
  EXPECT_FALSE(mixer.isPlaying(voice));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Output nobody hears is not mixed: advance() moves the voices exactly where render() would,
// block by block. One-shots at a gliding pitch, loops, stops, volume ramps and a pause.
TEST(MixerAdvance, VoicesEndWhereAMixedRunEndsThem) {
  AudioClip shortClip{constant(3000, 0.2f), kRate};
  AudioClip longClip{constant(20000, 0.1f), 24000};
  AudioMixer mixed{kRate}, advanced{kRate};
  // Each mixer hands out its own ids, so a voice is kept as a pair: a belongs to the mixer that
  // renders, b to the one that advances.
  struct Both {
    VoiceId a, b;
  };
  auto play = [&](const AudioClip& c, VoiceParams p) {
    return Both{mixed.play(c, p), advanced.play(c, p)};
  };
  Both oneShot = play(shortClip, {1, 1, false, 0});
  Both gliding = play(longClip, {0.5f, 0.7f, false, 0.3f});
  Both loop = play(shortClip, {0.8f, 1.3f, true, -1});
  Both stopped = play(longClip, {1, 1, true, 0});
  std::vector<float> block(2 * 480);
  // 200 blocks of 480 frames are 2 s at 48000 Hz. Each change is made on both mixers before the
  // same block, so that they stay comparable.
  for (int i = 0; i < 200; ++i) {
    if (i == 3) {
      mixed.setPitch(gliding.a, 1.6f), advanced.setPitch(gliding.b, 1.6f);
      mixed.setVolume(loop.a, 0.2f), advanced.setVolume(loop.b, 0.2f);
    }
    if (i == 20) mixed.stop(stopped.a), advanced.stop(stopped.b);
    // The pause lasts 20 blocks, or 0.2 s, in which advance() must hold the voices as render()
    // does.
    if (i == 40) mixed.setPaused(true), advanced.setPaused(true);
    if (i == 60) mixed.setPaused(false), advanced.setPaused(false);
    mixed.render(block);
    // advance() counts frames while the block holds two samples for each, hence the half.
    advanced.advance(block.size() / 2);
    // Compared after every block, so voices that end in different blocks fail here even if both
    // are over by the last one.
    for (const Both& v : {oneShot, gliding, loop, stopped})
      ASSERT_EQ(mixed.isPlaying(v.a), advanced.isPlaying(v.b)) << "block " << i;
  }
  // Three voices have ended and the loop has not, so the comparisons above covered both states.
  EXPECT_FALSE(advanced.isPlaying(oneShot.b));
  EXPECT_FALSE(advanced.isPlaying(gliding.b));
  EXPECT_FALSE(advanced.isPlaying(stopped.b));
  EXPECT_TRUE(advanced.isPlaying(loop.b));
}

}  // namespace
}  // namespace engine
