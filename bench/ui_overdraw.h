#pragma once
// What the UI canvases of a frame cover: per canvas, the quads and triangles its graphics draw and the screen
// pixels they cover, split into those the render system blends and those it copies (an opaque texture under
// an opaque colour; engine/backends/sdl/render_system.cpp). Replayed from the frame's own draw list into a
// counting context, so it sees exactly what a frame draws.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/draw_context.h"
#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"

namespace benchsupport {

struct CanvasCover {
    std::string name;
    int draws = 0;       // quads and triangle lists
    double blended = 0;  // screen pixels
    double copied = 0;   // screen pixels drawn without blending
};

class CoverCounter final : public engine::IDrawContext {
  public:
    // `atlasBlends`: count the render system's shared atlas of small images (and its white texel) as
    // blended whatever they hold, as it drew them before its entries kept their own opacity.
    CoverCounter(engine::Vector2 size, bool atlasBlends) : _size(size), _atlasBlends(atlasBlends) {}
    CanvasCover* into = nullptr;

    void DrawQuad(const engine::Texture* texture, engine::Rect, const engine::Vector2 c[4],
                  engine::Color color, engine::QuadFlip) override {
        if (color.a <= 0 || into == nullptr) {
            return;
        }
        float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
        for (int i = 1; i < 4; ++i) {
            x0 = std::min(x0, c[i].x);
            x1 = std::max(x1, c[i].x);
            y0 = std::min(y0, c[i].y);
            y1 = std::max(y1, c[i].y);
        }
        // UI quads are upright rectangles: the box clipped to the target is what they cover.
        const double w = std::max(0.0f, std::min(x1, _size.x) - std::max(x0, 0.0f));
        const double h = std::max(0.0f, std::min(y1, _size.y) - std::max(y0, 0.0f));
        if (w * h <= 0) {
            return;
        }
        ++into->draws;
        (Copied(texture, color) ? into->copied : into->blended) += w * h;
    }
    void DrawTriangles(const engine::Texture*, const engine::DrawVertex* v, int, const int* idx,
                       int indexCount) override {
        if (into == nullptr) {
            return;
        }
        double area = 0;
        for (int i = 0; i + 2 < indexCount; i += 3) {
            const auto a = v[idx[i]].position, b = v[idx[i + 1]].position, d = v[idx[i + 2]].position;
            area += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2;
        }
        ++into->draws;
        into->blended += area;  // triangles are always blended
    }
    engine::Vector2 TargetSize() const override { return _size; }

  private:
    // The render system's rule: opaque texels under an opaque colour are copied. A null texture is its
    // one white texel.
    bool Copied(const engine::Texture* texture, engine::Color color) const {
        if (color.a < 1) {
            return false;
        }
        const bool inAtlas = texture == nullptr || (texture->Width() <= 256 && texture->Height() <= 256 &&
                                                    texture->Filter() == engine::TextureFilter::Linear);
        if (_atlasBlends && inAtlas) {
            return false;
        }
        return texture == nullptr || texture->IsOpaque();
    }
    engine::Vector2 _size;
    bool _atlasBlends;
};

// Every canvas of the runtime's current frame, in draw order.
inline std::vector<CanvasCover> MeasureCanvases(engine::Runtime& runtime, engine::Vector2 screen,
                                                bool atlasBlends) {
    engine::DrawList list;
    list.Build(runtime, engine::Camera::Main());
    CoverCounter counter(screen, atlasBlends);
    std::vector<CanvasCover> out;
    for (std::size_t i = 0; i < list.CanvasCount(); ++i) {
        const engine::UICanvasBatch& batch = list.Canvas(i);
        out.push_back({batch.canvas != nullptr ? batch.canvas->Object().Name() : std::string("?")});
        counter.into = &out.back();
        for (const engine::UIDrawItem& item : batch.items) {
            item.graphic->Draw(counter, item.localToScreen, item.rect, item.group.opacity);
        }
    }
    return out;
}

inline void PrintCanvases(const std::vector<CanvasCover>& canvases, engine::Vector2 screen) {
    const double full = static_cast<double>(screen.x) * screen.y;
    double blended = 0, copied = 0;
    int draws = 0;
    for (const CanvasCover& c : canvases) {
        std::printf("  canvas %-22s %4d quads, %.3f screens blended, %.3f copied\n", c.name.c_str(), c.draws,
                    c.blended / full, c.copied / full);
        blended += c.blended;
        copied += c.copied;
        draws += c.draws;
    }
    std::printf("UI cover: %d quads, %.3f screens blended (%.0f px), %.3f copied (%.0f px)\n", draws,
                blended / full, blended, copied / full, copied);
}

}  // namespace benchsupport
