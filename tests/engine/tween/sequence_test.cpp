/*
 * Plays sequences of tweens on a simulated clock and checks the order of their callbacks, the
 * positions they leave behind and how they end. Most tests build a timeline, step frames and
 * compare a shared log of start and end entries with the expected order. Others cover loops,
 * nesting, targets that are destroyed midway and misuse that must be logged without changing the
 * timeline. A tween handed to a sequence is driven by that sequence from then on, so killing or
 * completing the sequence also decides what happens to the tween.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "support/engine_fixture.h"

namespace {

using engine::Ease;
using engine::SceneObject;
using engine::SequenceHandle;
using engine::Tween;
using engine::TweenHandle;

class SequenceTest : public testsupport::EngineTest {
  protected:
    // A quarter second is exact in binary, so times such as 0.5 s and 1.5 s fall exactly on a
    // frame.
    SequenceTest() { Driver().SetFrameSeconds(0.25); }
    // The lambdas keep the name pointer, not a copy of the text, so pass a string literal or
    // something else that outlives the tween. The target y is read when the tween is made, not
    // when it starts.
    TweenHandle MoveX(SceneObject& o, float x, float seconds, const char* name) {
        return Tween::Move(o.GetTransform(), {x, o.GetTransform().Position().y, 0}, seconds)
            .SetEase(Ease::Linear)
            .OnStart([this, name] { log.push_back(std::string(name) + " start"); })
            .OnComplete([this, name] { log.push_back(std::string(name) + " end"); });
    }
    // A: 0..1 s, B joined with A: 0..0.5 s, a 0.5 s interval, a callback at 1.5 s, C: 1.5..2 s.
    SequenceHandle Build(SceneObject& a, SceneObject& b) {
        return Tween::Sequence()
            .Append(MoveX(a, 4, 1, "A"))
            .Join(MoveX(b, 2, 0.5f, "B"))
            .AppendInterval(0.5f)
            .AppendCallback([this] { log.push_back("callback"); })
            .Append(MoveX(a, 8, 0.5f, "C"))
            .OnComplete([this] { log.push_back("sequence end"); });
    }
    std::vector<std::string> log;
    // At 1.5 s the callback and the start of C fall together; the one appended first goes first.
    // The sequence's own completion comes after that of its last tween.
    const std::vector<std::string> expected{"A start",  "B start", "B end", "A end",
                                            "callback", "C start", "C end", "sequence end"};
};

TEST_F(SequenceTest, RunsAppendedJoinedIntervalAndCallbackInTimelineOrder) {
    SceneObject& a = SceneObject::Create("A");
    SceneObject& b = SceneObject::Create("B");
    SequenceHandle s = Build(a, b);
    // A takes 1 s, the interval 0.5 s and C 0.5 s. B adds nothing because it runs beside A and
    // ends earlier.
    EXPECT_DOUBLE_EQ(s.Duration(), 2.0);
    StepFrames(2);  // 0.5 s
    EXPECT_FLOAT_EQ(a.GetTransform().Position().x, 2);
    EXPECT_FLOAT_EQ(b.GetTransform().Position().x, 2);
    StepFrames(3);  // 1.25 s: in the interval
    EXPECT_FLOAT_EQ(a.GetTransform().Position().x, 4);
    // The four entries are the starts and ends of A and B; an interval logs nothing.
    EXPECT_EQ(log.size(), 4u);
    StepFrame();  // 1.5 s
    EXPECT_EQ(log.size(), 6u);
    StepFrame();  // 1.75 s: C started from where A ended
    // Half of C's 0.5 s has passed, so x is half way from 4 to 8. A start value read when C was
    // built would have been 0 and given 4.
    EXPECT_FLOAT_EQ(a.GetTransform().Position().x, 6);
    // One frame reaches the end at 2 s; the other three would expose callbacks that fire again.
    StepFrames(4);
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, OneLongFrameKeepsTheSameOrder) {
    SceneObject& a = SceneObject::Create("A");
    SceneObject& b = SceneObject::Create("B");
    Build(a, b);
    // One 10 s frame swallows the whole 2 s timeline, so events must be ordered by their time in
    // it: B ends at 0.5 s, before A at 1 s.
    Driver().SetFrameSeconds(10);
    StepFrame();
    EXPECT_EQ(log, expected);
    EXPECT_FLOAT_EQ(a.GetTransform().Position().x, 8);
}

TEST_F(SequenceTest, CompleteRunsTheRestInOrder) {
    SceneObject& a = SceneObject::Create("A");
    SceneObject& b = SceneObject::Create("B");
    SequenceHandle s = Build(a, b);
    StepFrame();
    // The starts of A and B are already logged after one frame and must not be repeated; only the
    // remaining six entries may be added.
    s.Complete();
    EXPECT_EQ(log, expected);
    EXPECT_FLOAT_EQ(a.GetTransform().Position().x, 8);
    StepFrames(10);
    EXPECT_EQ(log.size(), expected.size());
}

TEST_F(SequenceTest, KillingTheSequenceStopsItsTweensSilently) {
    SceneObject& a = SceneObject::Create("A");
    TweenHandle move = MoveX(a, 4, 1, "A");
    SequenceHandle s = Tween::Sequence().Append(move).OnComplete([this] { log.push_back("sequence end"); });
    StepFrame();
    s.Kill();
    EXPECT_FALSE(move.IsActive());
    StepFrames(8);
    EXPECT_EQ(log, (std::vector<std::string>{"A start"}));
    // A quarter of the way to 4: a kill leaves the value where the last frame put it.
    EXPECT_FLOAT_EQ(a.GetTransform().Position().x, 1);
}

TEST_F(SequenceTest, TweenWhoseTargetDiesDropsOutAndTheSequenceStillCompletes) {
    // Like a hint: move the camera, then flash an item; the item may go away meanwhile.
    SceneObject& camera = SceneObject::Create("Camera");
    SceneObject& item = SceneObject::Create("Item");
    int completed = 0;
    Tween::Sequence()
        .Append(MoveX(camera, 4, 1, "camera"))
        .Append(MoveX(item, 1, 0.5f, "flash"))
        .Append(MoveX(camera, 0, 0.5f, "back"))
        .OnComplete([&] { ++completed; });
    StepFrames(2);
    // Destroyed at 0.5 s, before its tween's turn at 1 s, so neither flash entry may appear in the
    // log.
    SceneObject::Destroy(&item);
    // These 2.5 s outlast the full 2 s timeline, so the test passes whether or not the dead
    // tween's half second is still waited out.
    StepFrames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"camera start", "camera end", "back start", "back end"}));
    EXPECT_FLOAT_EQ(camera.GetTransform().Position().x, 0);
}

TEST_F(SequenceTest, SequenceWithATargetDiesWithIt) {
    SceneObject& owner = SceneObject::Create("Owner");
    int calls = 0;
    Tween::Sequence().AppendInterval(1).AppendCallback([&] { ++calls; }).SetTarget(&owner);
    StepFrame();
    // The callback is due at 1 s and the owner goes at 0.25 s. The frames that follow run well
    // past the due time.
    SceneObject::Destroy(&owner);
    StepFrames(8);
    EXPECT_EQ(calls, 0);
}

TEST_F(SequenceTest, RestartLoopsReplayTheTimelineFromTheSameStart) {
    SceneObject& a = SceneObject::Create("A");
    int completed = 0, callbacks = 0;
    Tween::Sequence()
        .Append(MoveX(a, 4, 1, "A"))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(2)
        .OnComplete([&] { ++completed; });
    StepFrames(6);  // 1.5 s: second loop, half way
    // The second loop must put x back to 0 before it plays, or the move would start at 4 and stay
    // there.
    EXPECT_FLOAT_EQ(a.GetTransform().Position().x, 2);
    StepFrames(2);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(a.GetTransform().Position().x, 4);
}

TEST_F(SequenceTest, IncrementalLoopsContinueFromWhereTheLastLoopEnded) {
    SceneObject& a = SceneObject::Create("A");
    Tween::Sequence()
        .Append(Tween::MoveLocal(a.GetTransform(), {1, 0, 0}, 0.5f).SetRelative().SetEase(Ease::Linear))
        .Append(Tween::MoveLocal(a.GetTransform(), {0, 1, 0}, 0.5f).SetRelative().SetEase(Ease::Linear))
        .SetLoops(3, engine::LoopType::Incremental);
    std::vector<float> xs;
    for (int i = 0; i < 12; ++i) {
        StepFrame();
        xs.push_back(a.GetTransform().LocalPosition().x);
    }
    // A loop takes four frames: x gains 1 in the first two and rests in the next two while y
    // moves. Halves are exact in a float, so the vectors can be compared directly.
    EXPECT_EQ(xs, (std::vector<float>{0.5f, 1, 1, 1, 1.5f, 2, 2, 2, 2.5f, 3, 3, 3}));
    EXPECT_FLOAT_EQ(a.GetTransform().LocalPosition().y, 3);
}

TEST_F(SequenceTest, NestedSequencePlaysInsideItsParent) {
    SceneObject& a = SceneObject::Create("A");
    SequenceHandle inner =
        Tween::Sequence().AppendInterval(0.5f).AppendCallback([this] { log.push_back("inner"); });
    Tween::Sequence().Append(MoveX(a, 1, 0.5f, "A")).Append(inner).AppendCallback([this] {
        log.push_back("outer");
    });
    // The inner sequence begins at 0.5 s, when A ends, and its callback comes at 1 s. The outer
    // callback is due at that same moment and must follow it.
    StepFrames(4);
    EXPECT_EQ(log, (std::vector<std::string>{"A start", "A end", "inner", "outer"}));
}

TEST_F(SequenceTest, MisuseIsReportedAndIgnored) {
    SceneObject& a = SceneObject::Create("A");
    TweenHandle move = Tween::Move(a.GetTransform(), {1, 0, 0}, 1);
    SequenceHandle first = Tween::Sequence().Append(move);
    SequenceHandle second = Tween::Sequence().Append(move);
    EXPECT_TRUE(Logs().Contains("Tween: Append with a tween that is already in a sequence"));
    // The refused tween stays with the first sequence and adds no time to the second.
    EXPECT_DOUBLE_EQ(second.Duration(), 0.0);
    first.Append(first);
    EXPECT_TRUE(Logs().Contains("Tween: Append would put a sequence inside itself"));
    TweenHandle forever = Tween::Move(a.GetTransform(), {2, 0, 0}, 1).SetLoops(engine::kLoopForever);
    first.Append(forever);
    EXPECT_TRUE(Logs().Contains("Tween: a tween inside a sequence cannot loop forever; playing once"));
    // The endless tween counts as one 1 s loop after the first 1 s move; the refused self-append
    // added nothing.
    EXPECT_DOUBLE_EQ(first.Duration(), 2.0);
    first.Append(TweenHandle());
    EXPECT_TRUE(Logs().Contains("Tween: Append with a tween that is no longer active"));
}

}  // namespace
