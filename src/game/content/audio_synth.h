// The game's sounds, synthesized at start-up (the repository carries no audio files).
//
// Every clip is mono, at 48 kHz (24 kHz for the noise-based ambient loops and the waterfall, which
// have nothing above 12 kHz), and the same on every run (fixed seeds, no clock). Loops are
// built to be seamless: every tone has a whole number of cycles per loop, notes and filter
// tails that run past the end are wrapped onto the start.
//
// Clip names (the app registers them with the audio device under these names ; play the looping
// ones with loop = true):
//   "engine"      loop, 0.5 s   low diesel note at idle; raise its pitch with the revs (1..~3)
//   "horn"        0.6 s         two-tone truck air horn
//   "click"       0.04 s        UI button click (well under the 0.35 s a click object lives)
//   "ambient_1"   loop, 8 s     desert: low soft wind with a faint whistle
//   "ambient_2"   loop, 8 s     city: distant traffic rumble, mains hum, passing cars
//   "ambient_3"   loop, 8 s     snow: hissing, howling gusts
//   "ambient_4"   loop, 8 s     forest/hills: rustling leaves and bird calls
//   "waterfall"   loop, 4 s     dense rushing water
//   "menu_music"  loop, 12.8 s  chiptune loop, 8 bars at 150 BPM: bass, chord arpeggios,
//                               lead melody, drums
//   "coin"        0.45 s        coin / reward pickup
//   "purchase"    0.9 s         a truck bought in the garage: till knock, bell, coins
//   "win"         2.2 s         level complete jingle
//   "fail"        1.6 s         level fail sting
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace content {

inline constexpr int kSynthRate = 48000;

struct SynthClip {
  std::string name;
  bool loop = false;
  int sampleRate = kSynthRate;
  std::vector<float> samples;  // mono, within [-1, 1]; empty from standardClipLengths()
  std::size_t frames = 0;      // its length in samples
};

// Makes the clips side by side on short-lived worker threads (about 25-45 ms on a multi-core
// machine; bench/audio_bench.cpp measures it). Safe to call from any one thread.
std::vector<SynthClip> synthesizeStandardClips();
// The same clips with their lengths and no samples, made at once: what a device nobody hears
// needs to end and loop voices when a sound card would.
std::vector<SynthClip> standardClipLengths();

}  // namespace content
