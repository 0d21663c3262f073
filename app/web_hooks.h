#pragma once
// What the page can ask the running game (the browser tests' hook, window.peekaboo in web/loader.js): the
// frames drawn, the current level's items and a UI node's centre in drawing-buffer pixels from the top left,
// the level camera's zoom, whether a tap on the picture counts now (the level is up and no UI takes it), and
// whether this page's store takes writes. The answers come from the lookups the script runner uses, so a
// browser test taps where a script would; a UI node answers only once it has stopped moving and fading, so a
// tap lands where the node is, and says whether a tap there reaches it now. The page is told when the first
// frame is drawn.

#include "app/script_runner.h"

namespace engine {
class Runtime;
class SdlApp;
}  // namespace engine

namespace WebHooks {

// Answers the page's questions about this game from now on (browser only; nothing elsewhere).
void Install(engine::Runtime& runtime, engine::SdlApp& window, ScriptItemsSource items);

// The answers as JSON (positions in drawing-buffer pixels from the top left; a node also gives its opacity).
std::string ItemsJson(engine::SdlApp& window, const ScriptItemsSource& items);
std::string NodeCenterJson(engine::Runtime& runtime, engine::SdlApp& window, const std::string& name);
// True when the level has items and a tap at the screen's centre would reach the picture, not the UI.
bool IsInteractive(engine::Runtime& runtime, engine::SdlApp& window, const ScriptItemsSource& items);

}  // namespace WebHooks
