#pragma once
// What the page can ask the running game (the browser tests' hook, window.peekaboo in web/loader.js): frames
// drawn, the current level's items and a UI node's centre in drawing-buffer pixels from the top left, and
// the level camera's zoom, and whether this page's store takes writes. The answers come from the same lookups the script runner uses, so a browser
// test taps where a script would. The page is told when the first frame has been drawn.

#include "app/script_runner.h"

namespace engine {
class Runtime;
class SdlApp;
}  // namespace engine

namespace WebHooks {

// Answers the page's questions about this game from now on (browser only; nothing elsewhere).
void Install(engine::Runtime& runtime, engine::SdlApp& window, ScriptItemsSource items);

// The answers as JSON, for the hook functions and for tests on the desktop.
std::string ItemsJson(engine::SdlApp& window, const ScriptItemsSource& items);
std::string NodeCenterJson(engine::Runtime& runtime, engine::SdlApp& window, const std::string& name);

}  // namespace WebHooks
