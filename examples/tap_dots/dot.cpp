/*
 * Builds the dot template and runs one dot from its first frame to its removal. The template puts
 * together the sprite, hit shape, tap marker and behaviour; Setup then places and tints the
 * object, and the start hook launches the expiry routine. A dot ends by a tap or by running out of
 * time, and the two endings share the popped and expiring flags, which also tell the round whether
 * the dot can still be tapped. Each ending switches the hit shape off before its animation.
 */
#include "examples/tap_dots/dot.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/input/polygon_hit_shape.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/tween/tween.h"
#include "examples/tap_dots/tap_dots_signals.h"

namespace TapDots {

namespace {
constexpr int kDiscPixels = 128;
constexpr int kHitShapePoints = 24;

// A white disc with a soft rim and a lighter centre, tinted by the renderer's colour.
std::shared_ptr<engine::Sprite> DiscSprite() {
    // Painted once, on the first call, and shared by the dots; the tint belongs to each renderer.
    static std::shared_ptr<engine::Sprite> sprite = [] {
        auto t = engine::Texture::Solid(kDiscPixels, kDiscPixels, engine::Color::Clear());
        const float r = 0.5f * kDiscPixels;
        for (int y = 0; y < kDiscPixels; ++y) {
            for (int x = 0; x < kDiscPixels; ++x) {
                // Measures from the pixel's centre: with r = 64, pixel 0 lies at -63.5 and pixel
                // 127 at 63.5, so the disc is symmetrical.
                const float dx = x + 0.5f - r, dy = y + 0.5f - r;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float alpha = engine::Clamp01(r - d);  // one pixel of rim
                // Brightness falls from 1 at the centre to 0.75 at the rim.
                const float shine = 1.0f - 0.25f * engine::Clamp01(d / r);
                t->SetPixel(x, y, engine::Color(shine, shine, shine, alpha));
            }
        }
        t->MarkChanged();
        return engine::Sprite::Create(t, static_cast<float>(kDiscPixels));  // one world unit across
    }();
    return sprite;
}

std::vector<engine::Vector2> CirclePoints(float radius) {
    std::vector<engine::Vector2> points;
    for (int i = 0; i < kHitShapePoints; ++i) {
        // 24 points stand 15 degrees apart; the last is at 345 degrees, so the first is not
        // repeated.
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kHitShapePoints;
        points.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return points;
}
}  // namespace

void Dot::RegisterTemplate(engine::Templates& templates) {
    templates.Register(TEMPLATE, [](engine::SceneObject& root) {
        root.AddComponent<engine::SpriteRenderer>().SetSprite(DiscSprite());
        root.AddComponent<engine::PolygonHitShape>().SetPoints(CirclePoints(0.5f));
        root.AddComponent<engine::TapSelectable>();
        root.AddComponent<Dot>();
    });
}

void Dot::Setup(engine::Vector2 position, float radius, engine::Color color, float lifetime) {
    _radius = radius;
    _lifetime = lifetime;
    auto& t = Object().GetTransform();
    t.SetPosition({position.x, position.y, 0});
    // The disc is one unit across at scale 1, so the scale is the diameter: radius 0.6 gives 1.2.
    t.SetLocalScale({2 * radius, 2 * radius, 1});
    if (auto* sprite = Object().GetComponent<engine::SpriteRenderer>()) {
        sprite->SetColor(color);
    }
}

void Dot::OnAppInitialized() {
    if (auto* selectable = Object().GetComponent<engine::TapSelectable>()) {
        // The marker lives and dies with this object, so the handler never outlives it.
        selectable->OnSelect().Subscribe(
            engine::Delegate<void(engine::TapSelectable&)>::Bind<&Dot::OnSelected>(this));
    }
}

void Dot::OnStart() {
    StartRoutine(Expire());
}

void Dot::OnSelected(engine::TapSelectable&) {
    if (_popped) {
        return;
    }
    // Set before the signal goes out, so a repeated selection cannot score twice, the round stops
    // counting this dot as live, and Expire leaves the removal to the fade.
    _popped = true;
    if (auto* shape = Object().GetComponent<engine::PolygonHitShape>()) {
        shape->SetEnabled(false);
    }
    if (_audioService != nullptr) {
        _audioService->PlaySound(POP_SOUND, false, true);
    }
    Dispatch(DotTapped{});
    auto* sprite = Object().GetComponent<engine::SpriteRenderer>();
    // The resting scale is twice the radius, so this swells the dot to 1.3 times its size: radius
    // 0.5 goes from 1.0 to 1.3.
    engine::Tween::Scale(Object().GetTransform(), 2.6f * _radius, POP_SECONDS);
    engine::Tween::To(
        sprite, [sprite] { return sprite->GetColor().a; },
        [sprite](float a) { sprite->SetColor(sprite->GetColor().WithAlpha(a)); }, 0.0f, POP_SECONDS)
        .OnComplete([object = engine::Weak<engine::SceneObject>(&Object())] {
            // The round may end during the fade and destroy the dot first, hence the weak
            // reference and this test.
            if (object) {
                engine::SceneObject::Destroy(object.Get());
            }
        });
}

engine::Routine Dot::Expire() {
    co_await engine::Seconds(_lifetime);
    // Tapped during the wait: the fade's completion destroys the object, so this routine must not.
    if (_popped) {
        co_return;
    }
    // From here the dot no longer counts as live, so the round may spawn another while this one
    // shrinks.
    _expiring = true;
    if (auto* shape = Object().GetComponent<engine::PolygonHitShape>()) {
        shape->SetEnabled(false);
    }
    engine::Tween::Scale(Object().GetTransform(), 0.0f, EXPIRE_SECONDS);
    // Waits as long as the shrink takes, so the object goes only when it has reached zero size.
    co_await engine::Seconds(EXPIRE_SECONDS);
    engine::SceneObject::Destroy(&Object());
}

}  // namespace TapDots
