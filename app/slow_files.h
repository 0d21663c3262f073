#pragma once
// The desktop's stand-in for a slow network (--slow-files SECONDS): every level but the first is held
// back as a browser holds it, and arrives SECONDS of game time after the game asks for it; the first try
// of each fails, as a dropped connection would. The files themselves are on disk all along; only what the
// game is told changes. For trying the loading of levels fetched when played without a browser.

#include <memory>

namespace engine {
class IFileFetcher;
}

std::shared_ptr<engine::IFileFetcher> MakeSlowFiles(double seconds);
