/*
 * Builds text scripts for the game, runs them on one data folder, and reads back the output, the
 * analytics export and the SQLite store. Survey plays a launch text and then the tour, ParseItems
 * turns the output into items, PlanTaps picks a place for each item, and TapScript turns that plan
 * back into script text. These steps share the order of Tour, because MoveTo gives a move relative
 * to the place before. Runs of one session share the data folder, so each starts from what the
 * last one left.
 */
#include "game_session.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

namespace apptest {

namespace {
// Where a tap may land without reaching the HUD (script pixels): below the top row (its chip ends at 182),
// above the banner's room, off the hint button, inside the screen's edges.
bool ClearOfHud(const ListedItem& item) {
    // The limits themselves pass: x 40 or y 1735 is still accepted. An item at (800, 1500) clears
    // these edges but falls in the hint button's box below, while (800, 1400) passes both.
    if (item.x < 40 || item.x > 1040 || item.y < 195 || item.y > 1735) {
        return false;
    }
    const bool onHint = item.x > 755 && item.x < 1005 && item.y > 1435 && item.y < 1685;
    return !onHint;
}

const char* kDragDown = "drag 540 900 540 1300 0.3\nwait 1\n";  // camera to the top of its range
const char* kDragUp = "drag 540 1300 540 900 0.3\nwait 1\n";    // camera lowered by the banner's room
const char* kDragRight = "drag 100 1000 1000 1000 0.3\n";       // camera to the left
const char* kDragLeft = "drag 1000 1000 100 1000 0.3\n";        // camera to the right
}  // namespace

// Neither launch text ends the game, so callers append their steps and a final quit.
const char* GameSession::FirstLaunch() {
    return "wait 4.5\nexpect-node GDPRDialog\ntap-node AcceptButton\nwait 3.5\nexpect-node GameScreen\n";
}

const char* GameSession::LaterLaunch() {
    // The designed waits of a returning launch add up to about 5.04 s (splash, logo, bar, scene fade).
    return "wait 6\nexpect-node GameScreen\n";
}

const std::vector<GameSession::Place>& GameSession::Tour() {
    // Reordering this list means rewriting MoveTo, whose drags assume exactly this sequence.
    static const std::vector<Place> tour{Place::CentreTop,       Place::CentreBottom, Place::LeftBottom,
                                         Place::LeftTop,         Place::RightTop,     Place::RightBottom,
                                         Place::NearCentreBottom};
    return tour;
}

std::string GameSession::MoveTo(Place place) {
    switch (place) {
        case Place::CentreTop:
            return "";
        case Place::CentreBottom:
        // RightBottom follows RightTop as CentreBottom follows CentreTop, so the same vertical
        // drag serves both and the horizontal position is kept.
        case Place::RightBottom:
            return kDragUp;
        case Place::LeftBottom:
            return std::string(kDragRight) + kDragRight + "wait 1\n";
        case Place::LeftTop:
            return kDragDown;
        case Place::RightTop:
            // Crossing from the left edge to the right takes three drags of 900 pixels, where
            // centre to left takes two.
            return std::string(kDragLeft) + kDragLeft + kDragLeft + "wait 1\n";
        case Place::NearCentreBottom:
            return std::string(kDragRight) + "wait 1\n";
    }
    return "";
}

GameSession::GameSession(const std::filesystem::path& folder) : _folder(folder), _data(folder / "data") {
    std::filesystem::create_directories(_folder);
}

std::vector<std::string> GameSession::Args(const std::filesystem::path& script) const {
    std::vector<std::string> args{"--headless", "--data-dir", _data.string(), "--script", script.string()};
    args.insert(args.end(), _extraArgs.begin(), _extraArgs.end());
    return args;
}

RunResult GameSession::Play(const std::string& script, double timeoutSeconds) {
    // Play and Start share the counter, so a session's scripts are script-1.txt, script-2.txt and
    // so on, and none overwrites an earlier one.
    auto path = _folder / ("script-" + std::to_string(++_runs) + ".txt");
    WriteText(path, script);
    RunResult r = RunPeekaboo(Args(path), _folder, timeoutSeconds);
    // The debug build runs the game under the sanitizers: any report fails the test that played it.
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
        // A report marks the test as failed but does not stop it, so the caller still gets the
        // result and checks the exit status itself.
        EXPECT_EQ(r.err.find(report), std::string::npos) << r.err;
    }
    return r;
}

std::unique_ptr<PeekabooProcess> GameSession::Start(const std::string& script) {
    auto path = _folder / ("script-" + std::to_string(++_runs) + ".txt");
    WriteText(path, script);
    return std::make_unique<PeekabooProcess>(Args(path), _folder);
}

std::vector<ExportedEvent> GameSession::Events() const {
    std::vector<ExportedEvent> out;
    std::ifstream in(_data / "analytics" / "appmetrica.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            continue;
        }
        auto j = nlohmann::ordered_json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            continue;  // a line cut by a kill
        }
        // A missing seq reads as 0 and a missing event as an empty name; indexing an absent params
        // adds it as null.
        out.push_back({j.value("seq", 0), j.value("event", std::string()), j["params"]});
    }
    return out;
}

std::optional<std::string> GameSession::Stored(const std::string& key) const {
    sqlite3* db = nullptr;
    std::optional<std::string> result;
    // Without the create flag a missing store fails to open instead of being made anew, and the
    // result stays empty. SQLite may hand back a handle even then, so the close below runs on both
    // paths.
    if (sqlite3_open_v2((_data / "prefs.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                // The text belongs to the statement, so it is copied before the finalize. A stored
                // NULL gives an empty string, which differs from no row at all.
                result = text ? text : "";
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

std::optional<nlohmann::json> GameSession::StoredProgress(int levelId) const {
    auto text = Stored("level_progress_data_" + std::to_string(levelId));
    // An absent record and one that does not parse look the same to the caller.
    if (!text) {
        return std::nullopt;
    }
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        return std::nullopt;
    }
    return j;
}

// Opened for writing, as the game's next start opens it, so a kill's write-ahead log is read too.
std::string GameSession::IntegrityCheck() const {
    sqlite3* db = nullptr;
    // This text also stands when the prepare or the step fails, so callers should compare with
    // "ok" only.
    std::string result = "cannot open";
    if (sqlite3_open_v2((_data / "prefs.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            // The check can return several rows; only the first is kept, either "ok" or the first
            // problem.
            result = text ? text : "";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

std::vector<ListedItem> GameSession::ParseItems(const std::string& out) {
    std::vector<ListedItem> items;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag, name, state;
        ListedItem item;
        // Other output is skipped, because a line needs the tag, two words and two numbers: "item
        // cat found 512 900" gives a found item at (512, 900).
        if (words >> tag >> name >> state >> item.x >> item.y && tag == "item") {
            item.name = name;
            item.found = state == "found";
            items.push_back(item);
        }
    }
    return items;
}

std::vector<std::vector<ListedItem>> GameSession::Survey(const std::string& prefix) {
    std::string script = prefix;
    for (Place p : Tour()) {
        script += MoveTo(p) + "list-items\n";
    }
    script += "quit\n";
    RunResult r = Play(script);
    std::vector<ListedItem> all = ParseItems(r.out);
    std::vector<std::vector<ListedItem>> lists(Tour().size());
    // The output does not say which place a line came from, so the split relies on equal lists; a
    // total that does not divide by the seven places gives an empty survey.
    if (all.empty() || all.size() % Tour().size() != 0) {
        return {};
    }
    const std::size_t n = all.size() / Tour().size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // With 70 items n is 10, so item 23 goes to list 2, the third place.
        lists[i / n].push_back(all[i]);
    }
    return lists;
}

std::map<std::string, GameSession::Place> GameSession::PlanTaps(
    const std::vector<std::vector<ListedItem>>& survey) {
    std::map<std::string, Place> plan;
    for (std::size_t p = 0; p < survey.size(); ++p) {
        for (const ListedItem& item : survey[p]) {
            // The first clear place wins, and an item clear nowhere is left out, so a plan smaller
            // than the item list shows that some cannot be tapped.
            if (!plan.count(item.name) && ClearOfHud(item)) {
                plan[item.name] = Tour()[p];
            }
        }
    }
    return plan;
}

std::string GameSession::TapScript(const std::map<std::string, Place>& plan,
                                   const std::vector<std::string>& names, double pause) {
    std::string script;
    // The tour ends at the last place with a cat to tap: moving on after the last find would let the
    // finish dialog come up before the script looks for it.
    std::size_t last = 0;
    for (std::size_t k = 0; k < Tour().size(); ++k) {
        // An empty plan leaves last at 0, the start, whose move is empty, so the script is empty
        // too.
        for (const auto& [name, place] : plan) {
            if (place == Tour()[k]) {
                last = k;
            }
        }
    }
    for (std::size_t k = 0; k <= last && k < Tour().size(); ++k) {
        const Place p = Tour()[k];
        // The move is added even where nothing is tapped, since the next one starts from here.
        script += MoveTo(p);
        for (const std::string& name : names) {
            auto found = plan.find(name);
            // Names the plan lacks are passed over silently; those sharing a place are tapped in
            // the order of names.
            if (found != plan.end() && found->second == p) {
                script += "tap-item " + name + "\nwait " + std::to_string(pause) + "\n";
            }
        }
    }
    return script;
}

}  // namespace apptest
