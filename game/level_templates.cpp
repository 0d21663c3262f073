/*
 * Registers scene templates for compiled level pictures and answers questions about the files
 * behind them. RegisterAll reads the level index and hands each folder to RegisterLevel, which
 * registers one template for the tiled background and one for the tappable items; a single
 * gradient backdrop serves all levels. Registration also fills two static maps keyed by items
 * template name, and the atlas, item count, problem and fetching calls find their level through
 * them, so they know a level only after it is registered. The builders keep just the folder path
 * and load the description when a template is instantiated.
 */
#include "game/level_templates.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/input/polygon_hit_shape.h"
#include "engine/input/tap_selectable.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/tile_pyramid.h"
#include "engine/render/tiled_picture.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_gradient.h"
#include "engine/ui/ui_rect.h"
#include "game/compiled_level.h"
#include "game/level_backdrop.h"
#include "game/level_image.h"
#include "game/level_item.h"

using engine::Format;
using engine::Log;

namespace {

// Reads and checks the description anew on each call, keeping nothing. Both kinds of failure are
// logged here and come back as null, so callers need only test the pointer.
std::shared_ptr<const CompiledLevel> LoadLevel(const std::string& folder) {
    std::string path = folder + "/level.json";
    auto j = engine::Resources::Shared().LoadJson(path);
    if (!j) {
        Log::Error(Format("LevelTemplates: '{0}' is missing or not JSON", path));
        return nullptr;
    }
    std::string error;
    auto level = CompiledLevel::FromJson(*j, error);
    if (!level) {
        Log::Error(Format("LevelTemplates: '{0}' is not a compiled level: {1}", path, error));
        return nullptr;
    }
    return std::make_shared<const CompiledLevel>(std::move(*level));
}

// An atlas stays shared while any picture uses it, so restarting a level does not decode it again.
std::shared_ptr<engine::Texture> LoadAtlas(const std::string& path) {
    // Keyed by the resolved file, so asset paths that lead to the same file share one texture. The
    // pointers are weak: the map keeps no atlas alive, and once the last user lets go the next
    // call loads it again.
    static std::map<std::string, std::weak_ptr<engine::Texture>> atlases;
    auto file = engine::Resources::Shared().Resolve(path);
    std::string key = file ? file->string() : path;
    if (auto t = atlases[key].lock()) {
        return t;
    }
    if (!file) {
        Log::Error(Format("LevelTemplates: the items atlas '{0}' is missing", path));
        return nullptr;
    }
    auto t = engine::Texture::LoadPng(file->string());
    // If loading gave null, the entry stored here is empty too, so a later call tries the file
    // again.
    atlases[key] = t;
    return t;
}

// Which atlas each items template draws from, for PrepareItemsAtlas.
std::map<std::string, std::string>& ItemsAtlases() {
    // A function-local static is built on first use, so it is ready whenever registration happens.
    // Registering the same template name again replaces the entry.
    static std::map<std::string, std::string> atlases;
    return atlases;
}

// The compiled level folder of each items template, for CompiledItemsCount.
std::map<std::string, std::string>& ItemsFolders() {
    static std::map<std::string, std::string> folders;
    return folders;
}

// A level's tiles as the folder has them, a level of tiles the platform still holds back (a browser's
// finer levels, fetched while the level is played) not available until it is here: the coarser ones
// stand in meanwhile.
class FetchedTileSource final : public engine::ITileSource {
  public:
    FetchedTileSource(std::shared_ptr<engine::TilePyramid> folder, std::string path)
        : _folder(std::move(folder)), _path(std::move(path)) {
        // Each level's folder and its state, made once: the check in a frame of drawing allocates nothing.
        const int levels = std::max(0, _folder->Layout().LevelCount());
        _checkedAt.assign(static_cast<std::size_t>(levels), 0);
        _held.assign(static_cast<std::size_t>(levels), false);
        for (int level = 0; level < levels; ++level) {
            _levelPaths.push_back(_path + "/" + std::to_string(level));
        }
    }
    // Load, Read and Decode pass straight through to the folder's own source; the one answer this
    // class changes is Available.
    bool Load(const engine::TileKey& key, engine::TileImage& out, std::string& error) const override {
        return _folder->Source().Load(key, out, error);
    }
    bool Read(const engine::TileKey& key, std::vector<std::uint8_t>& bytes,
              std::string& error) const override {
        return _folder->Source().Read(key, bytes, error);
    }
    bool Decode(const engine::TileKey& key, std::vector<std::uint8_t>& bytes, engine::TileImage& out,
                std::string& error) const override {
        return _folder->Source().Decode(key, bytes, out, error);
    }
    bool Available(const engine::TileKey& key) const override {
        // Such a level has no slot in the arrays below. Answering true leaves the key to the
        // folder's source rather than holding it back.
        if (key.level < 0 || key.level >= _folder->Layout().LevelCount()) {
            return true;
        }
        const auto level = static_cast<std::size_t>(key.level);
        // Looked at again only when something arrived.
        const std::uint64_t now = engine::FileFetch::Version() + 1;
        // The stamp is the fetch version plus one, so the initial 0 means not checked yet even
        // while the version is 0. At version 4 the first tile asked of a level calls Held and
        // stores 5; its other tiles reuse that answer until the version moves.
        if (_checkedAt[level] != now) {
            _checkedAt[level] = now;
            _held[level] = engine::FileFetch::Held(_levelPaths[level]);
        }
        // The answer covers a whole level: its tiles become available together, not one by one.
        return !_held[level];
    }

  private:
    std::shared_ptr<engine::TilePyramid> _folder;
    std::string _path;                     // the pyramid's folder under the assets root
    std::vector<std::string> _levelPaths;  // "<path>/<level>", by level
    // Mutable because Available is const yet refreshes this cache. No lock guards it, so calls to
    // Available must not overlap across threads.
    mutable std::vector<std::uint64_t> _checkedAt;
    mutable std::vector<bool> _held;
};

// The component is added before the manifest is looked up, so a missing or unopenable background
// still leaves a TiledPicture on the root, just without a pyramid.
void BuildBackground(engine::SceneObject& root, const CompiledLevel& level) {
    auto& picture = root.AddComponent<engine::TiledPicture>();
    picture.SetSortingOrder(LevelTemplates::BACKGROUND_ORDER);
    picture.SetPixelsPerUnit(level.pixelsPerUnit);
    std::string manifest = level.background + "/" + engine::TilePyramid::kManifestName;
    auto file = engine::Resources::Shared().Resolve(manifest);
    if (!file) {
        Log::Error(Format("LevelTemplates: the background '{0}' of {1} is missing", manifest, level.name));
        return;
    }
    if (auto pyramid = engine::TilePyramid::Open(file->parent_path())) {
        // Copied out first because `pyramid` is moved away in the call below. The new pyramid has
        // the same layout but gets its tiles through FetchedTileSource, which holds on to the
        // folder's pyramid.
        engine::TilePyramidLayout layout = pyramid->Layout();
        picture.SetPyramid(
            std::make_shared<engine::TilePyramid>(
                std::move(layout), std::make_unique<FetchedTileSource>(std::move(pyramid), level.background)),
            level.name);
    }
}

// Makes one child per compiled item, in the description's order. The LevelImage on the root
// collects plain pointers to the LevelItem components of those children, so they are valid only as
// long as the children live.
void BuildItems(engine::SceneObject& root, const CompiledLevel& level) {
    auto& image = root.AddComponent<LevelImage>();
    auto atlas = LoadAtlas(level.atlas);
    for (const CompiledItem& ci : level.items) {
        auto& o = root.CreateChild(ci.name);
        o.GetTransform().SetLocalPosition({ci.position.x, ci.position.y, 0});
        auto& sr = o.AddComponent<engine::SpriteRenderer>();
        // Without an atlas the items are still created, with their ids, hit shapes and places in
        // `levelItems`; they merely have no sprite.
        if (atlas) {
            sr.SetSprite(engine::Sprite::Create(atlas, ci.atlasRect, {0.5f, 0.5f}, level.pixelsPerUnit));
        }
        sr.SetSortingOrder(LevelTemplates::ITEMS_ORDER);
        o.AddComponent<engine::PolygonHitShape>().SetPoints(ci.polygon);
        o.AddComponent<engine::TapSelectable>();
        auto& item = o.AddComponent<LevelItem>();
        item.id = ci.id;
        // `sr` was taken before three more components were added to the object, so this relies on
        // components keeping their addresses.
        item.spriteRenderer = &sr;
        image.levelItems.push_back(&item);
    }
}

}  // namespace

// The gradient child is stretched over the root's rectangle, so sizing the root sizes the
// gradient. No colours are set here; they come from whoever instantiates the template.
void LevelTemplates::RegisterBackdrop(engine::Templates& templates) {
    templates.Register(BACKDROP_TEMPLATE, [](engine::SceneObject& root) {
        auto& canvas = root.AddComponent<engine::Canvas>();
        canvas.SetRenderMode(engine::CanvasRenderMode::WorldSpace);
        // Input is turned off here and on the gradient below, so that the backdrop doesn't take
        // taps meant for the items.
        canvas.SetReceivesInput(false);
        root.AddComponent<engine::UIRect>();
        auto& g = root.CreateChild("Gradient");
        g.AddComponent<engine::UIRect>().Stretch();
        auto& gradient = g.AddComponent<engine::UIGradient>();
        gradient.SetDirection(engine::GradientDirection::Vertical);
        gradient.SetRaycastTarget(false);
        g.AddComponent<LevelBackdrop>();
    });
}

// Loads the description once up front to learn the template names. If that fails, nothing is
// registered and the maps stay as they were.
bool LevelTemplates::RegisterLevel(engine::Templates& templates, const std::string& folder) {
    auto level = LoadLevel(folder);
    if (!level) {
        return false;
    }
    // These entries and the two template names are fixed at registration; a recompiled level that
    // changes its atlas path or names needs registering again for them to follow.
    ItemsAtlases()[level->itemsTemplate] = level->atlas;
    ItemsFolders()[level->itemsTemplate] = folder;
    // Each instantiation reads the description again, so a recompiled level shows without a restart.
    templates.Register(level->backgroundTemplate, [folder](engine::SceneObject& root) {
        if (auto l = LoadLevel(folder)) {
            BuildBackground(root, *l);
        }
    });
    // `folder` is captured by value because the builder runs after this function has returned.
    templates.Register(level->itemsTemplate, [folder](engine::SceneObject& root) {
        if (auto l = LoadLevel(folder)) {
            BuildItems(root, *l);
        } else {
            // Gives the root an empty LevelImage, so code that takes this component from the new
            // object finds one, with no items in it.
            root.AddComponent<LevelImage>();
        }
    });
    return true;
}

int LevelTemplates::RegisterAll(engine::Templates& templates) {
    // Registered before the index is read, so the backdrop exists even when no level can be.
    RegisterBackdrop(templates);
    auto index = engine::Resources::Shared().LoadJson(CompiledLevel::INDEX_PATH);
    // The order of the tests matters: value() throws on JSON that is not an object, and the
    // non-const operator[] would insert a missing "levels".
    if (!index || !index->is_object() ||
        index->value("format", std::string()) != CompiledLevel::INDEX_FORMAT || !index->contains("levels") ||
        !(*index)["levels"].is_array()) {
        Log::Error(Format("LevelTemplates: '{0}' is missing or not a level index; no level pictures",
                          CompiledLevel::INDEX_PATH));
        return 0;
    }
    int count = 0;
    for (const auto& f : (*index)["levels"]) {
        // An entry that is not a string, or whose level can't be loaded, is skipped without
        // stopping the others. The result counts the levels registered, which may be fewer than
        // the index lists.
        if (f.is_string() && RegisterLevel(templates, f.get<std::string>())) {
            ++count;
        }
    }
    return count;
}

// The caller has to keep the returned pointer until the items are built: the cache holds it
// weakly, so dropping it early means loading the atlas again. An unknown template gives null.
std::shared_ptr<engine::Texture> LevelTemplates::PrepareItemsAtlas(const std::string& itemsTemplate) {
    auto found = ItemsAtlases().find(itemsTemplate);
    return found != ItemsAtlases().end() ? LoadAtlas(found->second) : nullptr;
}

// -1 says the count can't be known, as distinct from 0 for a level without items. Each call reads
// the description from its file.
int LevelTemplates::CompiledItemsCount(const std::string& itemsTemplate) {
    auto found = ItemsFolders().find(itemsTemplate);
    if (found == ItemsFolders().end()) {
        return -1;
    }
    auto level = LoadLevel(found->second);
    return level ? static_cast<int>(level->items.size()) : -1;
}

// Returns the first obstacle found, or an empty string when there is none. The description is
// checked first because it names the background and the atlas tested after it.
std::string LevelTemplates::Problem(const engine::Templates& templates, const std::string& itemsTemplate) {
    auto found = ItemsFolders().find(itemsTemplate);
    if (found == ItemsFolders().end()) {
        // A template registered by other means than RegisterLevel has no folder here, and its mere
        // existence counts as no problem.
        return templates.Has(itemsTemplate)
                   ? std::string()
                   : Format(
                         "no compiled level makes the items template '{0}' (its level.json is missing or "
                         "damaged, or the level is not in '{1}')",
                         itemsTemplate, CompiledLevel::INDEX_PATH);
    }
    const std::string description = found->second + "/level.json";
    auto level = LoadLevel(found->second);
    if (!level) {
        return Format("'{0}' is missing or not a compiled level", description);
    }
    const std::string manifest = level->background + "/" + engine::TilePyramid::kManifestName;
    auto file = engine::Resources::Shared().Resolve(manifest);
    if (!file) {
        return Format("the background '{0}' is missing", manifest);
    }
    // Resolving shows only that the file exists; opening the pyramid here, and loading the atlas
    // below, tells damaged from missing.
    if (!engine::TilePyramid::Open(file->parent_path())) {
        return Format("the background '{0}' is damaged", manifest);
    }
    if (!engine::Resources::Shared().Resolve(level->atlas)) {
        return Format("the items atlas '{0}' is missing", level->atlas);
    }
    if (!LoadAtlas(level->atlas)) {
        return Format("the items atlas '{0}' is damaged", level->atlas);
    }
    return {};
}

namespace {

// What a level needs to open, under the assets root: its items atlas and its background's manifest.
// Kept per template: a waiting loader asks every frame.
const std::vector<std::string>& OpeningFiles(const std::string& itemsTemplate) {
    // Only successes are remembered, so a template that is unknown or unreadable now is looked up
    // again on the next call. Map nodes don't move, so a returned reference stays valid as other
    // templates are added.
    static std::map<std::string, std::vector<std::string>> known;
    static const std::vector<std::string> none;
    if (auto k = known.find(itemsTemplate); k != known.end()) {
        return k->second;
    }
    auto found = ItemsFolders().find(itemsTemplate);
    if (found == ItemsFolders().end()) {
        return none;
    }
    auto level = LoadLevel(found->second);
    if (!level) {
        return none;
    }
    return known[itemsTemplate] = {level->atlas,
                                   level->background + "/" + engine::TilePyramid::kManifestName};
}

}  // namespace

// With `opening` the request covers just the atlas and the manifest; otherwise it names the
// level's whole folder. An unknown template requests nothing.
void LevelTemplates::FetchFiles(const std::string& itemsTemplate, bool urgent, bool opening) {
    if (opening) {
        for (const std::string& path : OpeningFiles(itemsTemplate)) {
            engine::FileFetch::Request(path, urgent);
        }
        return;
    }
    auto found = ItemsFolders().find(itemsTemplate);
    if (found != ItemsFolders().end()) {
        engine::FileFetch::Request(found->second, urgent);
    }
}

// Looks at the opening files alone, so finer tiles may still be on their way when this turns
// false. It is also false for an unknown template, so false doesn't prove that the level can open;
// Problem tells that.
bool LevelTemplates::FilesHeld(const std::string& itemsTemplate) {
    for (const std::string& path : OpeningFiles(itemsTemplate)) {
        if (engine::FileFetch::Held(path)) {
            return true;
        }
    }
    return false;
}

// Chooses its paths the way FetchFiles does, so pass the same `opening` to both or the progress
// will describe other files than those requested. An unknown template gives a default
// FetchProgress.
engine::FetchProgress LevelTemplates::FilesProgress(const std::string& itemsTemplate, bool opening) {
    if (opening) {
        return engine::FileFetch::Progress(OpeningFiles(itemsTemplate));
    }
    auto found = ItemsFolders().find(itemsTemplate);
    return found != ItemsFolders().end() ? engine::FileFetch::Progress({found->second})
                                         : engine::FetchProgress{};
}
