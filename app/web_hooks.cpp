#include "app/web_hooks.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>

#include "core/app.h"
#include "engine/backends/sdl/sdl_app.h"
#include "engine/input/touch.h"
#include "engine/render/camera.h"
#include "engine/render/texture_budget.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/player_store.h"
#include "engine/storage/web_storage.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/ui_control.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_rect.h"
#include "game/game_signals.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace WebHooks {
namespace {

engine::Vector2 TargetSize(engine::SdlApp& window) {
    engine::RenderSystem* renderer = window.Renderer();
    return renderer != nullptr ? renderer->TargetSize() : engine::Vector2{};
}

// Screen pixels (origin bottom-left) to drawing-buffer pixels from the top left, as the page measures.
nlohmann::json TopLeft(engine::Vector2 screen, engine::Vector2 size) {
    return {{"x", screen.x}, {"y", size.y - screen.y}};
}

}  // namespace

std::string ItemsJson(engine::SdlApp& window, const ScriptItemsSource& items) {
    std::vector<ScriptItem> list;
    std::string why;
    if (!items || !items(list, why)) {
        return "[]";
    }
    engine::Camera* camera = engine::Camera::Main();
    const engine::Vector2 size = TargetSize(window);
    nlohmann::json out = nlohmann::json::array();
    for (const ScriptItem& item : list) {
        nlohmann::json entry = camera != nullptr ? TopLeft(camera->WorldToScreen(item.world), size)
                                                 : nlohmann::json{{"x", nullptr}, {"y", nullptr}};
        entry["name"] = item.name;
        entry["found"] = item.found;
        out.push_back(std::move(entry));
    }
    return out.dump();
}

std::string NodeCenterJson(engine::Runtime& runtime, engine::SdlApp& window, const std::string& name) {
    const engine::Vector2 size = TargetSize(window);
    engine::SceneObject* node = ScriptRunner::FindVisibleNode(runtime, name, size);
    if (node == nullptr) {
        return "null";
    }
    const engine::Vector2 center = node->GetComponent<engine::UIRect>()->ScreenRect().Center();
    nlohmann::json out = TopLeft(center, size);
    out["opacity"] = engine::OpacityGroup::Effective(*node).opacity;
    // Whether a tap at the centre now reaches this node's control (not a cover above it, not a control
    // that is still switched off while its dialog opens).
    bool tappable = false;
    if (engine::UIControl* control = engine::UIInput::TopmostAt(center).control) {
        for (engine::SceneObject* o = &control->Object(); o != nullptr && !tappable; o = o->Parent()) {
            tappable = o == node;
        }
    }
    out["tappable"] = tappable;
    return out.dump();
}

bool IsInteractive(engine::Runtime& runtime, engine::SdlApp& window, const ScriptItemsSource& items) {
    std::vector<ScriptItem> list;
    std::string why;
    if (!items || !items(list, why) || list.empty()) {
        return false;
    }
    // The same question a finger going down asks: a tap at the screen's centre belongs to the picture
    // unless UI (a dialog, its shroud, the scene fade's cover) takes it.
    return !engine::Touch::Of(runtime).IsOverUI(TargetSize(window) / 2);
}

#ifdef __EMSCRIPTEN__
namespace {
struct Hooked {
    engine::Runtime* runtime = nullptr;
    engine::SdlApp* window = nullptr;
    ScriptItemsSource items;
    std::string answer;  // the last answer; the page copies it out before asking again
    // Each asked node's last answer (its centre and opacity) and the frame it first gave it.
    struct Seen {
        std::string answer;
        std::uint64_t frame = 0;
    };
    std::map<std::string, Seen> seen;
    bool toldFirstFrame = false;
    engine::Delegate<void()> endOfFrame;
    void OnEndOfFrame();
    // The first find is when the player first has progress to lose: the browser is asked to keep it.
    void OnLevelProgress(const UpdateLevelProgress&) { engine::WebStorage::AskToKeep(); }
};
Hooked g_hooked;

EM_JS(void, TellFirstFrame, (), {
    if (Module['onFirstFrame'])
        Module['onFirstFrame']();
});

void Hooked::OnEndOfFrame() {
    if (!toldFirstFrame) {
        toldFirstFrame = true;
        TellFirstFrame();
    }
}
}  // namespace

void Install(engine::Runtime& runtime, engine::SdlApp& window, ScriptItemsSource items) {
    g_hooked.runtime = &runtime;
    g_hooked.window = &window;
    g_hooked.items = std::move(items);
    g_hooked.endOfFrame = engine::Delegate<void()>::Bind<&Hooked::OnEndOfFrame>(&g_hooked);
    runtime.Loop().Stage(engine::FrameStage::EndOfFrame).Subscribe(g_hooked.endOfFrame);
    if (Vant::Games::Core::ISignalsBroker* broker = Vant::Games::Core::App::SharedSignalsBroker()) {
        broker->Subscribe<UpdateLevelProgress>(
            Vant::Games::Core::Action<UpdateLevelProgress>::Bind<&Hooked::OnLevelProgress>(&g_hooked));
    }
}

extern "C" {
EMSCRIPTEN_KEEPALIVE double peekaboo_frames() {
    return g_hooked.window != nullptr ? static_cast<double>(g_hooked.window->FramesRun()) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* peekaboo_list_items() {
    if (g_hooked.runtime == nullptr) {
        return "[]";
    }
    g_hooked.answer = ItemsJson(*g_hooked.window, g_hooked.items);
    return g_hooked.answer.c_str();
}
// A node still sliding or fading in answers null: a tap aimed at where it was would miss it, or land
// while the interface still ignores taps. It answers once it has stayed put over at least one frame.
EMSCRIPTEN_KEEPALIVE const char* peekaboo_node_center(const char* name) {
    if (g_hooked.runtime == nullptr || name == nullptr) {
        return "null";
    }
    std::string answer = NodeCenterJson(*g_hooked.runtime, *g_hooked.window, name);
    const std::uint64_t frame = g_hooked.window->FramesRun();
    Hooked::Seen& seen = g_hooked.seen[name];
    const bool settled = answer != "null" && answer == seen.answer && frame > seen.frame;
    if (answer != seen.answer) {
        seen.answer = answer;
        seen.frame = frame;
    }
    g_hooked.answer = settled ? answer : "null";
    return g_hooked.answer.c_str();
}
// 1 when a tap on the level's picture counts now: the level is up and no UI takes taps at the centre.
EMSCRIPTEN_KEEPALIVE int peekaboo_is_interactive() {
    if (g_hooked.runtime == nullptr) {
        return 0;
    }
    return IsInteractive(*g_hooked.runtime, *g_hooked.window, g_hooked.items) ? 1 : 0;
}
// 1 when this page's store takes writes, 0 when it is read-only (another tab owns the progress).
EMSCRIPTEN_KEEPALIVE int peekaboo_store_writable() {
    return engine::PlayerStore::IsInstalled() && engine::PlayerStore::Get().IsWritable() ? 1 : 0;
}
// The level camera's orthographic size (smaller is closer); 0 without a camera.
EMSCRIPTEN_KEEPALIVE double peekaboo_camera_zoom() {
    engine::Camera* camera = engine::Camera::Main();
    return camera != nullptr ? camera->OrthographicSize() : 0;
}
// The program's texture memory as its texture budget books it, in bytes: {"total", "peak", "budget",
// "tilePages", "images", "glyphAtlases", "renderTargets"}.
EMSCRIPTEN_KEEPALIVE const char* peekaboo_texture_bytes() {
    const engine::TextureBudget& b = engine::TextureBudget::Shared();
    using engine::TextureKind;
    g_hooked.answer = nlohmann::json{{"total", b.TotalBytes()},
                                     {"peak", b.PeakBytes()},
                                     {"budget", b.BudgetBytes()},
                                     {"tilePages", b.Bytes(TextureKind::TilePage)},
                                     {"images", b.Bytes(TextureKind::Image)},
                                     {"glyphAtlases", b.Bytes(TextureKind::GlyphAtlas)},
                                     {"renderTargets", b.Bytes(TextureKind::RenderTarget)}}
                          .dump();
    return g_hooked.answer.c_str();
}
}
#else
void Install(engine::Runtime&, engine::SdlApp&, ScriptItemsSource) {}
#endif

}  // namespace WebHooks
