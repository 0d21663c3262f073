// The audio's share of a frame: the per-frame update of 1 to 256 positional players, and restarting a
// pooled effect player, on OpenAL Soft's null output (it mixes everything, outputs nothing). And decoding the
// game's music (a 6.5 MB 16-bit WAV), one of the steps a scene's preparation spreads over frames: each must
// stay well inside a frame's budget.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_listener.h"
#include "engine/audio/wav.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"

namespace {

engine::AudioClipRef Clip(double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 44100), 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = (i / 50) % 2 ? 0.2f : -0.2f;
    }
    return std::make_shared<engine::AudioClip>("bench", 44100, 1, std::move(samples));
}

void UseNullOutput() {
    ::setenv("ALSOFT_DRIVERS", "null", 0);  // unless the caller chose another output
}

void BM_FrameWithPositionalPlayers(benchmark::State& state) {
    UseNullOutput();
    engine::Runtime runtime;
    engine::SceneObject::Create("camera").AddComponent<engine::SoundListener>();
    auto clip = Clip(30.0);
    for (int i = 0; i < state.range(0); ++i) {
        auto& object = engine::SceneObject::Create("cat");
        object.GetTransform().SetPosition(
            {static_cast<float>(i % 17) * 7.0f, static_cast<float>(i / 17) * 9.0f, 0});
        auto& player = object.AddComponent<engine::AudioPlayer>();
        player.SetClip(clip);
        player.SetSpatialBlend(1.0f);
        player.SetMinDistance(5);
        player.SetMaxDistance(300);
        player.Play();
    }
    auto& audio = engine::AudioSystem::Current();
    for (auto _ : state) {
        audio.Update();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(audio.IsSilent() ? "silent (no device)" : "null device");
}
BENCHMARK(BM_FrameWithPositionalPlayers)->Arg(1)->Arg(16)->Arg(64)->Arg(256);

void BM_RestartPooledEffect(benchmark::State& state) {
    UseNullOutput();
    engine::Runtime runtime;
    auto& player = engine::SceneObject::Create("pool").AddComponent<engine::AudioPlayer>();
    auto clip = Clip(0.3);
    for (auto _ : state) {
        player.SetVolume(1.0f);
        player.SetClip(clip);
        player.SetPitch(1.02f);
        player.Play();
    }
}
BENCHMARK(BM_RestartPooledEffect);

// A stereo 16-bit 44.1 kHz WAV of `seconds`, in memory.
std::string Wav16(double seconds) {
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * 44100);
    const std::uint32_t dataBytes = frames * 4;
    std::string w;
    auto u32 = [&w](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            w.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        }
    };
    auto u16 = [&w](std::uint16_t v) {
        w.push_back(static_cast<char>(v & 0xff));
        w.push_back(static_cast<char>(v >> 8));
    };
    w += "RIFF";
    u32(36 + dataBytes);
    w += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    w += "data";
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames * 2; ++i) {
        u16(static_cast<std::uint16_t>(i * 2654435761u >> 16));
    }
    return w;
}

void BM_DecodeMusic16Bit(benchmark::State& state) {
    const std::string bytes = Wav16(36.8);  // about the size of the game's music
    for (auto _ : state) {
        std::string error;
        auto wav = engine::ParseWav(bytes, error);
        benchmark::DoNotOptimize(wav);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeMusic16Bit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
