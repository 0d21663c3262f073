#pragma once
// The toy's signals: plain records carried by the host's broker between parts that never call each other.

namespace TapDots {

// A dot was tapped in time.
struct DotTapped {
    int Points = 1;
};

// A round began; it lasts `Seconds`.
struct RoundStarted {
    float Seconds = 0;
    int Best = 0;
};

// The score of the round in progress and the best one so far (this round's when it is higher).
struct ScoreChanged {
    int Score = 0;
    int Best = 0;
};

// The round's time is up; `Best` is already stored.
struct RoundFinished {
    int Score = 0;
    int Best = 0;
    bool NewBest = false;
};

}  // namespace TapDots
