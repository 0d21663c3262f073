#pragma once
// Small enumerations shared by tweens, their handles and the manager.

namespace engine {

// How a tween with several loops begins each new loop.
enum class LoopType {
    Restart,  // from the start value again
    // From where the last loop ended, by the same change (a wheel that keeps turning); in a sequence, each
    // tween reads its start value again every loop.
    Incremental,
    Yoyo,  // back and forth (single tweens only; a sequence plays it as Restart)
};

// Which clock drives a tween. The real clock also counts time the app spent in the background.
enum class TweenClock { Game, Real };

// Loop count meaning "until killed".
constexpr int kLoopForever = -1;

}  // namespace engine
