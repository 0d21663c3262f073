#pragma once
// Counts a program's heap allocations by replacing the global operator new and delete, every form of them
// (plain, array, nothrow, aligned, sized), so that no block is made by one allocator and freed by another.
// Include it in exactly one source file of a program (one benchmark, one test): the replacements are the
// program's. Benchmarks and tests share this one copy.
//
//   const auto before = testsupport::AllocationsTotal();       // every thread, always counted
//   testsupport::CountThisThread(true);  ...  CountThisThread(false);
//   testsupport::ThisThreadAllocations();                       // this thread, only while counting
//   testsupport::MarkThisThreadNotOther(); CountOtherThreads(true); OtherThreadsAllocations();
//
// A test that wants to know where allocations come from sets a hook, called (on the counting thread, once
// per counted allocation, never re-entered) before the count goes up.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace testsupport {

namespace allocation_detail {
inline std::atomic<std::int64_t> total{0};
inline thread_local bool counting = false;
inline thread_local bool inHook = false;
inline thread_local std::int64_t count = 0;
inline thread_local void (*hook)(std::int64_t index) = nullptr;
inline std::atomic<std::int64_t> others{0};
inline std::atomic<bool> countingOthers{false};
inline thread_local bool notOther = false;

inline void Count() {
    total.fetch_add(1, std::memory_order_relaxed);
    if (!notOther && countingOthers.load(std::memory_order_relaxed)) {
        others.fetch_add(1, std::memory_order_relaxed);
    }
    if (counting && !inHook) {
        if (hook != nullptr) {
            inHook = true;  // the hook may allocate (a first backtrace does)
            hook(count);
            inHook = false;
        }
        ++count;
    }
}

inline void* Allocate(std::size_t size) {
    Count();
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t size, std::align_val_t align) {
    const std::size_t a = std::max(sizeof(void*), static_cast<std::size_t>(align));
    Count();
    if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) {
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace allocation_detail

inline std::int64_t AllocationsTotal() {
    return allocation_detail::total.load(std::memory_order_relaxed);
}
// Starts (from zero) or stops counting this thread's allocations.
inline void CountThisThread(bool on) {
    if (on) {
        allocation_detail::count = 0;
    }
    allocation_detail::counting = on;
}
inline std::int64_t ThisThreadAllocations() {
    return allocation_detail::count;
}
// Allocations on every thread but the ones marked (the frame's), while counting them is on: a program's
// helper threads (decoders). Starting resets the count.
inline void MarkThisThreadNotOther() {
    allocation_detail::notOther = true;
}
inline void CountOtherThreads(bool on) {
    if (on) {
        allocation_detail::others.store(0, std::memory_order_relaxed);
    }
    allocation_detail::countingOthers.store(on, std::memory_order_relaxed);
}
inline std::int64_t OtherThreadsAllocations() {
    return allocation_detail::others.load(std::memory_order_relaxed);
}
// Called with the allocation's index (0 for the first counted one); nullptr for none.
inline void SetThisThreadAllocationHook(void (*hook)(std::int64_t index)) {
    allocation_detail::hook = hook;
}

}  // namespace testsupport

void* operator new(std::size_t size) {
    return testsupport::allocation_detail::Allocate(size);
}
void* operator new[](std::size_t size) {
    return testsupport::allocation_detail::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testsupport::allocation_detail::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testsupport::allocation_detail::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return testsupport::allocation_detail::AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return testsupport::allocation_detail::AllocateAligned(size, align);
}
// The replacements of the counting new above; the compiler sees only malloc() and free().
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
