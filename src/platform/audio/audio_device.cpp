#include "platform/audio/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace engine {

namespace {

constexpr int kBufferFrames = 512;  // ~10.7 ms at 48 kHz
constexpr int kMinClipRate = 8000;
constexpr int kMaxClipRate = 192000;
constexpr double kMaxCatchUpSeconds = 60.0;

// SDL counts bytes but the mixer takes floats: a 512-frame stereo block is 4096 bytes, so 1024
// floats.
void mixCallback(void* mixer, Uint8* stream, int bytes) {
  static_cast<AudioMixer*>(mixer)->render(
      {reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)});
}

}  // namespace

// The sound card: an SDL audio device whose callback thread drives the mixer.
class AudioDevice::Output {
 public:
  Output(SDL_AudioDeviceID device, std::string driver)
      : device_(device), driver_(std::move(driver)) {}
  ~Output() {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    // Balances the SDL_InitSubSystem in open(), and comes last because the device belongs to that
    // subsystem.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const std::string& driver() const { return driver_; }

 private:
  SDL_AudioDeviceID device_;
  std::string driver_;
};

AudioDevice::AudioDevice(Log& log) : log_(log), mixer_(std::make_unique<AudioMixer>(kSampleRate)) {}

AudioDevice::~AudioDevice() {
  settled_ = nullptr;  // nothing more is added to a device going away
  attachOutput(true);  // a card still opening is closed with the rest
  // Stop the callback before the clips it reads go away.
  output_.reset();
}

std::unique_ptr<AudioDevice> createSilentAudioDevice(Log& log) {
  // The constructor is private, so std::make_unique cannot call it; this function is a friend.
  return std::unique_ptr<AudioDevice>(new AudioDevice(log));
}

std::unique_ptr<AudioDevice> AudioDevice::open(Log& log) {
  auto goSilent = [&log](const std::string& why) {
    log.info("audio: " + why + ", running silent");
    return createSilentAudioDevice(log);
  };

  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return goSilent(std::string("no audio (") + SDL_GetError() + ")");
  const char* driverName = SDL_GetCurrentAudioDriver();
  std::string driver = driverName != nullptr ? driverName : "";
  if (driver.empty() || driver == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return goSilent("no audio device (driver " + (driver.empty() ? "none" : driver) + ")");
  }

  // Opening the card can take a tenth of a second (longer when the driver gives up on a card
  // that is not there), so it happens beside start-up; until update() finds it open, the device
  // runs silent and its voices move on as they would on the card.
  auto device = std::unique_ptr<AudioDevice>(new AudioDevice(log));
  device->driver_ = std::move(driver);
  device->opening_ = std::async(std::launch::async, [mixer = device->mixer_.get()] {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = mixCallback;
    want.userdata = mixer;
    SDL_AudioSpec have;
    // No allowed changes: SDL converts to the card's format itself, so the mixer always
    // writes float stereo at 48 kHz.
    Opened opened;
    opened.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (opened.id == 0) opened.error = SDL_GetError();
    return opened;
  });
  return device;
}

void AudioDevice::attachOutput(bool wait) {
  if (opening_.valid() &&
      (wait || opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    Opened opened = opening_.get();
    if (opened.id == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      log_.info("audio: no audio device (" + opened.error + "), running silent");
    } else {
      output_ = std::make_unique<Output>(opened.id, driver_);
      // From here the card's thread drives the mixer; the main thread has stopped advancing it.
      SDL_PauseAudioDevice(opened.id, 0);
      log_.info("audio: " + driver_ + ", " + std::to_string(kSampleRate) + " Hz stereo, " +
                std::to_string(kBufferFrames) + "-frame buffer");
    }
  }
  if (!opening_.valid() && settled_) std::exchange(settled_, nullptr)(*this);
}

void AudioDevice::whenSettled(std::function<void(AudioDevice&)> then) {
  settled_ = std::move(then);
  attachOutput(false);
}

ClipId AudioDevice::addClip(std::string name, std::vector<float> samples, int sampleRate) {
  std::size_t nonFinite = 0;
  for (float& s : samples) {
    if (!std::isfinite(s)) {
      s = 0.0f;
      ++nonFinite;
    }
    s = std::clamp(s, -1.0f, 1.0f);
  }
  AudioClip clip;
  clip.samples = std::move(samples);
  clip.sampleRate = sampleRate;
  const std::string shown = name;
  ClipId id = add(std::move(name), std::move(clip));
  if (id && nonFinite > 0)
    log_.error("audio: clip \"" + shown + "\" had " + std::to_string(nonFinite) +
               " non-finite samples, set to 0");
  return id;
}

ClipId AudioDevice::addSilentClip(std::string name, std::size_t frames, int sampleRate) {
  AudioClip clip;
  clip.silentFrames = frames;
  clip.sampleRate = sampleRate;
  return add(std::move(name), std::move(clip));
}

ClipId AudioDevice::add(std::string name, AudioClip clip) {
  auto refuse = [&](const std::string& why) {
    log_.error("audio: clip \"" + name + "\" refused: " + why);
    return ClipId{};
  };
  if (name.empty()) return refuse("empty name");
  if (findClip(name)) return refuse("name already taken");
  if (clip.frames() == 0) return refuse("no samples");
  if (clip.sampleRate < kMinClipRate || clip.sampleRate > kMaxClipRate)
    return refuse("sample rate " + std::to_string(clip.sampleRate) + " out of range");
  clips_.push_back({std::move(name), std::make_unique<const AudioClip>(std::move(clip))});
  return ClipId{static_cast<std::uint32_t>(clips_.size())};
}

void AudioDevice::addClipsLater(std::function<void(AudioDevice&)> fill) {
  fillPending();  // an earlier batch first, so clips keep the order they were given in
  pending_ = std::move(fill);
}

void AudioDevice::fillPending() const {
  // Looking up is const to callers; the card and the clips it waits for were the device's from
  // the start.
  auto& self = const_cast<AudioDevice&>(*this);
  if (settled_) self.attachOutput(true);
  if (!pending_) return;
  // Taken out first: the filler adds clips, and adding looks names up.
  std::exchange(self.pending_, nullptr)(self);
}

ClipId AudioDevice::findClip(std::string_view name) const {
  fillPending();
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].name == name) return ClipId{static_cast<std::uint32_t>(i + 1)};
  return {};
}

const AudioDevice::Clip* AudioDevice::clipEntry(ClipId id) const {
  fillPending();
  if (id.value == 0 || id.value > clips_.size()) return nullptr;
  return &clips_[id.value - 1];
}

double AudioDevice::clipSeconds(ClipId id) const {
  const Clip* entry = clipEntry(id);
  return entry != nullptr ? entry->clip->seconds() : 0.0;
}

VoiceId AudioDevice::play(ClipId id, const VoiceParams& params) {
  const Clip* entry = clipEntry(id);
  if (entry == nullptr) {
    log_.error("audio: play of unknown clip id " + std::to_string(id.value));
    return {};
  }
  VoiceId voice = mixer_->play(*entry->clip, params);
  if (!voice)
    log_.error("audio: \"" + entry->name + "\" not played: all " +
               std::to_string(AudioMixer::kMaxVoices) +
               " voices busy or the mixer is not keeping up");
  return voice;
}

VoiceId AudioDevice::play(std::string_view clipName, const VoiceParams& params) {
  ClipId id = findClip(clipName);
  if (!id) {
    log_.error("audio: no clip named \"" + std::string(clipName) + "\"");
    return {};
  }
  return play(id, params);
}

void AudioDevice::update(double seconds) {
  attachOutput(false);
  if (!output_ && std::isfinite(seconds) && seconds > 0.0) {
    // A longer gap than this is a stall, not time the sounds should catch up on.
    pendingFrames_ += std::min(seconds, kMaxCatchUpSeconds) * kSampleRate;
    double whole = std::floor(pendingFrames_);
    pendingFrames_ -= whole;
    // Nobody hears the mix: the voices only move on, in the blocks a sound card would take.
    auto frames = static_cast<std::uint64_t>(whole);
    while (frames > 0) {
      std::size_t n = std::min<std::uint64_t>(frames, kBufferFrames);
      mixer_->advance(n);
      frames -= n;
    }
  }
  if (mixer_->droppedCommands() != droppedReported_) {
    log_.error("audio: " + std::to_string(mixer_->droppedCommands() - droppedReported_) +
               " commands lost, the mixer is not keeping up");
    droppedReported_ = mixer_->droppedCommands();
  }
}

}  // namespace engine
