#pragma once
// Plays a parsed script on a running game, one step per frame: it hooks the end of every frame of the
// runtime's loop (after drawing, so a screenshot holds the frame just drawn), pushes touch events that the
// next frame's input stage applies, and waits on the game clock. Taps, drags and pinches go through the same
// touch layer as a player's fingers, so the UI, the locker and the picture see them as real touches.
//
// A command that fails stops the script with an error (the program then exits with status 3); a script
// that ends quits the game when asked to (headless runs) or leaves it running.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "engine/base/delegate.h"
#include "engine/base/event.h"
#include "engine/base/math.h"
#include "game/program/game_scenes.h"

namespace engine {
class Camera;
class Runtime;
class RenderSystem;
class SceneObject;
}  // namespace engine

// One hidden item of the level being played, as the script sees it (the game's own view of it).
using ScriptItem = GameItemSpot;
// Fills the current level's items; false with the reason when no level is playing.
using ScriptItemsSource = std::function<bool(std::vector<ScriptItem>& items, std::string& why)>;
// Completes the level being played at once; false with the reason when none is playing.
using ScriptLevelCompleter = std::function<bool(std::string& why)>;
// Shows (or closes) a view by its name; false with the reason when that cannot be done.
using ScriptViewSwitch = std::function<bool(const std::string& name, bool show, std::string& why)>;

class ScriptRunner {
  public:
    static constexpr float kScriptWidth = 1080;   // pixels of the script's screen
    static constexpr float kScriptHeight = 1920;  // pixels

    ScriptRunner(engine::Runtime& runtime, std::vector<ScriptCommand> commands, std::ostream& out);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Screenshots need a renderer; without one the screenshot command fails.
    void SetRenderer(engine::RenderSystem* renderer) { _renderer = renderer; }
    void SetItemsSource(ScriptItemsSource source) { _items = std::move(source); }
    void SetLevelCompleter(ScriptLevelCompleter completer) { _completeLevel = std::move(completer); }
    void SetViewSwitch(ScriptViewSwitch views) { _views = std::move(views); }
    // Whether the end of the script quits the game (headless) or leaves it running (windowed).
    void SetQuitAtEnd(bool quit) { _quitAtEnd = quit; }

    // Begins at the end of the next frame.
    void Start();
    bool Finished() const { return _finished; }
    const std::optional<ScriptError>& Error() const { return _error; }
    // The line of the command being played, 0 when none.
    int CurrentLine() const;

    // Conversions between the script's 1080x1920 top-left pixels and the screen's bottom-left pixels.
    engine::Vector2 ToScreen(engine::Vector2 script) const;
    engine::Vector2 ToScript(engine::Vector2 screen) const;
    engine::Vector2 ScreenSize() const;

    // The first active, visible UI node with that name (a view's root answers to its view name too).
    static engine::SceneObject* FindVisibleNode(engine::Runtime& runtime, const std::string& name,
                                                engine::Vector2 screenSize);
    // Every active, visible label on screen whose text breaks inside a word or overflows its box, one line
    // each ("Panel/Title: ...").
    static std::vector<std::string> TextFaults(engine::Runtime& runtime, engine::Vector2 screenSize);

  private:
    void OnEndOfFrame();
    // Runs the current command's next step; true when it has finished.
    bool Step(const ScriptCommand& c);
    bool Begin(const ScriptCommand& c);
    void Fail(const ScriptCommand& c, std::string why);
    void PushDown(int finger, engine::Vector2 screen);
    void PushMove(int finger, engine::Vector2 screen);
    void PushUp(int finger, engine::Vector2 screen);
    // The current level's items; fails the script when no level is being played.
    bool LevelItems(const ScriptCommand& c, std::vector<ScriptItem>& items);
    // The main camera; fails the script when there is none.
    engine::Camera* MainCamera(const ScriptCommand& c);
    // The current level's item named by the command; fails the script when there is none.
    bool LookUpItem(const ScriptCommand& c, ScriptItem& found);
    bool FindItem(const ScriptCommand& c, engine::Vector2& screen);
    // Zooms all the way in and centres the camera on the item; fails the script when it cannot.
    bool FocusItem(const ScriptCommand& c);
    void ListItems(const ScriptCommand& c);
    // The on-screen point of the hidden item nearest the screen's centre; fails the script when none is on
    // screen.
    bool FindHiddenItem(const ScriptCommand& c, engine::Vector2& screen);
    // find-hidden: picks its item (the hidden one nearest the centre, kept while the command runs) and
    // begins a drag that brings it towards the centre, or its tap once it lies clear of the HUD. False when
    // the command is over: every item found, or failed.
    bool SeekNext(const ScriptCommand& c);
    bool StepSeek(const ScriptCommand& c);

    engine::Runtime& _runtime;
    std::vector<ScriptCommand> _commands;
    std::ostream& _out;
    engine::RenderSystem* _renderer = nullptr;
    ScriptItemsSource _items;
    ScriptLevelCompleter _completeLevel;
    ScriptViewSwitch _views;
    bool _quitAtEnd = false;
    engine::Subscription _hook;

    std::size_t _index = 0;
    bool _begun = false;  // the current command has taken its first step
    int _frame = 0;       // frames since the current command began
    double _startTime = 0;
    bool _lifted = false;        // a gesture's fingers went up
    engine::Vector2 _from, _to;  // gesture points, screen pixels
    bool _finished = false;
    std::optional<ScriptError> _error;

    enum class SeekPhase { Drag, Settle, Tap };
    SeekPhase _seekPhase = SeekPhase::Tap;
    std::string _seekName;  // the item find-hidden is after
    int _seekDrags = 0;     // drags made for it
    double _phaseTime = 0;  // game time the phase began
    int _phaseFrame = 0;    // the command's frame the phase began
};
