/*
 * Puts together a backdrop, a title and a message from UI nodes, and finds their wording in JSON
 * tables. Show first looks at a shared weak reference and builds only when that is empty. Its
 * strings go through Text, which tries the table of the device's language, then the English one,
 * then the words given by the caller.
 */
#include "game/load_error_view.h"

#include "engine/app/application.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/weak.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/game_look.h"

using engine::SceneObject;

namespace {

// Weak, so the view's destruction empties it and the next Show builds a new one.
engine::Weak<SceneObject>& Shown() {
    static engine::Weak<SceneObject> shown;
    return shown;
}

// Either source naming Russian is enough: display "English" with system language "Russian" gives
// RU. Any other pair gives EN.
std::string LanguageCode() {
    const std::string display = engine::Application::CultureDisplayName();
    const std::string language = engine::Application::SystemLanguage();
    return display == "Russian" || language == "Russian" ? "RU" : "EN";
}

// Returns the first entry with this id whose text is a string. An empty result stands alike for an
// unreadable table, a missing id and an empty text; Text moves on to its next choice in each case.
std::string FromTable(const std::string& code, const std::string& id) {
    auto table = engine::Resources::Shared().LoadJson("Localization/text_" + code + ".json");
    if (!table || !table->is_array()) {
        return {};
    }
    for (const auto& entry : *table) {
        if (entry.is_object() && entry.value("id", std::string()) == id && entry.contains("text") &&
            entry["text"].is_string()) {
            return entry["text"].get<std::string>();
        }
    }
    return {};
}

}  // namespace

std::string LoadErrorView::Text(const std::string& id, const std::string& fallback) {
    const std::string code = LanguageCode();
    std::string text = FromTable(code, id);
    if (text.empty() && code != "EN") {
        text = FromTable("EN", id);
    }
    return text.empty() ? fallback : text;
}

SceneObject& LoadErrorView::Show(Kind kind) {
    // The kind is not compared: a Level view already up stays even when Settings is asked for.
    if (SceneObject* shown = Shown().Get()) {
        return *shown;
    }
    SceneObject& root = SceneObject::Create(NODE_NAME);
    root.SetSurviveSceneChange(true);
    root.AddComponent<engine::Canvas>().SetSortingOrder(SORTING_ORDER);
    root.AddComponent<engine::UIRect>();
    // The backdrop takes every touch: nothing broken beneath it can be reached.
    auto& backdrop = root.CreateChild("Backdrop");
    GameLook::Stretched(backdrop);
    GameLook::Picture(backdrop, GameLook::SolidTexture(), GameLook::Light().paper);

    auto& title = root.CreateChild("Title");
    GameLook::Placed(title, {0.5f, 0.5f}, {0, 220}, {960, 200});
    GameLook::Label(title, GameLook::TitleSize, true, GameLook::Light().playInk,
                    Text("ids_load_error_title", "Something went wrong"));

    const bool settings = kind == Kind::Settings;
    auto& message = root.CreateChild("Message");
    GameLook::Placed(message, {0.5f, 0.5f}, {0, -40}, {900, 400});
    auto& text = GameLook::Label(
        message, GameLook::LabelSize, false, GameLook::Light().playSoftInk,
        settings ? Text("ids_load_error_settings",
                        "The game's files are damaged and it cannot start. Please reinstall the game.")
                 : Text("ids_load_error_level",
                        "This level's files could not be read. Please try again, or reinstall the game."));
    text.SetWrap(true);
    Shown() = &root;
    return root;
}
