/*
 * Owns the process's OpenAL device and context, counted by users: the first Acquire opens them and
 * the last Release closes them. The choice of output reaches OpenAL Soft through environment
 * variables and, for a file, a small generated configuration, so Configure has to run before the
 * device is opened. Open also probes for a sound card or server when nothing was chosen, and picks
 * the null driver where neither is found. Clips with buffers register here, and Close deletes
 * those buffers before the context goes.
 */
#include "engine/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/base/format.h"
#include "engine/base/log.h"

namespace engine {

namespace fs = std::filesystem;

AudioDevice& AudioDevice::Shared() {
    // Never destroyed: clips and players may be released during the process's exit, in any order. The
    // device itself closes when its last user (a runtime) goes.
    static AudioDevice* device = new AudioDevice();
    return *device;
}

bool AudioDevice::Configure(const std::string& drivers, const fs::path& wavFile) {
    if (_configured) {
        Log::Warning(
            Format("Audio: the output is already chosen for this process; '{0}' output is ignored", drivers));
        return false;
    }
    if (!wavFile.empty()) {
        // OpenAL Soft takes the file name from its configuration; ours is read once, at the first open.
        std::error_code ec;
        const std::string file = fs::absolute(wavFile, ec).string();
        // A line break would end the "file =" line early and turn the rest of the name into
        // further configuration.
        if (file.find_first_of("\r\n") != std::string::npos) {
            Log::Error(
                "Audio: a file name with a line break cannot be written into the output configuration");
            return false;
        }
        // A fresh file of our own (mkstemps), not a guessable name in a shared temporary folder.
        std::string pattern = (fs::temp_directory_path(ec) / "openal-output-XXXXXX.conf").string();
        // mkstemps fills in the X's in place, so pattern then holds the real path; 5 is the length
        // of ".conf", the suffix it must leave alone.
        const int fd = ::mkstemps(pattern.data(), 5);
        if (fd < 0) {
            Log::Error(Format("Audio: cannot write the output configuration in '{0}'", pattern));
            return false;
        }
        const std::string text = "[general]\ndrivers = " + drivers + "\n[wave]\nfile = " + file + "\n";
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        // Stored before the write is checked, so Open removes the file even when writing failed.
        _configFile = pattern;
        if (!written) {
            Log::Error(Format("Audio: cannot write the output configuration '{0}'", pattern));
            return false;
        }
        ::setenv("ALSOFT_CONF", _configFile.c_str(), 1);
    }
    // The environment wins over configuration files, so this also overrides an ALSOFT_DRIVERS already set.
    ::setenv("ALSOFT_DRIVERS", drivers.c_str(), 1);
    return true;
}

bool AudioDevice::HasSoundOutput(const fs::path& root) {
    std::error_code ec;
    // ALSA playback devices are /dev/snd/pcmC<card>D<device>p (capture ones end in 'c').
    for (fs::directory_iterator it(root / "dev/snd", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') {
            return true;
        }
    }
    if (fs::exists(root / "dev/dsp", ec)) {
        return true;
    }
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) {
        return true;
    }
    std::vector<fs::path> sockets{root / "run/pulse/native", root / "var/run/pulse/native",
                                  root / "run/user" / std::to_string(::getuid()) / "pulse/native"};
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        // Joining root with an absolute path would discard root, so the leading slash is stripped:
        // root /tmp/r and /run/user/1000 give /tmp/r/run/user/1000/pulse/native.
        sockets.push_back(root / fs::path(runtime).relative_path() / "pulse/native");
    }
    for (const fs::path& socket : sockets) {
        if (fs::exists(socket, ec)) {
            return true;
        }
    }
    return false;
}

bool AudioDevice::UseFileOutput(const fs::path& wavFile) {
    return Configure("wave", wavFile);
}

bool AudioDevice::UseNullOutput() {
    return Configure("null", {});
}

// The user is counted even when opening fails, so each Acquire needs its Release. Later users do
// not retry a failed open; that happens after the count has gone back to 0.
bool AudioDevice::Acquire() {
    ++_users;
    if (_users == 1) {
        return Open();
    }
    return IsOpen();
}

void AudioDevice::Release() {
    if (_users == 0) {
        return;
    }
    // After a failed open there is nothing to close, though the users were counted.
    if (--_users == 0 && IsOpen()) {
        Close();
    }
}

bool AudioDevice::Open() {
    if (!_configured) {
        if (const char* file = std::getenv(FILE_ENVIRONMENT_VARIABLE); file && *file) {
            Configure("wave", file);
        }
    }
    bool fellBack = false;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // A successful Configure has set ALSOFT_DRIVERS, so a choice made earlier also skips this
    // probe.
    if (!_configured && std::getenv("ALSOFT_DRIVERS") == nullptr && std::getenv("ALSOFT_CONF") == nullptr &&
        !HasSoundOutput("/")) {
        fellBack = Configure("null", {});
    }
#endif
    // Set before the attempt: a failed open fixes the output choice as well.
    _configured = true;
    ALCdevice* device = alcOpenDevice(nullptr);
    // The library has read the configuration by now, so the temporary file can go.
    if (_configFile.empty() == false) {
        std::error_code ec;
        fs::remove(_configFile, ec);
        _configFile.clear();
    }
    if (device == nullptr) {
        const char* drivers = std::getenv("ALSOFT_DRIVERS");
        Log::Error(
            Format("Audio: no output device could be opened (OpenAL Soft drivers: {0}); the game runs "
                   "silent. Set ALSOFT_DRIVERS=null where there is no sound card.",
                   drivers && *drivers ? drivers : "default"));
        return false;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        Log::Error(Format("Audio: the output device '{0}' refused a mixing context; the game runs silent",
                          alcGetString(device, ALC_DEVICE_SPECIFIER)));
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return false;
    }
    // Players work out distance attenuation themselves (linear, with a spatial blend), so OpenAL only pans.
    alDistanceModel(AL_NONE);
    // Stored once both exist, so IsOpen does not report a half-opened device. The raised
    // generation makes buffer numbers from an earlier open invalid.
    _device = device;
    _context = context;
    ++_generation;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    _deviceName = name ? name : "";
    if (fellBack) {
        Log::Info(
            "Audio: no sound card or sound server found; sound is mixed to OpenAL Soft's null output "
            "(silent)");
        return true;
    }
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    Log::Info(Format("Audio: output on '{0}' (drivers: {1})", _deviceName,
                     drivers && *drivers ? drivers : "default"));
    return true;
}

// Buffers are deleted while the context is still current, then the context is released and
// destroyed, and the device is closed last. TakeDeviceBuffer zeroes the clip's number, so the clip
// does not delete it again, and it leaves _clips unchanged, which keeps this loop valid.
void AudioDevice::Close() {
    for (AudioClip* clip : _clips) {
        ALuint buffer = clip->TakeDeviceBuffer();
        alDeleteBuffers(1, &buffer);
    }
    _clips.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(_context));
    alcCloseDevice(static_cast<ALCdevice*>(_device));
    _context = nullptr;
    _device = nullptr;
    _deviceName.clear();
}

}  // namespace engine
