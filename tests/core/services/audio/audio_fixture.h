#pragma once
// The audio service as the host runs it: booted by the real host next to a game options service that
// raises its events like the real one, over settings records in a temporary assets folder.

#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/host/host_fixture.h"
#include "core/injection/inject.h"
#include "core/services/audio/audio_service.h"
#include "core/services/contracts/i_game_options_data_service.h"

namespace audiotest {

using Vant::Games::Core::Service;
using Vant::Games::Core::Services::IGameOptionsDataService;

// Options that raise their events when set and do nothing else.
class FakeGameOptions : public Service, public IGameOptionsDataService {
    VANT_INJECTION_ALIAS(IGameOptionsDataService);
    VANT_INJECT(FakeGameOptions, Service);

  public:
    bool Sound() const override { return _sound; }
    void SetSound(bool value) override { _onSound.Raise(_sound = value); }
    bool Music() const override { return _music; }
    void SetMusic(bool value) override { _onMusic.Raise(_music = value); }
    bool Vibration() const override { return _vibration; }
    void SetVibration(bool value) override { _onVibration.Raise(_vibration = value); }
    bool DarkMode() const override { return _darkMode; }
    void SetDarkMode(bool value) override { _onDarkMode.Raise(_darkMode = value); }
    engine::Event<bool>& OnSoundChanged() override { return _onSound; }
    engine::Event<bool>& OnMusicChanged() override { return _onMusic; }
    engine::Event<bool>& OnVibrationChanged() override { return _onVibration; }
    engine::Event<bool>& OnDarkModeChanged() override { return _onDarkMode; }
    void InitializeOptions() override {
        SetSound(_sound);
        SetMusic(_music);
        SetVibration(_vibration);
        SetDarkMode(_darkMode);
    }

  private:
    bool _sound = true, _music = true, _vibration = true, _darkMode = false;
    engine::Event<bool> _onSound, _onMusic, _onVibration, _onDarkMode;
};

// A clip of `seconds` made in memory.
inline engine::AudioClipRef Tone(const std::string& name, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 8000), 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = (i / 8) % 2 ? 0.3f : -0.3f;
    }
    return std::make_shared<engine::AudioClip>(name, 8000, 1, std::move(samples));
}

class AudioServiceTest : public hosttest::HostTest {
  protected:
    using AudioService = Vant::Games::Core::Services::AudioService;

    AudioServiceTest() {
        WriteCoreSettings(R"("CoreSettingsList": ["Settings/AudioSettings"])");
        WriteAsset("Settings/AudioSettings.json",
                   R"({"class": "AudioSettings", "musicChannel": "MusicBus", "gameChannel": "GameBus",
                       "uiChannel": "UiBus", "lowPitchRange": 0.9, "highPitchRange": 1.1})");
        using Vant::Games::Core::ServiceRegistration;
        // The host's order: the audio service runs before the options service.
        Vant::Games::Core::App::SetServiceRegistry({ServiceRegistration::Of<AudioService>("AudioService"),
                                                    ServiceRegistration::Of<FakeGameOptions>("Options")});
        Boot();
        StepFrame();  // the start-up runs in the host's first frame
        auto& map = Vant::Games::Core::App::Instance()->GetInjectionMap();
        audio = dynamic_cast<AudioService*>(map.Get<Vant::Games::Core::Services::IAudioService>());
        options = dynamic_cast<FakeGameOptions*>(map.Get<IGameOptionsDataService>());
    }

    // Frames until at least `seconds` of game time have passed.
    void Advance(double seconds) { Driver().AdvanceSeconds(seconds); }

    AudioService* audio = nullptr;
    FakeGameOptions* options = nullptr;
};

}  // namespace audiotest
