/*
 * Keeps one process-wide queue tagged with the runtime it was filled under. Pushing, draining and
 * the empty test compare that tag with the current runtime, so leftovers are neither delivered nor
 * mixed with new events. It takes no lock, so callers must not use it from two threads at once.
 */
#include "engine/input/pointer_events.h"

#include "engine/scene/runtime.h"

namespace engine {

namespace {
struct Queue {
    const Runtime* owner = nullptr;
    std::vector<PointerEvent> events;
};
Queue& TheQueue() {
    static Queue q;
    return q;
}
const Runtime* CurrentRuntime() {
    return Runtime::HasCurrent() ? &Runtime::Current() : nullptr;
}
}  // namespace

void PointerEvents::Push(const PointerEvent& e) {
    Queue& q = TheQueue();
    if (q.owner != CurrentRuntime()) {
        q.events.clear();
        q.owner = CurrentRuntime();
    }
    q.events.push_back(e);
}

void PointerEvents::DrainInto(std::vector<PointerEvent>& out) {
    out.clear();
    Queue& q = TheQueue();
    if (q.owner == CurrentRuntime()) {
        // The swap hands the reader's emptied buffer to the queue, so both allocations are reused.
        out.swap(q.events);
    }
    q.events.clear();
}

std::vector<PointerEvent> PointerEvents::Drain() {
    std::vector<PointerEvent> out;
    DrainInto(out);
    return out;
}

bool PointerEvents::Empty() {
    const Queue& q = TheQueue();
    return q.events.empty() || q.owner != CurrentRuntime();
}

void PointerEvents::Clear() {
    TheQueue().events.clear();
}

}  // namespace engine
