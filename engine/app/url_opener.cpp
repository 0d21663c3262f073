/*
 * Vets a link by length, bytes and scheme before anything else happens to it. Open stores a link
 * that passes and, with launching on, gives it to the platform's Launch. A refused link leaves the
 * stored one as it was and reaches the log through Printable.
 */
#include "engine/app/url_opener.h"

#include <cctype>

#include "engine/base/format.h"
#include "engine/base/log.h"

namespace engine {
namespace {

constexpr std::size_t kMaxUrlLength = 8192;  // bytes

}  // namespace

// Keeps a hostile link from forging extra log lines.
std::string UrlOpener::Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 512)) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > 512) {
        out += "...";
    }
    return out;
}

bool UrlOpener::IsAllowed(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrlLength) {
        return false;
    }
    for (char c : url) {
        // The cast keeps bytes from 0x80 up positive; as a signed char they would compare below
        // 0x20 and a link with UTF-8 in it would be refused.
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            return false;  // spaces and control characters are never part of a well-formed link
        }
    }
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
    }
    if (scheme == "mailto") {
        return !rest.empty();
    }
    return false;
}

bool UrlOpener::Open(std::string_view url) {
    if (!IsAllowed(url)) {
        Log::Error(Format("Application: refused to open '{0}': only http, https and mailto links are opened",
                          Printable(url)));
        return false;
    }
    // Stored before Launch, so a link whose launch fails still counts as the last one accepted.
    _lastOpened = std::string(url);
    if (!_launchEnabled) {
        return true;
    }
    return Launch(_lastOpened);
}

}  // namespace engine
