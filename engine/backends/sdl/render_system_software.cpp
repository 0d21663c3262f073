// The software renderer's own drawing: scaled copies made by SDL's stretch and read back by the render
// system, and quads drawn straight into the target's pixels where SDL's loops are slow (soft_blit.h).
#include <SDL.h>

#include <algorithm>

#include "engine/backends/sdl/render_system.h"

namespace engine {

int RenderSystem::TextureAccess() const {
    // On the software renderer a texture is a surface in memory either way; a streaming one can be locked,
    // which hands out its pixels as they are.
    return _software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

void RenderSystem::UpdateSoftTarget() {
    _softDirect = false;
    if (_software && _opaqueRects.capacity() < kOpaqueRects) {
        _opaqueRects.reserve(kOpaqueRects);
    }
    if (!_software || !_softDirectAllowed || SDL_GetRenderTarget(_renderer) != nullptr) {
        return;
    }
    SDL_Window* window = SDL_RenderGetWindow(_renderer);
    SDL_Surface* target =
        _surface != nullptr ? _surface : (window != nullptr ? SDL_GetWindowSurface(window) : nullptr);
    softblit::Order order = softblit::Order::Bgra;
    bool alpha = true;
    if (target == nullptr || SDL_MUSTLOCK(target) || target->pixels == nullptr ||
        target->format->BytesPerPixel != 4 ||
        !softblit::TargetOrderOf(target->format->format, order, alpha)) {
        return;
    }
    SDL_Rect clip;
    SDL_GetClipRect(target, &clip);
    if (clip.x != 0 || clip.y != 0 || clip.w != target->w || clip.h != target->h) {
        return;
    }
    _softTarget = softblit::Target{
        static_cast<std::uint8_t*>(target->pixels), target->pitch, target->w, target->h, order, alpha};
    _softDirect = true;
}

namespace {

// The pixels of a lockable RGBA32 texture, or null.
const std::uint8_t* LockedPixels(SDL_Texture* texture, int& pitch, int& width, int& height) {
    Uint32 format = 0;
    int access = 0;
    if (SDL_QueryTexture(texture, &format, &access, &width, &height) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || format != SDL_PIXELFORMAT_RGBA32) {
        return nullptr;
    }
    void* pixels = nullptr;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        return nullptr;
    }
    // Nothing is written through the lock: the texture is unlocked at once, its pixels stay where they are.
    SDL_UnlockTexture(texture);
    return static_cast<const std::uint8_t*>(pixels);
}

}  // namespace

bool RenderSystem::BlendModulatedDirect(SDL_Texture* texture, int sx, int sy, int w, int h, int x, int y,
                                        const std::uint8_t mod[4]) {
    if (!_softDirect) {
        return false;
    }
    int pitch = 0, tw = 0, th = 0;
    const std::uint8_t* pixels = LockedPixels(texture, pitch, tw, th);
    if (pixels == nullptr || sx < 0 || sy < 0 || sx + w > tw || sy + h > th) {
        return false;
    }
    SDL_RenderFlush(_renderer);  // what SDL has queued lies under this quad
    softblit::BlendModulated(pixels + static_cast<std::ptrdiff_t>(sy) * pitch + sx * 4, pitch, w, h,
                             _softTarget, x, y, mod[0], mod[1], mod[2], mod[3]);
    ++_directBlends;
    return true;
}

bool RenderSystem::StretchLinearDirect(SDL_Texture* texture, int sx, int sy, int sw, int sh, int x, int y,
                                       int w, int h) {
    if (!_softDirect || w <= 0 || h <= 0) {
        return false;
    }
    int pitch = 0, tw = 0, th = 0;
    const std::uint8_t* pixels = LockedPixels(texture, pitch, tw, th);
    if (pixels == nullptr || sx < 0 || sy < 0 || sx + sw > tw || sy + sh > th || sw < 2 || sh < 2) {
        return false;
    }
    SDL_RenderFlush(_renderer);
    if (!softblit::StretchLinear(pixels, pitch, sx, sy, sw, sh, _softTarget, x, y, w, h, _stretchScratch)) {
        return false;
    }
    ++_directStretches;
    return true;
}

bool RenderSystem::FillScaledCopy(SDL_Texture* copy, SDL_Texture* texture, int x, int y, int w, int h, int dw,
                                  int dh, const CopyRect& part) {
    if (part.x0 >= part.x1 || part.y0 >= part.y1) {
        return true;
    }
    int pitch = 0, tw = 0, th = 0;
    const std::uint8_t* pixels = LockedPixels(texture, pitch, tw, th);
    Uint32 format = 0;
    softblit::Target into;
    if (pixels == nullptr || x < 0 || y < 0 || x + w > tw || y + h > th ||
        SDL_QueryTexture(copy, &format, nullptr, nullptr, nullptr) != 0 ||
        !softblit::TargetOrderOf(format, into.order, into.alpha)) {
        return false;
    }
    void* out = nullptr;
    if (SDL_LockTexture(copy, nullptr, &out, &into.pitch) != 0) {
        return false;
    }
    into.pixels =
        static_cast<std::uint8_t*>(out) + static_cast<std::ptrdiff_t>(part.y0) * into.pitch + part.x0 * 4;
    into.width = part.x1 - part.x0;
    into.height = part.y1 - part.y0;
    const bool ok =
        softblit::StretchLinear(pixels, pitch, x, y, w, h, into, -part.x0, -part.y0, dw, dh, _stretchScratch);
    SDL_UnlockTexture(copy);
    return ok;
}

SDL_Texture* RenderSystem::MakeScaledCopy(SDL_Texture* texture, int x, int y, int w, int h, int dw, int dh,
                                          bool opaque, CopyRect& valid) {
    int pitch = 0, tw = 0, th = 0;
    const std::uint8_t* pixels = LockedPixels(texture, pitch, tw, th);
    if (pixels == nullptr || x < 0 || y < 0 || x + w > tw || y + h > th) {
        return nullptr;
    }
    // A copy drawn unblended is kept in the target's own format: it then goes onto the target as a plain
    // copy of rows, with the values the conversion on the way would have given.
    const Uint32 format = opaque ? _targetFormat : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* copy = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STREAMING, dw, dh);
    if (copy == nullptr) {
        return nullptr;
    }
    // The very stretch SDL makes when it draws a region scaled (SDL_RenderCopy: a filtered stretch of the
    // texels as they are, then, for another format, an unblended conversion). Our own loop makes the same
    // pixels in one pass, and only of the part asked for (on screen); the rest when it comes on screen.
    if (_softDirectAllowed && FillScaledCopy(copy, texture, x, y, w, h, dw, dh, valid)) {
        return copy;
    }
    valid = CopyRect{0, 0, dw, dh};
    void* out = nullptr;
    int outPitch = 0;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels), tw, th, 32,
                                                           pitch, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* to = nullptr;
    SDL_Surface* stretched = nullptr;
    bool ok = from != nullptr && SDL_LockTexture(copy, nullptr, &out, &outPitch) == 0;
    if (ok) {
        to = SDL_CreateRGBSurfaceWithFormatFrom(out, dw, dh, 32, outPitch, format);
        ok = to != nullptr;
    }
    SDL_Rect region{x, y, w, h};
    if (ok && format == SDL_PIXELFORMAT_RGBA32) {
        ok = SDL_SoftStretchLinear(from, &region, to, nullptr) == 0;
    } else if (ok) {
        stretched = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_RGBA32);
        ok = stretched != nullptr && SDL_SoftStretchLinear(from, &region, stretched, nullptr) == 0 &&
             SDL_SetSurfaceBlendMode(stretched, SDL_BLENDMODE_NONE) == 0 &&
             SDL_BlitSurface(stretched, nullptr, to, nullptr) == 0;
    }
    if (out != nullptr) {
        SDL_UnlockTexture(copy);
    }
    SDL_FreeSurface(stretched);
    SDL_FreeSurface(to);
    SDL_FreeSurface(from);
    if (!ok) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    return copy;
}

bool RenderSystem::ExtendScaledCopy(ScaledCopyEntry& e, SDL_Texture* texture, const CopyRect& visible) {
    CopyRect& v = e.valid;
    if (visible.x0 >= visible.x1 || visible.y0 >= visible.y1 ||
        (visible.x0 >= v.x0 && visible.y0 >= v.y0 && visible.x1 <= v.x1 && visible.y1 <= v.y1)) {
        return true;
    }
    // The copy's made part grows to the box around it and the part now on screen: the strips around the
    // old box are made.
    const CopyRect grown{std::min(v.x0, visible.x0), std::min(v.y0, visible.y0), std::max(v.x1, visible.x1),
                         std::max(v.y1, visible.y1)};
    const CopyRect strips[4] = {{grown.x0, grown.y0, grown.x1, v.y0},
                                {grown.x0, v.y1, grown.x1, grown.y1},
                                {grown.x0, v.y0, v.x0, v.y1},
                                {v.x1, v.y0, grown.x1, v.y1}};
    for (const CopyRect& strip : strips) {
        if (!FillScaledCopy(e.copy, texture, e.x, e.y, e.w, e.h, e.dw, e.dh, strip)) {
            return false;
        }
    }
    v = grown;
    return true;
}

void RenderSystem::NoteOpaque(int x, int y, int w, int h) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, _width), y1 = std::min(y + h, _height);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    if (_opaqueRects.size() == _opaqueRects.capacity()) {
        _opaqueOverflow = true;  // too many to tell: taken as not covering
        return;
    }
    _opaqueRects.push_back({x0, y0, x1, y1});
}

bool RenderSystem::OpaqueRectsCoverTarget() const {
    if (_opaqueOverflow || _opaqueRects.empty()) {
        return false;
    }
    // Across each strip between two rectangle edges, the rectangles spanning it must cover every row.
    int xs[2 * kOpaqueRects + 2];
    std::size_t n = 0;
    xs[n++] = 0;
    xs[n++] = _width;
    for (const PixelRect& r : _opaqueRects) {
        xs[n++] = r.x0;
        xs[n++] = r.x1;
    }
    std::sort(xs, xs + n);
    n = static_cast<std::size_t>(std::unique(xs, xs + n) - xs);
    std::pair<int, int> spans[kOpaqueRects];
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int xa = xs[i], xb = xs[i + 1];
        std::size_t m = 0;
        for (const PixelRect& r : _opaqueRects) {
            if (r.x0 <= xa && r.x1 >= xb) {
                spans[m++] = {r.y0, r.y1};
            }
        }
        std::sort(spans, spans + m);
        int reach = 0;
        for (std::size_t k = 0; k < m && spans[k].first <= reach; ++k) {
            reach = std::max(reach, spans[k].second);
        }
        if (reach < _height) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
