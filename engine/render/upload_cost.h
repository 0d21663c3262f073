#pragma once
// What uploading texture bytes to the GPU costs on this machine, as the renderer measures it: a running
// average of seconds per byte. Streaming uses it to upload only what fits in its time budget per frame.
// Main thread only.

#include <cstddef>

namespace engine {

class UploadCost {
  public:
    // Before any measurement: about 0.3 ms per megabyte, a middling phone GPU.
    static constexpr double kDefaultSecondsPerByte = 0.3e-3 / (1 << 20);

    static void Record(std::size_t bytes, double seconds) {
        if (bytes < 4096 || seconds < 0) {
            return;  // too small to say anything about the rate
        }
        double rate = seconds / static_cast<double>(bytes);
        s_secondsPerByte = s_samples == 0 ? rate : s_secondsPerByte * 0.8 + rate * 0.2;
        ++s_samples;
    }
    static double SecondsPerByte() { return s_samples == 0 ? kDefaultSecondsPerByte : s_secondsPerByte; }
    static double SecondsFor(std::size_t bytes) { return SecondsPerByte() * static_cast<double>(bytes); }
    static void Reset() {
        s_samples = 0;
        s_secondsPerByte = kDefaultSecondsPerByte;
    }

  private:
    static inline double s_secondsPerByte = kDefaultSecondsPerByte;
    static inline long s_samples = 0;
};

}  // namespace engine
