/*
 * Checks that AudioSystem carries sources and the engine's listener volume to a silent device as
 * frames run. Sources play a clip by name, and the device's own log shows what it refused.
 */
#include "platform/audio/audio_system.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct AudioSystemFixture : ::testing::Test {
  Log deviceLog;
  // The initializer uses deviceLog, so that member has to be declared first.
  std::unique_ptr<AudioDevice> device = [this] {
    deviceLog.setEcho(false);
    auto d = createSilentAudioDevice(deviceLog);
    d->addClip("beep", std::vector<float>(24000, 0.5f), 48000);  // 0.5 s
    return d;
  }();
  Engine engine;  // after the device, which it must not outlive
  AudioSystemFixture() {
    engine.log().setEcho(false);
    engine.addSystem<AudioSystem>(*device);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      engine.runFrame(kFrame);
  }
};

TEST_F(AudioSystemFixture, SourcesPlayOnUnscaledTimeAndStopWhenDisabled) {
  auto& source = engine.createObject("Horn").addComponent<AudioSource>();
  source.clip = "beep";
  engine.time().setTimeScale(0.0f);  // the pause page: sounds still run out
  source.play();
  EXPECT_TRUE(source.isPlaying());
  frames(27);  // 0.45 s
  EXPECT_TRUE(source.isPlaying());
  // 33 frames make 0.55 s, past the 0.5 s clip, although scaled time stands still.
  frames(6);
  EXPECT_FALSE(source.isPlaying());

  source.loop = true;
  source.play();
  // 2 s is four times the clip's length, so only looping keeps it playing.
  frames(120);
  EXPECT_TRUE(source.isPlaying());
  source.setEnabled(false);
  EXPECT_FALSE(source.isPlaying());

  source.clip = "missing";
  // Enabled again first, so that the missing clip is what stops the play.
  source.setEnabled(true);
  source.play();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(deviceLog.contains("no clip named \"missing\""));
}

TEST_F(AudioSystemFixture, DeviceFollowsTheEnginesListenerVolume) {
  engine.setListenerVolume(0.0f);
  frames(1);
  EXPECT_EQ(device->listenerVolume(), 0.0f);
  engine.setListenerVolume(1.0f);
  frames(1);
  EXPECT_EQ(device->listenerVolume(), 1.0f);
}

}  // namespace
}  // namespace engine
