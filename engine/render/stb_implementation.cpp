// The one translation unit that compiles the single-header image and font libraries, and the image
// decoder's allocator (engine/render/decode_buffers.h).

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/render/decode_buffers.h"

namespace engine {
namespace {

// Every decoder buffer starts with its capacity, so a kept one can serve any request up to it.
constexpr std::size_t kHeader = 16;  // keeps the buffer 16-byte aligned
// Slots per thread. With the size cap below, a thread holds on to at most 6 x 4 MiB = 24 MiB of
// payload between decodes.
constexpr std::size_t kKeptBuffers = 6;
constexpr std::size_t kKeptMaxBytes = std::size_t{4} << 20;
constexpr std::size_t kRoundBytes = 64 * 1024;  // big buffers by whole 64 kB, so a next tile's fit

// Plain statistics across all threads; nothing is ordered by them, so relaxed increments are
// enough.
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_reused{0};

// One thread's stock of free blocks. Entries 0 to count - 1 are owned and point at the header, not
// at the payload, so they go to std::free as they are when the thread ends.
struct KeptBuffers {
    bool on = false;
    std::size_t count = 0;
    void* buffers[kKeptBuffers] = {};
    ~KeptBuffers() {
        for (std::size_t i = 0; i < count; ++i) {
            std::free(buffers[i]);
        }
    }
};
thread_local KeptBuffers t_kept;

// Takes the start of the block, not the pointer the decoder holds. The stored number leaves out
// kHeader.
std::size_t& CapacityOf(void* block) {
    return *static_cast<std::size_t*>(block);
}

}  // namespace

void ReuseDecodeBuffersOnThisThread() {
    t_kept.on = true;
}

DecodeBufferStats DecodeBuffers() {
    return {g_allocations.load(std::memory_order_relaxed), g_reused.load(std::memory_order_relaxed)};
}

namespace decode_buffers_detail {

// Best fit from this thread's stock, otherwise a new block. Threads that never turned reuse on get
// exactly the size they asked for, and the header is written either way because Free and Realloc
// read it.
void* Malloc(std::size_t size) {
    KeptBuffers& kept = t_kept;
    if (kept.on) {
        // The smallest kept buffer that holds it.
        std::size_t best = kept.count;
        for (std::size_t i = 0; i < kept.count; ++i) {
            const std::size_t c = CapacityOf(kept.buffers[i]);
            // `best == kept.count` means nothing found yet. With 64, 256 and 128 kB kept, a
            // request for 100 kB takes the 128 kB one.
            if (c >= size && (best == kept.count || c < CapacityOf(kept.buffers[best]))) {
                best = i;
            }
        }
        if (best < kept.count) {
            void* block = kept.buffers[best];
            // The last entry fills the gap, as the order of the stock does not matter.
            kept.buffers[best] = kept.buffers[--kept.count];
            g_reused.fetch_add(1, std::memory_order_relaxed);
            return static_cast<char*>(block) + kHeader;
        }
        if (size >= kRoundBytes) {
            // 100000 bytes become 2 x 65536 = 131072, and that rounded size is what gets recorded
            // as the capacity.
            size = (size + kRoundBytes - 1) / kRoundBytes * kRoundBytes;
        }
    }
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) {
        return nullptr;
    }
    CapacityOf(block) = size;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return static_cast<char*>(block) + kHeader;
}

// The block joins the stock of the thread that frees it, whichever thread allocated it.
void Free(void* p) {
    if (p == nullptr) {
        return;
    }
    void* block = static_cast<char*>(p) - kHeader;
    KeptBuffers& kept = t_kept;
    if (kept.on && CapacityOf(block) <= kKeptMaxBytes) {
        if (kept.count == kKeptBuffers) {
            // Full: the smallest goes, bigger ones serve more requests.
            std::size_t smallest = 0;
            for (std::size_t i = 1; i < kept.count; ++i) {
                if (CapacityOf(kept.buffers[i]) < CapacityOf(kept.buffers[smallest])) {
                    smallest = i;
                }
            }
            // On a tie the incoming block goes, which spares a pointless swap.
            if (CapacityOf(kept.buffers[smallest]) >= CapacityOf(block)) {
                std::free(block);
                return;
            }
            std::free(kept.buffers[smallest]);
            kept.buffers[smallest] = block;
            return;
        }
        kept.buffers[kept.count++] = block;
        return;
    }
    std::free(block);
}

void* Realloc(void* p, std::size_t size) {
    if (p == nullptr) {
        return Malloc(size);
    }
    void* block = static_cast<char*>(p) - kHeader;
    const std::size_t capacity = CapacityOf(block);
    // Rounding pays off here: a 100000 byte request holding 131072 grows to 120000 without moving.
    if (capacity >= size) {
        return p;
    }
    void* grown = Malloc(size);
    if (grown == nullptr) {
        return nullptr;  // the decoder frees `p` itself
    }
    // The requested size is not recorded, so the whole old capacity is copied; it fits because it
    // is smaller than `size`.
    std::memcpy(grown, p, capacity);
    Free(p);
    return grown;
}

}  // namespace decode_buffers_detail
}  // namespace engine

// These must come before stb_image.h is included, and all three belong together: Free and Realloc
// look for a header just before the pointer, which only Malloc writes.
#define STBI_MALLOC(size) engine::decode_buffers_detail::Malloc(size)
#define STBI_REALLOC(p, size) engine::decode_buffers_detail::Realloc(p, size)
#define STBI_FREE(p) engine::decode_buffers_detail::Free(p)

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif

#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
