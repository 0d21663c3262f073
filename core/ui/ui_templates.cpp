/*
 * Builds the framework's shared UI objects in code instead of loading them from data. Each builder
 * function adds components and children to the root object it is given, then stores pointers to
 * them in the authored fields of the controller component, so the controller never has to search
 * for its parts. The pictures come from a texture set that belongs to the current runtime and is
 * shared by the builders. RegisterUITemplates puts the builders in a template registry under fixed
 * names. CreateUIRoots instantiates the roots template by name and passes its five children to the
 * UI service.
 */
#include "core/ui/ui_templates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "core/ui/alert_dialog.h"
#include "core/ui/busy_wheel.h"
#include "core/ui/i_ui_service.h"
#include "core/ui/shroud.h"
#include "core/ui/ui_locker.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_shapes.h"

namespace Vant::Games::Core {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::UIRect;
using engine::Vector2;

// Sorting order of the locker's own canvas: above every view canvas of the game.
constexpr int kLockerSortingOrder = 30000;

using engine::ui_build::Label;
using engine::ui_build::Picture;
using engine::ui_build::Placed;
using engine::ui_build::Stretched;
using engine::ui_shapes::Byte;

// White with the shape in alpha, so an image's colour tints it.
std::shared_ptr<engine::Texture> RoundedRect(int width, int height, float radius) {
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    return engine::ui_shapes::FromDistance(width, height, [=](float x, float y) {
        return engine::ui_shapes::RoundedBoxDistance(x, y, w, h, radius);
    });
}

// A ring that fades along three quarters of a turn: turning, it reads as a busy wheel.
std::shared_ptr<engine::Texture> WheelRing(int size, float thickness) {
    // Every byte starts at 255, so the colour stays white and the loop writes only the fourth byte
    // of each pixel, its alpha.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4, 255);
    const float c = size / 2.0f;
    // For size 128 and thickness 16, c is 64 and the ring runs from radius 47 to 63. The one pixel
    // kept free at the rim leaves room for the soft outer edge.
    const float outer = c - 1, inner = outer - thickness;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The added 0.5 measures from the pixel's centre. dy is positive in the upper rows,
            // which puts the zero angle at the top.
            float dx = x + 0.5f - c, dy = c - (y + 0.5f);
            float r = std::hypot(dx, dy);
            // Each edge fades over one pixel: with outer at 63, a radius of 62.5 gives 1, 63 gives
            // 0.5 and 63.5 gives 0. The smaller of the two edge values is the coverage.
            float ring = std::min(engine::Clamp01(outer - r + 0.5f), engine::Clamp01(r - inner + 0.5f));
            // Angle clockwise from the top, 0..1 of a turn; the head is bright, the tail fades out.
            float a = std::atan2(dx, dy) / (2 * std::numbers::pi_v<float>);
            // atan2 is negative on the left half; a quarter turn to the left, -0.25, becomes 0.75.
            if (a < 0) {
                a += 1;
            }
            // Full up to a = 0.25, half at 0.625 and close to 0 just before a full turn, where the
            // tail meets the bright head.
            float tail = engine::Clamp01((1 - a) / 0.75f);
            px[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = Byte(ring * (a < 0.25f ? 1 : tail));
        }
    }
    return engine::Texture::FromPixels(size, size, std::move(px));
}

// The pictures of the templates, made once per runtime and released with it.
struct UITemplateTextures {
    // The circle's radius of 32 is half its side of 64, which rounds the box into a disc. The
    // panel picture is half the alert panel's 880 by 720, so its proportions match.
    explicit UITemplateTextures(engine::Runtime&)
        : panel(RoundedRect(440, 360, 28)),
          button(RoundedRect(210, 66, 22)),
          circle(RoundedRect(64, 64, 32)),
          wheel(WheelRing(128, 16)) {}
    std::shared_ptr<engine::Texture> panel, button, circle, wheel;
};

// Looked up through the current runtime on each call, so a runtime must be current whenever a
// builder that uses pictures runs.
UITemplateTextures& Textures() {
    return engine::Runtime::Current().Extension<UITemplateTextures>();
}

// A container with a rounded button filling it and a centred label; returns the button and its label.
std::pair<engine::Button*, engine::Text*> ButtonIn(SceneObject& container, const char* name, Color color) {
    // The label is left without text; the caller keeps the returned pointers so that the text can
    // be set later.
    auto& o = container.CreateChild(name);
    Stretched(o);
    Picture(o, Textures().button, color);
    auto& button = o.AddComponent<engine::Button>();
    button.SetPressedTint(Color{0.82f, 0.82f, 0.82f, 1});
    auto& labelObject = o.CreateChild("Text");
    Stretched(labelObject);
    auto& label = Label(labelObject, 50, true, Color::White());
    return {&button, &label};
}

void BuildShroud(SceneObject& root) {
    Stretched(root);
    auto& group = root.AddComponent<engine::OpacityGroup>();
    // A new shroud is inert and invisible: its group takes no input and its image is both
    // transparent and disabled until the shroud is shown.
    group.SetInteractable(false);
    group.SetBlocksInput(false);
    auto& image = root.AddComponent<engine::Image>();
    image.SetColor({0, 0, 0, 0});
    image.SetEnabled(false);
    auto& button = root.AddComponent<engine::Button>();
    auto& shroud = root.AddComponent<Shroud>();
    shroud.button = &button;
    shroud.shroudGroup = &group;
    shroud.shroudImage = &image;
}

void BuildLocker(SceneObject& root) {
    // Its own canvas keeps it above every view, also under a locker root that is not on a canvas.
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetSortingOrder(kLockerSortingOrder);
    Stretched(root);
    // Unlike the shroud, the group keeps its default input settings and the image stays enabled,
    // because this cover has to catch taps while remaining invisible.
    root.AddComponent<engine::OpacityGroup>();
    root.AddComponent<engine::Image>().SetColor({0, 0, 0, 0});
    root.AddComponent<UILocker>();
}

void BuildAlert(SceneObject& root) {
    Stretched(root);
    auto& group = root.AddComponent<engine::OpacityGroup>();
    group.SetInteractable(false);  // until it has opened
    // No show or hide clip is set, so the base class animates the alert with the curves and
    // durations given here.
    auto& alert = root.AddComponent<AlertDialog>();
    alert.viewType = ViewType::Dialog;
    alert.viewGroup = &group;
    alert.inDuration = 0.25f;  // seconds
    alert.outDuration = 0.2f;  // seconds
    // Quick start, soft landing.
    alert.inCurve = engine::EasingCurve({{0, 0, 0, 2.2f}, {1, 1, 0, 0}});
    // The opening curve mirrored: flat at time 0 and steep at time 1, so the alert leaves slowly
    // and then speeds up.
    alert.outCurve = engine::EasingCurve({{0, 0, 0, 0}, {1, 1, 2.2f, 0}});

    const Color ink{0.20f, 0.16f, 0.26f, 1};
    // Created before the panel so that it draws beneath it. Being 20 larger each way and 10 lower,
    // it shows 10 at each side and 20 below, and ends level with the panel's top.
    auto& shadow = root.CreateChild("PanelShadow");
    Placed(shadow, {0.5f, 0.5f}, {0, -10}, {900, 740});
    Picture(shadow, Textures().panel, {0, 0, 0, 0.25f});
    auto& panel = root.CreateChild("Panel");
    Placed(panel, {0.5f, 0.5f}, {0, 0}, {880, 720});
    Picture(panel, Textures().panel, {0.99f, 0.97f, 0.93f, 1});

    auto& title = panel.CreateChild("Title");
    auto& titleRect = Placed(title, {0.5f, 1}, {0, -110}, {700, 110});
    (void)titleRect;
    alert.titleTextField = &Label(title, 60, true, ink);
    alert.titleAlignmentOptions = {};

    auto& body = panel.CreateChild("Body");
    Placed(body, {0.5f, 0.5f}, {0, 30}, {740, 300});
    alert.bodyTextField = &Label(body, 44, false, {0.34f, 0.30f, 0.40f, 1});
    alert.bodyAlignmentOptions = {};

    // The OK button, the negative/positive pair and the wheel share the bottom of the panel and
    // overlap, so they are alternatives to be switched on and off through their containers.
    auto& ok = panel.CreateChild("SingleOkButtonContainer");
    Placed(ok, {0.5f, 0}, {0, 120}, {420, 132});
    auto [okButton, okText] = ButtonIn(ok, "SingleOkButton", {0.40f, 0.70f, 0.38f, 1});
    alert.singleOkButtonContainer = &ok;
    alert.singleOkButton = okButton;
    alert.singleOkButtonText = okText;

    auto& negative = panel.CreateChild("NegativeButtonContainer");
    // Centred at -200 and 200 with a width of 360, the pair spans -380 to -20 and 20 to 380: a gap
    // of 40 between them and 60 to each panel edge.
    Placed(negative, {0.5f, 0}, {-200, 120}, {360, 132});
    auto [negButton, negText] = ButtonIn(negative, "NegativeButton", {0.86f, 0.42f, 0.40f, 1});
    alert.negativeButtonContainer = &negative;
    alert.negativeButton = negButton;
    alert.negativeButtonText = negText;

    auto& positive = panel.CreateChild("PositiveButtonContainer");
    Placed(positive, {0.5f, 0}, {200, 120}, {360, 132});
    auto [posButton, posText] = ButtonIn(positive, "PositiveButton", {0.40f, 0.70f, 0.38f, 1});
    alert.positiveButtonContainer = &positive;
    alert.positiveButton = posButton;
    alert.positiveButtonText = posText;

    auto& close = panel.CreateChild("CloseButton");
    Placed(close, {1, 1}, {-64, -64}, {84, 84});
    Picture(close, Textures().circle, {0.88f, 0.84f, 0.80f, 1});
    auto& closeButton = close.AddComponent<engine::Button>();
    closeButton.SetPressedTint(Color{0.82f, 0.82f, 0.82f, 1});
    // The listener holds a plain pointer to the alert, which sits on the root above this button.
    // The other three buttons get no listener here; only their pointers are stored.
    closeButton.AddListener(engine::Delegate<void()>::Bind<&AlertDialog::OnCloseButtonClick>(&alert));
    alert.closeButton = &closeButton;
    auto& cross = close.CreateChild("Text");
    Stretched(cross);
    Label(cross, 64, true, {0.45f, 0.40f, 0.42f, 1}).SetText("\xC3\x97");  // multiplication sign

    auto& wheel = panel.CreateChild("Wheel");
    Placed(wheel, {0.5f, 0}, {0, 150}, {128, 128});
    Picture(wheel, Textures().wheel, {0.45f, 0.55f, 0.85f, 1});
    wheel.AddComponent<BusyWheel>();
    alert.wheel = &wheel;

    // Until SetType says otherwise, an alert is a message with one OK button.
    negative.SetActive(false);
    positive.SetActive(false);
    wheel.SetActive(false);
}

void BuildRoots(SceneObject& root) {
    root.AddComponent<engine::Canvas>();
    root.AddComponent<UIRect>();
    // The list order becomes the child order, and with it the drawing order; CreateUIRoots finds
    // the children by these same names.
    for (const char* name : {UIRootNames::Screens, UIRootNames::Widgets, UIRootNames::Dialogs,
                             UIRootNames::Loader, UIRootNames::Locker}) {
        Stretched(root.CreateChild(name));
    }
}

}  // namespace

void RegisterUITemplates(engine::Templates& templates, bool replace) {
    auto add = [&](const char* name, engine::TemplateBuilder builder) {
        // With `replace` true, a builder the game registered earlier under the same name is
        // overwritten.
        if (replace || !templates.Has(name)) {
            templates.Register(name, std::move(builder));
        }
    };
    add(UITemplateNames::Shroud, &BuildShroud);
    add(UITemplateNames::UILocker, &BuildLocker);
    add(UITemplateNames::AlertDialog, &BuildAlert);
    add(UITemplateNames::UIRoots, &BuildRoots);
}

SceneObject& CreateUIRoots(Services::IUIService& ui, SceneObject* parent) {
    auto& templates = engine::Runtime::Current().GetTemplates();
    // Only the roots template is checked. If it is missing, the whole set is registered, with
    // false so that the game's own templates survive.
    if (!templates.Has(UITemplateNames::UIRoots)) {
        RegisterUITemplates(templates, false);
    }
    SceneObject* container = templates.Instantiate(UITemplateNames::UIRoots, parent);
    if (container == nullptr) {
        throw std::logic_error("The UIRoots template could not be instantiated");
    }
    // The roots are found by name, so a game's own UIRoots template must keep these five child
    // names. Views under earlier roots move to the new ones as each setter runs.
    ui.SetScreensRoot(container->Find(UIRootNames::Screens))
        .SetWidgetsRoot(container->Find(UIRootNames::Widgets))
        .SetDialogsRoot(container->Find(UIRootNames::Dialogs))
        .SetLoaderRoot(container->Find(UIRootNames::Loader))
        .SetLockerRoot(container->Find(UIRootNames::Locker));
    return *container;
}

}  // namespace Vant::Games::Core
