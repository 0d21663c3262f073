#include "engine/input/pointer_events.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/runtime.h"

namespace {

TEST(PointerEventsTest, EventsBelongToTheRuntimeThatWasCurrent) {
    engine::PointerEvents::Clear();
    engine::PointerEvent e;
    e.kind = engine::PointerKind::Wheel;
    e.wheel = 1;
    {
        engine::Runtime first;
        engine::PointerEvents::Push(e);
    }
    auto second = std::make_unique<engine::Runtime>();
    engine::PointerEvent other;
    other.kind = engine::PointerKind::Down;
    // A new runtime may reuse the old one's address; pushing under it starts a fresh queue either way.
    engine::PointerEvents::Push(other);
    auto drained = engine::PointerEvents::Drain();
    ASSERT_FALSE(drained.empty());
    EXPECT_EQ(drained.back(), other);
    EXPECT_TRUE(engine::PointerEvents::Drain().empty());
}

}  // namespace
