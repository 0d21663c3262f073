#pragma once
// A player: one playback source on a scene object.
//
//   auto& player = object.AddComponent<AudioPlayer>();
//   player.SetClip(AudioClip::Load("Sounds/tap"));
//   player.SetOutputChannel(&AudioSystem::Current().Channel("UI"));
//   player.SetPitch(1.05f);     // resampled: higher and shorter
//   player.Play();
//
// Positional sound: SetSpatialBlend(1) places the sound at the object; its gain falls linearly from 1 at
// the minimum distance from the listener to 0 at the maximum, and it pans towards the object's side.
// Blends between 0 and 1 mix the plain and the positional gain. A paused player still counts as playing
// (it holds its place in the clip); Stop() or the clip's end (unless looping) ends playing. Disabling the
// player or its object stops it.
//
// A streamed clip (AudioClip::OpenStream) plays from a few short device buffers that the player refills
// from the clip's decoder each frame (in Refresh), going back to the start at the end when looping.

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

class AudioChannel;
class AudioSystem;

enum class RolloffCurve { Linear };

class AudioPlayer : public Component {
  public:
    static constexpr float MIN_PITCH = 0.05f;
    static constexpr float MAX_PITCH = 4.0f;

    AudioPlayer();
    ~AudioPlayer() override;

    const AudioClipRef& Clip() const { return _clip; }
    // Changing the clip stops the player.
    void SetClip(AudioClipRef clip);
    // Linear, clamped to [0, 1].
    float Volume() const { return _volume; }
    void SetVolume(float volume);
    // Playback rate (and pitch), clamped to [MIN_PITCH, MAX_PITCH].
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop);
    // None plays straight into the master channel.
    AudioChannel* OutputChannel() const { return _channel; }
    void SetOutputChannel(AudioChannel* channel);

    // 0: plain (no distance, no panning) ... 1: fully positional. Clamped.
    float SpatialBlend() const { return _spatialBlend; }
    void SetSpatialBlend(float blend);
    float MinDistance() const { return _minDistance; }
    void SetMinDistance(float distance);
    float MaxDistance() const { return _maxDistance; }
    void SetMaxDistance(float distance);
    RolloffCurve Rolloff() const { return _rolloff; }
    void SetRolloff(RolloffCurve curve) { _rolloff = curve; }

    // From the start of the clip; a player without a clip stays silent and does not play.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    bool IsPaused() const;
    // Seconds into the clip.
    float Time() const;

    // What the listener hears, as last worked out: volume x channel gain x positional attenuation.
    float EffectiveGain() const { return _appliedGain; }
    // The direction it is heard from, as last worked out, in the listener's frame (x right, y up, -z ahead);
    // zero for plain sound.
    Vector3 PanDirection() const { return _appliedDirection; }
    // The positional factor alone for a listener at `distance` (1 inside the minimum distance, 0 beyond
    // the maximum, linear between).
    float Attenuation(float distance) const;

    // The engine's side: apply gain and direction, advance a silent player's clock.
    void Refresh(float deltaSeconds);
    // The clip is being unloaded: stop and let go of its data.
    void DetachClipData();
    // The app went to the background (true) or came back.
    void SetHeldByBackground(bool held);
    // Device buffers a streamed play keeps queued, and frames in each: about half a second at 44.1 kHz,
    // so a frame that takes a few hundred milliseconds does not run the device dry.
    static constexpr int STREAM_BUFFERS = 6;
    static constexpr int STREAM_BUFFER_FRAMES = 4096;
    // Times a streamed play went back to its start (tests of looping).
    int StreamRestarts() const;

  protected:
    void OnDisable() override;

  private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };
    void ReleaseDeviceSource();
    // Whether this play runs on the device (else it is a silent one, timed by our own clock).
    bool OnDevice() const { return _source != 0 && (_attachedBuffer != 0 || _stream != nullptr); }
    struct Stream;
    // Starts a streamed play from the clip's start; false (the play is then silent) when the clip's
    // bytes cannot be decoded or the device gives no buffers.
    bool StartStream();
    // Decodes into the buffers the device has played and queues them again.
    void FeedStream();
    // Decodes the next buffer's worth into `buffer`; false at the end of a clip that does not loop.
    bool FillStreamBuffer(unsigned buffer);
    void ReleaseStream();
    void ApplyAll();
    void ApplyGainAndDirection();
    State CurrentState() const;

    AudioSystem* _system = nullptr;
    unsigned _source = 0;
    unsigned _attachedBuffer = 0;
    AudioClipRef _clip;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    AudioChannel* _channel = nullptr;
    float _spatialBlend = 0.0f;
    float _minDistance = 1.0f;
    float _maxDistance = 500.0f;
    RolloffCurve _rolloff = RolloffCurve::Linear;
    float _appliedGain = 1.0f;
    Vector3 _appliedDirection;
    // Our own account of the state: the truth for silent players, and how a device player's end is told
    // from a pause.
    State _state = State::Stopped;
    double _silentTime = 0;  // seconds into the clip, silent players only
    bool _heldByBackground = false;
    std::unique_ptr<Stream> _stream;  // while a streamed clip plays on the device
};

}  // namespace engine
