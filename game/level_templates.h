#pragma once
// Templates of the level pictures, made from the level compiler's output (game/compiled_level.h): for
// each compiled level "<Name>Background" (a TiledPicture of the background pyramid) and "<Name>Items" (a
// LevelImage whose children are the hidden items: sprite from the atlas, polygon hit shape, tap-selectable
// marker, LevelItem), and the backdrop template BACKDROP_TEMPLATE (a world-space canvas with a UI gradient,
// drawn behind the picture by LevelBackdrop). Files are read when a template is instantiated; a level
// whose files are missing or damaged builds an empty object with an error line naming the file.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/resources/file_fetch.h"

namespace engine {
class Templates;
class Texture;
}  // namespace engine

class LevelTemplates {
  public:
    static constexpr const char* BACKDROP_TEMPLATE = "LevelGradientCanvas";
    // Sorting orders: the background below the items; found items add LevelItem::COLLECTED_SORTING_RAISE.
    static constexpr int BACKGROUND_ORDER = 0;
    static constexpr int ITEMS_ORDER = 10;

    // Registers the backdrop and the templates of every level in Levels/index.json. Returns the number of
    // levels registered (0, with an error line, when there is no index).
    static int RegisterAll(engine::Templates& templates);
    // Registers the two templates of one compiled level folder ("Levels/Level1"); false with an error
    // line when its description cannot be read.
    static bool RegisterLevel(engine::Templates& templates, const std::string& folder);
    static void RegisterBackdrop(engine::Templates& templates);
    // Decodes the items atlas of the level whose items template is named, ahead of its instantiation
    // (a scene's preparation keeps it): the instantiation then finds it decoded. None for an unknown name or
    // a missing atlas.
    static std::shared_ptr<engine::Texture> PrepareItemsAtlas(const std::string& itemsTemplate);
    // The number of items the compiled level of the named items template holds, read from its description
    // as it is now; -1 for an unknown name or a description that cannot be read (logged).
    static int CompiledItemsCount(const std::string& itemsTemplate);
    // What keeps the level of the named items template from being shown, as a line naming the file and
    // the problem: a compiled level whose description, background pyramid or items atlas is missing or
    // damaged, or a template no one registered (its level.json could not be read at the start). Empty
    // when the level can be shown.
    static std::string Problem(const engine::Templates& templates, const std::string& itemsTemplate);

    // A level's pictures where the platform hands them over when they are played (a browser fetches each
    // level's part by part, coarse first; on the desktop they are all there). The level can open once its
    // items atlas and its background's manifest are here (the first part brings them with the coarse
    // levels of tiles); the finer levels arrive while it is played.
    // Asks for the level's files: `urgent` before what was asked earlier (the level about to be played),
    // else after it (the next level, while this one is played). Nothing for an unknown name.
    // `opening`: only what it needs to open (the first of them, fetched while the consent is asked).
    static void FetchFiles(const std::string& itemsTemplate, bool urgent, bool opening = false);
    // True while what the level needs to open is still on its way.
    static bool FilesHeld(const std::string& itemsTemplate);
    // Of what the level needs to open (`opening`), or of all its files.
    static engine::FetchProgress FilesProgress(const std::string& itemsTemplate, bool opening);
};
