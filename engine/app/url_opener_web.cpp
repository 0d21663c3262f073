// Links in a browser: a new tab of its own. "noopener" keeps the opened page from reaching (or navigating)
// the game's page. Browsers let a page open a tab only shortly after the player's tap; the game opens links
// from tap handlers, which run in the frame right after the tap.
#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>

#include "engine/app/url_opener.h"
#include "engine/base/format.h"
#include "engine/base/log.h"

// clang-format off
// 1 when the browser took the link. With "noopener" window.open returns no window, so a popup blocker's
// refusal cannot be told from success; only an error can.
EM_JS(int, engine_open_url, (const char* url), {
    try {
        window.open(UTF8ToString(url), "_blank", "noopener");
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

namespace engine {

bool UrlOpener::Launch(const std::string& url) {
    if (engine_open_url(url.c_str()) != 1) {
        Log::Error(Format("Application: cannot open '{0}': the browser refused to open it", Printable(url)));
        return false;
    }
    return true;
}

void UrlOpener::Reset() {
    *this = UrlOpener{};
}

void UrlOpener::Reap(bool) {}

}  // namespace engine

#endif  // __EMSCRIPTEN__
