#pragma once
// Plays the real game headless through scripts on one data folder, and reads back what it left: the
// analytics export of the first SDK and the player's store.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run_peekaboo.h"

namespace apptest {

struct ExportedEvent {
    int seq = 0;
    std::string event;
    nlohmann::ordered_json params;
};

struct ListedItem {
    std::string name;
    bool found = false;
    float x = 0, y = 0;  // script pixels
};

class GameSession {
  public:
    // Script text that reaches level 1 on a first launch (consent accepted) or on a later one.
    static const char* FirstLaunch();
    static const char* LaterLaunch();
    // Moves between the camera places the whole-game scripts use: the picture's left, centre or right, with
    // the camera at the top of its range or lowered by the banner's room, and one a little right of the
    // centre (reached from the right edge by a drag of known length), for cats the hint button covers.
    enum class Place {
        CentreTop,
        CentreBottom,
        LeftBottom,
        LeftTop,
        RightTop,
        RightBottom,
        NearCentreBottom
    };
    static const std::vector<Place>& Tour();
    // The moves from the place before `place` in the tour to `place` (the first place is the start).
    static std::string MoveTo(Place place);

    explicit GameSession(const std::filesystem::path& folder);

    const std::filesystem::path& DataDir() const { return _data; }
    // Arguments added to every run (a smaller window, say).
    void SetExtraArgs(std::vector<std::string> args) { _extraArgs = std::move(args); }
    RunResult Play(const std::string& script, double timeoutSeconds = 180);
    // Keeps its output for Kill tests.
    std::unique_ptr<PeekabooProcess> Start(const std::string& script);

    std::vector<ExportedEvent> Events() const;
    // A key's stored value as text, if the key is stored.
    std::optional<std::string> Stored(const std::string& key) const;
    // The level's stored record (as JSON), if any.
    std::optional<nlohmann::json> StoredProgress(int levelId) const;
    // "ok" when SQLite's integrity check passes.
    std::string IntegrityCheck() const;

    static std::vector<ListedItem> ParseItems(const std::string& out);
    // Visits the tour, listing the items at every place; returns one list per place.
    std::vector<std::vector<ListedItem>> Survey(const std::string& prefix);
    // For every item, the first place of the tour where a tap on it lands clear of the HUD.
    static std::map<std::string, Place> PlanTaps(const std::vector<std::vector<ListedItem>>& survey);
    // A script that taps `names` (each at its planned place) following the tour.
    static std::string TapScript(const std::map<std::string, Place>& plan,
                                 const std::vector<std::string>& names, double pause = 0.15);

  private:
    std::vector<std::string> Args(const std::filesystem::path& script) const;

    std::filesystem::path _folder, _data;
    int _runs = 0;
    std::vector<std::string> _extraArgs;
};

}  // namespace apptest
