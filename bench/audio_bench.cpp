// Start-up cost of the synthesized sounds, and the mixer's cost per sound-card buffer.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/content/audio_synth.h"
#include "platform/audio/audio_mixer.h"

namespace {

void BM_SynthesizeStandardClips(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(content::synthesizeStandardClips());
}
// Wall time: the clips are made on worker threads.
BENCHMARK(BM_SynthesizeStandardClips)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 512-frame buffer (10.7 ms of sound) with N looping voices at gliding pitches.
void BM_MixBuffer(benchmark::State& state) {
  engine::AudioClip clip;
  clip.samples = content::synthesizeStandardClips().front().samples;
  engine::AudioMixer mixer(48000);
  std::vector<engine::VoiceId> voices;
  for (int i = 0; i < state.range(0); ++i)
    voices.push_back(mixer.play(clip, {.pitch = 1.0f + 0.05f * i, .loop = true}));
  std::vector<float> buffer(2 * 512);
  int frame = 0;
  for (auto _ : state) {
    for (engine::VoiceId v : voices)
      mixer.setPitch(v, 1.0f + 0.001f * (frame % 100));
    mixer.render(buffer);
    benchmark::DoNotOptimize(buffer.data());
    ++frame;
  }
}
BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
