// The player's language in a browser: the first of the browser's preferred languages (navigator.languages,
// else navigator.language), a BCP 47 tag such as "ru-RU" that Culture reads as the desktop reads LANG.
#ifdef __EMSCRIPTEN__

#include <emscripten/emscripten.h>

#include "engine/app/culture.h"

// clang-format off
// Writes the tag into `buffer` (cut to fit) and returns its length; 0 when the browser names none.
EM_JS(int, engine_browser_language, (char* buffer, int size), {
    var tag = "";
    if (typeof navigator !== "undefined") {
        tag = (navigator.languages && navigator.languages.length ? navigator.languages[0] : "") ||
              navigator.language || "";
    }
    tag = String(tag).substring(0, Math.max(0, size - 1));
    return stringToUTF8(tag, buffer, size);
});
// clang-format on

namespace engine {

std::string Culture::LocaleFromEnvironment() {
    char buffer[64] = {};
    int length = engine_browser_language(buffer, static_cast<int>(sizeof buffer));
    return std::string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
