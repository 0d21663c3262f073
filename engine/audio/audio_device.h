#pragma once
// The process's audio output on OpenAL Soft. The runtimes' audio systems share it: the first one opens it,
// the last one closes it (which also finishes a WAV file being written).
//
// Output choice, made before the first open of the process (OpenAL Soft reads its configuration once):
// - by default the platform's device;
// - UseNullOutput(): OpenAL Soft's null back end, which mixes everything and outputs nothing (headless
//   runs, CI); ALSOFT_DRIVERS=null in the environment does the same;
// - UseFileOutput(path), or ENGINE_AUDIO_FILE=path in the environment: the wave back end, which writes
//   the mix in real time as a float32 stereo WAVE_FORMAT_EXTENSIBLE file.
// With none of these chosen and nothing set for OpenAL Soft in the environment, a machine with no sound
// card and no sound server gets the null back end by itself, with one line saying so: OpenAL Soft picks its
// back end once per process, so a failed open cannot be retried on another, and its ALSA attempt fills the
// terminal with errors first.
// A device that cannot be opened leaves the game running silent: one error line says so, and players
// keep their state and timing without sound.

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>

namespace engine {

class AudioClip;

class AudioDevice {
  public:
    static constexpr const char* FILE_ENVIRONMENT_VARIABLE = "ENGINE_AUDIO_FILE";

    static AudioDevice& Shared();

    // False, with a warning, once the audio library has been set up in this process.
    bool UseFileOutput(const std::filesystem::path& wavFile);
    bool UseNullOutput();
    // True once the first open was attempted: the output choice is fixed from then on.
    bool IsConfigured() const { return _configured; }

    // Whether the machine under `root` ("/" normally) has anything OpenAL Soft could play through: an ALSA
    // playback device, an OSS device, or a PulseAudio / PipeWire server (PULSE_SERVER or its socket).
    static bool HasSoundOutput(const std::filesystem::path& root);

    // Opens the device for the first user; false when it could not be opened (silent).
    bool Acquire();
    void Release();
    bool IsOpen() const { return _context != nullptr; }
    int Users() const { return _users; }
    // Counts opens, so a clip can tell that its buffer belongs to a device that is gone.
    std::uint64_t Generation() const { return _generation; }
    // The opened device's name ("No Output", "Wave File Writer", an ALSA device...); "" when closed.
    const std::string& DeviceName() const { return _deviceName; }

    // Buffers that must be dropped when the device closes.
    void TrackBuffer(AudioClip* clip) { _clips.insert(clip); }
    void UntrackBuffer(AudioClip* clip) { _clips.erase(clip); }

  private:
    AudioDevice() = default;
    bool Open();
    void Close();
    bool Configure(const std::string& drivers, const std::filesystem::path& wavFile);

    void* _device = nullptr;
    void* _context = nullptr;
    int _users = 0;
    bool _configured = false;
    std::uint64_t _generation = 0;
    std::string _deviceName;
    std::filesystem::path _configFile;  // our generated OpenAL Soft configuration, removed once read
    std::unordered_set<AudioClip*> _clips;
};

}  // namespace engine
