/*
 * Counts texture bytes per kind and in total against a budget. Add and Remove book each change,
 * and CheckOver logs one warning when the total goes above the budget, then stays quiet until the
 * total is back within it. Nothing is refused or freed here; RoomFor only tells a caller how much
 * its kind may use.
 */
#include "engine/render/texture_budget.h"

#include <algorithm>

#include "engine/base/format.h"
#include "engine/base/log.h"

namespace engine {

namespace {
double Mb(std::size_t bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}
std::string Mb1(std::size_t bytes) {
    // Rounds to one decimal: 1600000 bytes are 1.526 MB, 15.26 + 0.5 is cut to 15, giving 1.5.
    return Format("{0}", static_cast<double>(static_cast<long long>(Mb(bytes) * 10 + 0.5)) / 10);
}
}  // namespace

const char* TextureKindName(TextureKind kind) {
    switch (kind) {
        case TextureKind::Image:
            return "images";
        case TextureKind::TilePage:
            return "tile pages";
        case TextureKind::GlyphAtlas:
            return "glyph atlases";
        case TextureKind::RenderTarget:
            return "render targets";
    }
    return "textures";
}

TextureBudget& TextureBudget::Shared() {
    // Never destroyed: renderers held by process-wide caches book their frees after ordinary statics.
    static auto* budget = new TextureBudget();
    return *budget;
}

void TextureBudget::SetBudgetBytes(std::size_t bytes) {
    _budget = bytes;
    // Cleared so that a new budget that is already exceeded warns again.
    _over = false;
    CheckOver();
}

void TextureBudget::Add(TextureKind kind, std::size_t bytes) {
    _bytes[static_cast<std::size_t>(kind)] += bytes;
    _total += bytes;
    // Updated before CheckOver, whose message includes the peak.
    _peak = std::max(_peak, _total);
    CheckOver();
}

void TextureBudget::Remove(TextureKind kind, std::size_t bytes) {
    auto& b = _bytes[static_cast<std::size_t>(kind)];
    const std::size_t n = std::min(b, bytes);  // a booking never goes negative
    b -= n;
    // Takes off the same clipped amount, so the total stays the sum of the kinds.
    _total -= n;
    if (_over && _total <= _budget) {
        _over = false;
    }
}

// The kind's own bytes do not count against it: with a budget of 100 and 70 used by others, the
// room is 30. Tile pages get at least a fixed share even when others fill the budget.
std::size_t TextureBudget::RoomFor(TextureKind kind) const {
    const std::size_t others = _total - Bytes(kind);
    const std::size_t room = others < _budget ? _budget - others : 0;
    return kind == TextureKind::TilePage ? std::max(room, _budget / kTileFloorShare) : room;
}

std::string TextureBudget::Describe() const {
    std::string parts;
    for (std::size_t i = 0; i < kTextureKinds; ++i) {
        parts += Format("{0}{1} {2}", i == 0 ? "" : ", ", TextureKindName(static_cast<TextureKind>(i)),
                        Mb1(_bytes[i]));
    }
    return Format("textures {0} of {1} MB ({2}), peak {3}", Mb1(_total), Mb1(_budget), parts, Mb1(_peak));
}

void TextureBudget::CheckOver() {
    // A total exactly at the budget is not over.
    if (_total > _budget && !_over) {
        _over = true;
        ++_overruns;
        Log::Warning(Format("TextureBudget: over budget: {0}", Describe()));
    }
}

}  // namespace engine
