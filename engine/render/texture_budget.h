#pragma once
// One account of the GPU memory every live texture takes, by kind, against one budget for the whole
// program. The renderer books each GPU copy it makes and frees; the tile cache, whose pages can give way,
// sizes itself within what the other kinds leave; a log line says when the program goes over budget.
// Main thread only (the renderer's and the tile cache's thread).

#include <array>
#include <cstddef>
#include <string>

namespace engine {

enum class TextureKind : unsigned char { Image, TilePage, GlyphAtlas, RenderTarget };
constexpr std::size_t kTextureKinds = 4;
const char* TextureKindName(TextureKind kind);

class TextureBudget {
  public:
    // Room for a phone: the tile pages of a zoomed picture, the HUD's images and a few glyph atlases.
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t{80} << 20;
    // What the tile pages keep however much the rest takes: a quarter of the budget (20 MB of 80 holds
    // the tiles on a phone's screen), so a picture never goes blurred for the HUD's sake.
    static constexpr std::size_t kTileFloorShare = 4;

    static TextureBudget& Shared();

    std::size_t BudgetBytes() const { return _budget; }
    void SetBudgetBytes(std::size_t bytes);

    // The renderer's bookings: a GPU copy of `bytes` made or freed.
    void Add(TextureKind kind, std::size_t bytes);
    void Remove(TextureKind kind, std::size_t bytes);

    std::size_t Bytes(TextureKind kind) const { return _bytes[static_cast<std::size_t>(kind)]; }
    std::size_t TotalBytes() const { return _total; }
    // The most booked at once since the start (or ResetPeak).
    std::size_t PeakBytes() const { return _peak; }
    void ResetPeak() { _peak = _total; }
    // Times the total went over the budget (each logged).
    int Overruns() const { return _overruns; }

    // What textures of `kind` may take: the budget less every other kind (for tile pages never below
    // the budget / kTileFloorShare).
    std::size_t RoomFor(TextureKind kind) const;

    // "textures 61.2 of 80 MB (tile pages 48.0, images 9.1, glyph atlases 4.1, render targets 0.0),
    // peak 70.3"
    std::string Describe() const;

  private:
    void CheckOver();

    std::size_t _budget = kDefaultBudgetBytes;
    std::array<std::size_t, kTextureKinds> _bytes{};
    std::size_t _total = 0;
    std::size_t _peak = 0;
    bool _over = false;
    int _overruns = 0;
};

}  // namespace engine
