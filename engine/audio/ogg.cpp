/*
 * Decodes Ogg Vorbis data held in memory through stb_vorbis, in two ways. OggDecoder turns a whole
 * stream into float samples in slices of time: Open, then DecodeFor until it returns false, then
 * Finish to take the result; ParseOgg runs these in one go. OggStream hands out 16-bit frames on
 * demand and can go back to the start. Neither copies the encoded bytes, so the caller must keep
 * them alive and unchanged while decoding goes on.
 */
#include "engine/audio/ogg.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

#include "engine/base/format.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {
namespace {

constexpr int MAX_CHANNELS = 2;
constexpr int MAX_SAMPLE_RATE = 768000;  // frames per second
// A bound on what a hostile header can make us reserve up front (an hour of stereo at 48 kHz).
constexpr unsigned MAX_RESERVED_FRAMES = 48000u * 3600u;

const char* Reason(int code) {
    switch (code) {
        case VORBIS_outofmem:
            return "out of memory";
        case VORBIS_unexpected_eof:
            return "the stream ends inside its headers";
        case VORBIS_invalid_setup:
            return "its setup header is invalid";
        case VORBIS_invalid_stream:
            return "not an Ogg stream";
        case VORBIS_missing_capture_pattern:
            return "not an Ogg stream";
        case VORBIS_invalid_stream_structure_version:
            return "unknown Ogg version";
        case VORBIS_invalid_first_page:
            return "its first page is invalid";
        case VORBIS_bad_packet_type:
            return "a header packet has the wrong type";
        case VORBIS_cant_find_last_page:
            return "its last page cannot be found";
        case VORBIS_incorrect_stream_serial_number:
            return "its pages belong to different streams";
        case VORBIS_seek_failed:
            return "cannot seek in the stream";
        default:
            return "the Vorbis data is damaged";
    }
}

// Lets unique_ptr close the decoder, so the early returns after a successful open do not leak it.
struct Close {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

// The caller has checked that the bytes fit an int.
std::unique_ptr<stb_vorbis, Close> OpenMemory(std::string_view bytes, std::string& error) {
    int code = 0;
    std::unique_ptr<stb_vorbis, Close> vorbis(
        stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()), &code, nullptr));
    if (!vorbis) {
        error = Format("not a readable Ogg Vorbis stream: {0}", Reason(code));
    }
    return vorbis;
}

}  // namespace

// Looks at the container's mark alone. Ogg can carry other codecs than Vorbis, so a match is a
// hint and Open decides.
bool LooksLikeOgg(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.substr(0, 4) == "OggS";
}

struct OggDecoder::Stream {
    std::unique_ptr<stb_vorbis, Close> vorbis;
    int channels = 0;
    bool ended = false;
};

OggDecoder::OggDecoder() = default;
OggDecoder::~OggDecoder() = default;

// The old stream and output are dropped first, and _stream is set last. After a failure DecodeFor
// therefore returns false and Finish reports that there are no samples.
bool OggDecoder::Open(std::string_view bytes, std::string& error) {
    _stream.reset();
    _out = WavData();
    // stb_vorbis takes the length as an int, and a larger size would not survive the cast in
    // OpenMemory.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "the file is too large";
        return false;
    }
    std::unique_ptr<stb_vorbis, Close> vorbis = OpenMemory(bytes, error);
    if (!vorbis) {
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
    if (info.channels < 1 || info.channels > MAX_CHANNELS) {
        error = Format("{0} channels (only mono and stereo play)", info.channels);
        return false;
    }
    if (info.sample_rate < 1 || info.sample_rate > static_cast<unsigned>(MAX_SAMPLE_RATE)) {
        error = Format("unsupported sample rate {0}", info.sample_rate);
        return false;
    }
    _out.sampleRate = static_cast<int>(info.sample_rate);
    _out.channels = info.channels;
    _out.bitsPerSample = 32;
    _out.isFloat = true;
    // A hint for the reservation, not a limit: DecodeFor still appends past it, and an unknown
    // length comes back as 0 and reserves nothing.
    const unsigned frames = stb_vorbis_stream_length_in_samples(vorbis.get());
    _out.samples.reserve(static_cast<std::size_t>(std::min(frames, MAX_RESERVED_FRAMES)) *
                         static_cast<std::size_t>(info.channels));
    _stream = std::make_unique<Stream>();
    _stream->vorbis = std::move(vorbis);
    _stream->channels = info.channels;
    return true;
}

// Decodes at least one chunk even for zero or negative seconds, so repeated calls make progress.
// The clock is read between chunks, so a call can run over by about one chunk. False means that
// nothing is left to decode, or that nothing is open.
bool OggDecoder::DecodeFor(double seconds) {
    if (!_stream || _stream->ended) {
        return false;
    }
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                             std::chrono::duration<double>(std::max(0.0, seconds)));
    float chunk[4096];
    const int channels = _stream->channels;
    // Whole frames: 4096 floats hold 4096 mono or 2048 stereo frames. The size passed counts
    // floats, but the result counts frames, hence got * channels below.
    const int chunkFloats = static_cast<int>(std::size(chunk)) / channels * channels;
    do {
        const int got =
            stb_vorbis_get_samples_float_interleaved(_stream->vorbis.get(), channels, chunk, chunkFloats);
        if (got <= 0) {
            _stream->ended = true;
            return false;
        }
        // The decoder's output can overshoot full scale slightly; the players expect [-1, 1].
        for (int i = 0; i < got * channels; ++i) {
            _out.samples.push_back(std::clamp(chunk[i], -1.0f, 1.0f));
        }
    } while (clock::now() < deadline);
    return true;
}

// Closes the decoder and moves the samples out. Called before DecodeFor has returned false, it
// yields just the part decoded so far.
std::optional<WavData> OggDecoder::Finish(std::string& error) {
    _stream.reset();
    if (_out.samples.empty()) {
        error = "the stream holds no samples";
        return std::nullopt;
    }
    return std::move(_out);
}

std::optional<WavData> ParseOgg(std::string_view bytes, std::string& error) {
    OggDecoder decoder;
    if (!decoder.Open(bytes, error)) {
        return std::nullopt;
    }
    // Long enough that one call normally reaches the end, yet 1e18 still fits a 64-bit clock that
    // counts nanoseconds.
    while (decoder.DecodeFor(1e9)) {
    }
    return decoder.Finish(error);
}

struct OggStream::Stream {
    std::unique_ptr<stb_vorbis, Close> vorbis;
};

OggStream::OggStream() = default;
OggStream::~OggStream() = default;

// The probe holds the stream to one or two channels, which lets the player choose between a mono
// and a stereo buffer format. It is opened but not asked to decode, and goes away on return.
bool OggStream::Open(std::string_view bytes, std::string& error) {
    _stream.reset();
    OggDecoder probe;  // the same checks of the headers as a whole decode
    if (!probe.Open(bytes, error)) {
        return false;
    }
    std::unique_ptr<stb_vorbis, Close> vorbis = OpenMemory(bytes, error);
    if (!vorbis) {
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
    _sampleRate = static_cast<int>(info.sample_rate);
    _channels = info.channels;
    _frames = stb_vorbis_stream_length_in_samples(vorbis.get());
    // A length reported as 0 is refused here, whereas OggDecoder accepts it at Open and finds out
    // by decoding.
    if (_frames == 0) {
        error = "the stream holds no samples";
        return false;
    }
    _stream = std::make_unique<Stream>();
    _stream->vorbis = std::move(vorbis);
    return true;
}

// Counts in frames, so out needs room for frames * channels values. It keeps asking until the
// request is met, so a result below frames means that the decoder had no more to give; the player
// takes 0 as the end of the clip.
int OggStream::Read(std::int16_t* out, int frames) {
    if (!_stream || frames <= 0) {
        return 0;
    }
    int done = 0;
    while (done < frames) {
        const int got = stb_vorbis_get_samples_short_interleaved(
            _stream->vorbis.get(), _channels, out + static_cast<std::ptrdiff_t>(done) * _channels,
            (frames - done) * _channels);
        if (got <= 0) {
            break;
        }
        done += got;
    }
    return done;
}

// Returns false before a successful Open, which StartStream relies on to open a new stream's
// decoder.
bool OggStream::Rewind() {
    return _stream && stb_vorbis_seek_start(_stream->vorbis.get()) != 0;
}

}  // namespace engine
