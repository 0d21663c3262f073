#pragma once
// The image decoder's working buffers (its compressed stream, the unfiltered rows, the output) kept for
// the next decode on threads that decode one tile after another: without it each tile cost a dozen
// allocations of up to a megabyte. Other threads (the main thread reading a big picture once) allocate
// and free as usual, so nothing big stays behind there.

#include <cstddef>
#include <cstdint>

namespace engine {

// From now on, on the calling thread, buffers the decoder frees are kept (a few, up to a few megabytes
// each) and handed back to its next allocations; they are freed when the thread ends.
void ReuseDecodeBuffersOnThisThread();

struct DecodeBufferStats {
    std::uint64_t allocations = 0;  // buffers the decoder had to allocate (all threads)
    std::uint64_t reused = 0;       // allocations served from a kept buffer
};
DecodeBufferStats DecodeBuffers();

}  // namespace engine
