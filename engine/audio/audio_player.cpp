/*
 * Plays a clip in one of three ways: as a whole buffer attached to an OpenAL source, as a queue of
 * short buffers refilled while it plays, or silently against a clock of its own. Play picks the
 * way, and OnDevice() tells the first two from the third. Refresh is the per-frame step: it
 * updates gain and direction, then feeds the queue, advances the silent clock or notices that the
 * device has finished. Attached buffer and stream belong to the current clip, so both are let go
 * when it changes or unloads.
 */
#include "engine/audio/audio_player.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include <cstdint>
#include <vector>

#include "engine/audio/audio_channel.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/ogg.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Clamps, sending NaN to the low end.
float Clamp(float v, float low, float high) {
    // A comparison with NaN is false, so NaN falls to low; tested as v < low instead, it would
    // pass through.
    return v >= low ? std::min(v, high) : low;
}

constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;

}  // namespace

AudioPlayer::AudioPlayer() {
    // Without a runtime _system stays null and _source 0; such a player keeps its settings but
    // plays on the silent clock.
    if (!Runtime::HasCurrent()) {
        return;
    }
    _system = &AudioSystem::Current();
    _system->Register(this);
    if (!_system->IsSilent()) {
        // Clears any error left by an earlier call, so the check below speaks for alGenSources
        // alone.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() == AL_NO_ERROR) {
            _source = source;
            // Every source sits at the listener; gain and direction are set from the scene each frame.
            alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(_source, AL_POSITION, 0, 0, 0);
        } else {
            Log::Warning("Audio: the device has no more players to give; this one plays silent");
        }
    }
}

// The state of one streamed play. The decoder reads bytes in place, so bytes is declared first and
// thus destroyed after it.
struct AudioPlayer::Stream {
    std::shared_ptr<const std::string> bytes;  // the clip's, kept while they are decoded
    OggStream decoder;
    ALuint buffers[STREAM_BUFFERS] = {};
    int frames[STREAM_BUFFERS] = {};  // in each buffer as last filled
    std::vector<std::int16_t> scratch;
    std::uint64_t playedFrames = 0;  // of the buffers played through since the start, modulo the length
    int restarts = 0;
    bool ended = false;  // the decoder reached the end of a clip that does not loop
};

AudioPlayer::~AudioPlayer() {
    if (_system) {
        _system->Unregister(this);
    }
    ReleaseDeviceSource();
}

int AudioPlayer::StreamRestarts() const {
    return _stream ? _stream->restarts : 0;
}

// Leaves OnDevice() false for a play that was streamed, so a play that loses its stream this way
// counts as silent.
void AudioPlayer::ReleaseStream() {
    if (!_stream) {
        return;
    }
    if (_source != 0) {
        // Queued buffers cannot be deleted: the source lets go of them first.
        alSourceStop(_source);
        alSourcei(_source, AL_BUFFER, 0);
    }
    alDeleteBuffers(STREAM_BUFFERS, _stream->buffers);
    _stream.reset();
}

// Gathers up to STREAM_BUFFER_FRAMES frames, carrying on across the loop point so that no gap is
// heard there. With 1000 frames left in a longer looping clip, it reads 1000, gets 0, rewinds and
// reads 3096 more. The buffer must not be queued, since AL refuses new data for a queued one.
bool AudioPlayer::FillStreamBuffer(unsigned buffer) {
    Stream& s = *_stream;
    const int channels = s.decoder.Channels();
    s.scratch.resize(static_cast<std::size_t>(STREAM_BUFFER_FRAMES) * static_cast<std::size_t>(channels));
    int got = 0;
    bool rewound = false;
    while (got < STREAM_BUFFER_FRAMES && !s.ended) {
        const int n = s.decoder.Read(s.scratch.data() + static_cast<std::ptrdiff_t>(got) * channels,
                                     STREAM_BUFFER_FRAMES - got);
        got += n;
        if (n > 0) {
            // Frames since the last rewind show that the clip is not empty, so another rewind may
            // follow: a looping clip of 1500 frames fills a buffer as 1500 + 1500 + 1096, with two
            // restarts.
            rewound = false;
            continue;
        }
        // The end: on from the start when looping (once per buffer, so an empty stream cannot spin).
        if (_loop && !rewound && s.decoder.Rewind()) {
            rewound = true;
            ++s.restarts;
        } else {
            // Stays set until StartStream clears it, so later fills return false without asking
            // the decoder again.
            s.ended = true;
        }
    }
    // A partly filled buffer still goes out, so the tail of the clip is heard; one without frames
    // must stay off the queue.
    if (got == 0) {
        return false;
    }
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, s.scratch.data(),
                 static_cast<ALsizei>(static_cast<std::size_t>(got) * channels * sizeof(std::int16_t)),
                 s.decoder.SampleRate());
    for (int i = 0; i < STREAM_BUFFERS; ++i) {
        if (s.buffers[i] == buffer) {
            s.frames[i] = got;
        }
    }
    return true;
}

// Queues the first buffers without starting the source, which Play does. An existing stream is
// reused: a replay of the same bytes needs just a rewind, not a new decoder.
bool AudioPlayer::StartStream() {
    if (!_stream) {
        auto s = std::make_unique<Stream>();
        alGetError();
        alGenBuffers(STREAM_BUFFERS, s->buffers);
        if (alGetError() != AL_NO_ERROR) {
            Log::Error(Format("Audio: no buffers to stream clip '{0}'; it plays silent", _clip->Name()));
            return false;
        }
        // Owned by the player from here on, so that the failures below can free the device buffers
        // through ReleaseStream.
        _stream = std::move(s);
    }
    Stream& s = *_stream;
    // Stopping and detaching empties the queue of the last play, so its buffers can be filled
    // again. It also frees the source from a whole buffer, as AL will not queue on a source that
    // has one attached.
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    _attachedBuffer = 0;
    std::string error;
    if (!_clip->IsLoaded()) {
        _clip->Reload();  // unloaded by a scene that went: read again, as a whole clip is
    }
    // A new Stream has null bytes. Should the clip's be null too, Rewind fails on the unopened
    // decoder and the block below still reports it.
    if (s.bytes != _clip->StreamBytes() || !s.decoder.Rewind()) {
        s.bytes = _clip->StreamBytes();
        if (!s.bytes || !s.decoder.Open(*s.bytes, error)) {
            Log::Error(Format("Audio: clip '{0}' cannot be streamed: {1}; it plays silent", _clip->Name(),
                              s.bytes ? error : std::string("it is unloaded")));
            ReleaseStream();
            return false;
        }
    }
    s.playedFrames = 0;
    s.restarts = 0;
    s.ended = false;
    int queued = 0;
    // A short clip may not need all the buffers: 5000 frames without looping fill one with 4096
    // and one with 904, and the third fill ends the loop.
    for (ALuint b : s.buffers) {
        if (!FillStreamBuffer(b)) {
            break;
        }
        alSourceQueueBuffers(_source, 1, &b);
        ++queued;
    }
    if (queued == 0) {
        ReleaseStream();
        return false;
    }
    return true;
}

// Needs a stream and a source. Finished buffers come off the queue oldest first, are counted into
// playedFrames, and go back to the end of the queue with new frames.
void AudioPlayer::FeedStream() {
    Stream& s = *_stream;
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    // Seconds back to whole frames. The 0.5 rounds to the nearest, since a length a hair short of
    // a whole frame would otherwise lose one.
    const std::uint64_t length =
        static_cast<std::uint64_t>(static_cast<double>(_clip->Length()) * s.decoder.SampleRate() + 0.5);
    for (; processed > 0; --processed) {
        ALuint b = 0;
        alSourceUnqueueBuffers(_source, 1, &b);
        for (int i = 0; i < STREAM_BUFFERS; ++i) {
            if (s.buffers[i] == b) {
                s.playedFrames += static_cast<std::uint64_t>(s.frames[i]);
            }
        }
        // Keeps the count inside the clip when looping: with a length of 10000 frames, three full
        // buffers make 12288, which wraps to 2288.
        if (length > 0) {
            s.playedFrames %= length;
        }
        // A buffer that gets no frames stays off the queue. The queue thus drains at the end of
        // the clip, and its being empty is what marks the end below.
        if (FillStreamBuffer(b)) {
            alSourceQueueBuffers(_source, 1, &b);
        }
    }
    ALint queued = 0, state = AL_STOPPED;
    alGetSourcei(_source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (queued == 0) {
        _state = State::Stopped;  // played to the end
        _silentTime = 0;
    } else if (state != AL_PLAYING && state != AL_PAUSED) {
        alSourcePlay(_source);  // ran dry (a long frame) before the refill: on from where it is
    }
}

// The stream goes first, because emptying its queue needs the source to exist still.
void AudioPlayer::ReleaseDeviceSource() {
    ReleaseStream();
    if (_source != 0) {
        ALuint source = _source;
        alDeleteSources(1, &source);
        _source = 0;
        _attachedBuffer = 0;
    }
}

// Setting the same clip again returns early and does not interrupt it. For another clip the old
// data is detached here, and Play attaches the new.
void AudioPlayer::SetClip(AudioClipRef clip) {
    if (clip == _clip) {
        return;
    }
    Stop();
    ReleaseStream();
    if (_source != 0 && _attachedBuffer != 0) {
        alSourcei(_source, AL_BUFFER, 0);
    }
    _attachedBuffer = 0;
    _clip = std::move(clip);
}

void AudioPlayer::SetVolume(float volume) {
    _volume = Clamp(volume, 0.0f, 1.0f);
    ApplyGainAndDirection();
}

void AudioPlayer::SetPitch(float pitch) {
    _pitch = Clamp(pitch, MIN_PITCH, MAX_PITCH);
    if (_source != 0) {
        alSourcef(_source, AL_PITCH, _pitch);
    }
}

void AudioPlayer::SetLoop(bool loop) {
    _loop = loop;
    // A stream has no device flag to change: FillStreamBuffer reads _loop when it reaches the
    // clip's end, so buffers already queued play out as they were filled.
    if (_source != 0 && !_stream) {
        alSourcei(_source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void AudioPlayer::SetOutputChannel(AudioChannel* channel) {
    _channel = channel;
    ApplyGainAndDirection();
}

void AudioPlayer::SetSpatialBlend(float blend) {
    _spatialBlend = Clamp(blend, 0.0f, 1.0f);
    ApplyGainAndDirection();
}

void AudioPlayer::SetMinDistance(float distance) {
    _minDistance = Clamp(distance, 0.0f, 1e30f);
    ApplyGainAndDirection();
}

void AudioPlayer::SetMaxDistance(float distance) {
    _maxDistance = Clamp(distance, 0.0f, 1e30f);
    ApplyGainAndDirection();
}

// The minimum is tested first, so a maximum at or below it gives a plain step from 1 to 0, and the
// division is reached only when the maximum is larger. With 1 and 500, a distance of 250.5 gives
// 0.5.
float AudioPlayer::Attenuation(float distance) const {
    if (distance <= _minDistance) {
        return 1.0f;
    }
    if (distance >= _maxDistance) {
        return 0.0f;
    }
    return 1.0f - (distance - _minDistance) / (_maxDistance - _minDistance);
}

void AudioPlayer::Play() {
    if (!_clip) {
        return;
    }
    if (!Enabled() || IsDestroyed() || !Object().ActiveInHierarchy()) {
        Log::Warning(Format("Audio: '{0}' cannot play on '{1}', which is not active", _clip->Name(), Name()));
        return;
    }
    if (_source != 0 && _clip->IsStreamed()) {
        StartStream();
    } else if (_source != 0) {
        const unsigned buffer = _clip->DeviceBuffer();
        // AL refuses to change the buffer of a playing source. The stop is also what makes a
        // paused source start from the beginning, as alSourcePlay would otherwise resume it.
        alSourceStop(_source);
        if (buffer != _attachedBuffer) {
            alSourcei(_source, AL_BUFFER, static_cast<ALint>(buffer));
            _attachedBuffer = buffer;
        }
    }
    _state = State::Playing;
    _silentTime = 0;
    // After the stream is set up, as the looping flag depends on it, and before the source starts,
    // so the first samples have the right pitch and gain.
    ApplyAll();
    if (OnDevice() && !_heldByBackground) {
        alSourcePlay(_source);
    }
}

void AudioPlayer::Stop() {
    _state = State::Stopped;
    _silentTime = 0;
    if (_source != 0) {
        alSourceStop(_source);
    }
}

void AudioPlayer::Pause() {
    // CurrentState rather than _state: a whole clip may have ended on the device since the last
    // Refresh, and then there is nothing to pause.
    if (CurrentState() != State::Playing) {
        return;
    }
    _state = State::Paused;
    if (OnDevice()) {
        alSourcePause(_source);
    }
}

void AudioPlayer::UnPause() {
    if (CurrentState() != State::Paused) {
        return;
    }
    _state = State::Playing;
    if (OnDevice() && !_heldByBackground) {
        alSourcePlay(_source);  // from where it was paused
    }
}

AudioPlayer::State AudioPlayer::CurrentState() const {
    // A stream's end is seen by FeedStream; between refills the device may stop on an empty queue.
    if (_state == State::Stopped || !OnDevice() || _stream) {
        return _state;
    }
    ALint deviceState = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &deviceState);
    // The device stops a clip that reached its end; a device pause is ours (or the background's).
    return deviceState == AL_PLAYING || deviceState == AL_PAUSED ? _state : State::Stopped;
}

bool AudioPlayer::IsPlaying() const {
    return CurrentState() != State::Stopped;
}

bool AudioPlayer::IsPaused() const {
    return CurrentState() == State::Paused;
}

float AudioPlayer::Time() const {
    if (CurrentState() == State::Stopped) {
        return 0.0f;
    }
    if (_stream) {
        // AL's offset counts within the queue, from the first buffer not yet played through.
        ALint offset = 0;
        alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
        const double rate = _stream->decoder.SampleRate();
        const double at =
            static_cast<double>(_stream->playedFrames + static_cast<std::uint64_t>(offset)) / rate;
        // playedFrames is already wrapped, but the offset may run past the loop point: 8192 played
        // plus 2500 in a clip of 10000 frames is frame 692.
        const double length = _clip->Length();
        return static_cast<float>(length > 0 ? std::fmod(at, length) : at);
    }
    if (OnDevice()) {
        ALfloat seconds = 0;
        alGetSourcef(_source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    return static_cast<float>(_silentTime);
}

// _state is left alone, so on return the players still marked Playing go on, while one the user
// paused stays paused.
void AudioPlayer::SetHeldByBackground(bool held) {
    if (held == _heldByBackground) {
        return;
    }
    _heldByBackground = held;
    if (!OnDevice() || _state != State::Playing) {
        return;
    }
    if (held) {
        alSourcePause(_source);
    } else {
        alSourcePlay(_source);
    }
}

// _clip itself is kept, so a later Play can ask it for its data again. The source must let go
// first because AL will not delete a buffer that is attached.
void AudioPlayer::DetachClipData() {
    Stop();
    ReleaseStream();
    if (_source != 0 && _attachedBuffer != 0) {
        alSourcei(_source, AL_BUFFER, 0);
    }
    _attachedBuffer = 0;
}

void AudioPlayer::OnDisable() {
    Stop();
}

void AudioPlayer::ApplyAll() {
    if (_source != 0) {
        alSourcef(_source, AL_PITCH, _pitch);
        // A stream loops by going back to its start; a looping queue would replay its few buffers.
        alSourcei(_source, AL_LOOPING, _loop && !_stream ? AL_TRUE : AL_FALSE);
    }
    ApplyGainAndDirection();
}

void AudioPlayer::ApplyGainAndDirection() {
    if (_system == nullptr) {
        _appliedGain = _volume;
        return;
    }
    float gain = _volume * (_channel ? _channel->EffectiveGain() : _system->Master().EffectiveGain());
    // Towards the listener's front (AL's -z) when plain; towards the object when positional.
    float x = 0, y = 0, z = 0;
    if (_spatialBlend > 0.0f && IsCreated() && !IsDestroyed()) {
        const Vector3 offset = GetTransform().Position() - _system->ListenerPosition();
        const float distance = offset.Length();
        // The blend moves the factor from 1 towards the attenuation: attenuation 0.5 at blend 0.5
        // gives 0.75.
        gain *= 1.0f + (Attenuation(distance) - 1.0f) * _spatialBlend;
        // Right on top of the listener there is no direction to divide out; the sound stays
        // centred.
        if (distance > 1e-6f) {
            // Into the listener's frame (it turns about z), then world +z (into the screen) to AL's -z.
            const float a = -_system->ListenerRotation() * DEGREES_TO_RADIANS;
            // Turning by minus the listener's rotation: with the listener at 90 degrees, an object
            // at world +y comes out at x = 1, its right.
            const float lx = (offset.x * std::cos(a) - offset.y * std::sin(a)) / distance;
            const float ly = (offset.x * std::sin(a) + offset.y * std::cos(a)) / distance;
            const float lz = -offset.z / distance;
            x = lx * _spatialBlend;
            y = ly * _spatialBlend;
            // Mixes straight ahead (0, 0, -1) with the object's direction, so at blend 0.5 an
            // object on the right is heard from (0.5, 0, -0.5).
            z = -(1.0f - _spatialBlend) + lz * _spatialBlend;
        }
    }
    // Most players hold still: the device hears only of changes (it starts at gain 1 from the centre).
    const Vector3 direction{x, y, z};
    if (_source != 0 && gain != _appliedGain) {
        alSourcef(_source, AL_GAIN, gain);
    }
    if (_source != 0 && !(direction == _appliedDirection)) {
        alSource3f(_source, AL_POSITION, x, y, z);
    }
    // Recorded without a source too, since EffectiveGain() and PanDirection() report these values.
    _appliedGain = gain;
    _appliedDirection = direction;
}

void AudioPlayer::Refresh(float deltaSeconds) {
    ApplyGainAndDirection();
    if (_state == State::Playing && !OnDevice() && !_heldByBackground) {
        const double length = _clip ? _clip->Length() : 0.0;
        // Pitch is also the playback rate, so half a second at pitch 2 moves the clock by one
        // second.
        _silentTime += static_cast<double>(deltaSeconds) * _pitch;
        if (_silentTime >= length) {
            if (_loop && length > 0) {
                // Keeps the overshoot, so loops do not drift: 2.25 s in a clip of 2 s becomes 0.25
                // s.
                _silentTime = std::fmod(_silentTime, length);
            } else {
                Stop();
            }
        }
    } else if (_state == State::Playing && _stream && !_heldByBackground) {
        FeedStream();
    } else if (_state != State::Stopped && OnDevice() && CurrentState() == State::Stopped) {
        _state = State::Stopped;
    }
}

}  // namespace engine
