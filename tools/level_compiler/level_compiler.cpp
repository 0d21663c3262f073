/*
 * Turns an SVG drawing into a game level. Compile reads the file twice: libxml2 gives the
 * structure, ids and line numbers for messages, and librsvg measures and draws each item by its
 * id. The result holds the level's data and each item's pixels, and nothing is on disk yet. Write
 * takes that result with the same SVG, packs the atlas, draws the background and preview, and
 * refuses a level whose report lists failures. It builds in a scratch folder and renames it into
 * place at the end. Faults in a level or its output end in a CompileError, so the first one stops
 * the work.
 */
#include "tools/level_compiler/level_compiler.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "engine/base/format.h"
#include "engine/render/tile_pyramid.h"

namespace fs = std::filesystem;
using engine::Format;

namespace levelc {

namespace {

// Elements that draw something; an item needs at least one (itself or inside it).
const char* const DRAWABLE[] = {"path",     "rect",    "circle", "ellipse", "line",
                                "polyline", "polygon", "use",    "image",   "text"};
// Children of the items group that are not items.
const char* const NOT_ITEMS[] = {"title", "desc", "metadata", "defs"};

// Owns a parsed tree. The node pointers kept in Compile's id map and item list point into it, so
// it must outlive them.
struct XmlDoc {
    xmlDocPtr doc = nullptr;
    ~XmlDoc() {
        if (doc) {
            xmlFreeDoc(doc);
        }
    }
};
// Owns one reference to a librsvg document. It may stay null, as it does in Compile for a level
// without clip paths on its items.
struct Handle {
    RsvgHandle* h = nullptr;
    ~Handle() {
        if (h) {
            g_object_unref(h);
        }
    }
};
// An ARGB image surface, transparent at first, with a context to draw on it. Cairo hands back
// objects in an error state instead of null, so the constructor does not report a failure: Ok()
// does.
struct Surface {
    cairo_surface_t* s = nullptr;
    cairo_t* cr = nullptr;
    Surface(int w, int h) {
        s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(s);
    }
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
    bool Ok() const {
        return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }
};

// The name without a declared namespace prefix, which libxml2 keeps apart from it: <svg:rect>
// compares as "rect".
std::string Name(const xmlNode* n) {
    return reinterpret_cast<const char*>(n->name);
}

// A missing attribute and an empty one both give an empty string; pass `present` where the two
// must be told apart.
std::string Attr(const xmlNode* n, const char* name, bool* present = nullptr) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    if (present) {
        *present = v != nullptr;
    }
    if (!v) {
        return {};
    }
    // xmlGetProp returns an allocated copy, so it is moved into a string and freed here; callers
    // own nothing.
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

// "file:line: <element id>" for messages.
std::string Where(const fs::path& file, const xmlNode* n) {
    std::string id = Attr(n, "id");
    if (id.empty()) {
        return Format("{0}:{1}: <{2}>", file.string(), xmlGetLineNo(n), Name(n));
    }
    return Format("{0}:{1}: <{2} id=\"{3}\">", file.string(), xmlGetLineNo(n), Name(n), id);
}

bool IsOneOf(const xmlNode* n, const char* const* names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (Name(n) == names[i]) {
            return true;
        }
    }
    return false;
}

// True for a clip-path attribute on the element or at any depth inside it. Compile uses it to skip
// the second drawing for items that have no such attribute.
bool HasClipPath(const xmlNode* n) {
    if (xmlHasProp(n, reinterpret_cast<const xmlChar*>("clip-path"))) {
        return true;
    }
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && HasClipPath(c)) {
            return true;
        }
    }
    return false;
}

// Finds a shape by element name alone: a <g> holding a <rect> passes, a <g> holding just a <title>
// does not. Whether the shape leaves any ink is tested later, from its geometry and pixels.
bool HasDrawable(const xmlNode* n) {
    if (IsOneOf(n, DRAWABLE, std::size(DRAWABLE))) {
        return true;
    }
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && HasDrawable(c)) {
            return true;
        }
    }
    return false;
}

// Goes along siblings in the loop and down into children by recursion, adding a parent before its
// children. Equal keys in a multimap keep their insertion order, so the first entry of an id is
// its first use in the document. Duplicates are kept on purpose, as the callers look for them.
void CollectIds(const xmlNode* n, std::multimap<std::string, const xmlNode*>& ids) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) {
            continue;
        }
        bool has = false;
        std::string id = Attr(n, "id", &has);
        if (has) {
            ids.emplace(id, n);
        }
        CollectIds(n->children, ids);
    }
}

// Commas count as spaces, so "0,0 1600 1000" gives four numbers. The whole text must be used up:
// "10px" stops at the "p" short of the end and fails. Numbers are appended to `out`, even when the
// result is false, so pass an empty vector.
bool ParseNumbers(const std::string& text, std::vector<double>& out) {
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', ' ');
    std::istringstream in(t);
    double v;
    while (in >> v) {
        out.push_back(v);
    }
    return in.eof() && !out.empty();
}

// Takes #RRGGBB or #RRGGBBAA and leaves `c` untouched on failure. "#FF8800" gives 1, 0.533, 0 and
// an alpha of 1.
bool ParseColor(std::string text, engine::Color& c) {
    if (text.size() != 7 && text.size() != 9) {
        return false;
    }
    if (text[0] != '#') {
        return false;
    }
    // Alpha starts at 255 because the six-digit form never reaches the fourth entry.
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        char* end = nullptr;
        std::string part = text.substr(1 + i * 2, 2);
        v[i] = static_cast<unsigned>(std::strtoul(part.c_str(), &end, 16));
        // strtoul stops at the first character that is not hexadecimal, so both digits were read
        // only if it ended two characters on.
        if (end != part.c_str() + 2) {
            return false;
        }
    }
    c = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

// Cairo's premultiplied native-endian ARGB to straight RGBA.
void ToRgba(cairo_surface_t* s, std::vector<std::uint8_t>& out) {
    // Cairo may hold back drawing; the flush makes sure it is all in memory before the pixels are
    // read directly.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Cairo's rows may be padded, so they are stepped by the stride, while the output rows are
    // packed at w * 4 bytes.
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    out.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // Alpha 0 would divide by zero and 255 needs no change. In between, the colour is
            // divided by alpha with rounding: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128
            // = 128.
            if (a != 0 && a != 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            o[x * 4 + 0] = static_cast<std::uint8_t>(r);
            o[x * 4 + 1] = static_cast<std::uint8_t>(g);
            o[x * 4 + 2] = static_cast<std::uint8_t>(b);
            o[x * 4 + 3] = static_cast<std::uint8_t>(a);
        }
    }
}

// Takes the error over and frees it, so the caller's pointer must not be used afterwards. A null
// error gives a general text.
std::string GErrorText(GError* e) {
    std::string s = e ? e->message : "unknown error";
    if (e) {
        g_error_free(e);
    }
    return s;
}

// A positive option wins. Otherwise it is the machine's thread count held to 1 to 6; the lower
// bound matters because hardware_concurrency may return 0.
int Threads(const Options& o) {
    if (o.threads > 0) {
        return o.threads;
    }
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 6u));
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test so that an error in the last flush, such as a full disk, is seen too;
    // a failed open also ends in this check.
    out.close();
    if (!out) {
        throw CompileError(Format("cannot write '{0}'", file.string()));
    }
}

// `rgba` must hold w * h * 4 bytes in packed rows, the layout ToRgba gives.
void WritePng(const fs::path& file, int w, int h, const std::vector<std::uint8_t>& rgba) {
    // Straight RGBA back to cairo's premultiplied ARGB for its PNG writer.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        const std::uint8_t* in = rgba.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            unsigned r = in[x * 4], g = in[x * 4 + 1], b = in[x * 4 + 2], a = in[x * 4 + 3];
            // The reverse of ToRgba, rounded to the nearest: 128 at alpha 128 gives (16384 + 127)
            // / 255 = 64.
            r = (r * a + 127) / 255;
            g = (g * a + 127) / 255;
            b = (b * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // The pixels were written behind cairo's back, so it must be told before it reads them again.
    cairo_surface_mark_dirty(s);
    cairo_status_t st = cairo_surface_write_to_png(s, file.c_str());
    // Freed before the status is looked at, so the throw below leaks nothing.
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) {
        throw CompileError(Format("cannot write '{0}': {1}", file.string(), cairo_status_to_string(st)));
    }
}

}  // namespace

// Sets up libxml2's global state. A program that compiles levels on several threads should call it
// once, before they start.
void InitializeLibraries() {
    xmlInitParser();
}

// Checks the structure first and draws only when it holds. Each item is then drawn, cropped,
// checked against the size and HUD rules, and traced into a hit polygon. The items, pictures,
// masks and visible shares of the result are parallel vectors: index i is the same item in each.
CompileResult Compile(const fs::path& svg, const Options& options) {
    const std::string file = svg.string();
    CompileResult result;
    std::string name = svg.stem().string();
    // The name becomes part of folder names, asset paths and template names, so it is kept to
    // plain ASCII.
    if (name.empty() ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
            std::string::npos) {
        throw CompileError(Format("{0}: the level's file name must be letters, digits and '_'", file));
    }

    // Structure, with line numbers for messages; no network, no entity expansion.
    XmlDoc xml;
    // libxml2 remembers its last error; clearing it keeps an earlier file's message from being
    // reported for this one.
    xmlResetLastError();
    // The two quiet flags stop libxml2 from printing to stderr, since the error is fetched below
    // and put into the exception.
    xml.doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!xml.doc) {
        const xmlError* e = xmlGetLastError();
        std::string msg = e && e->message ? e->message : "cannot be read";
        // libxml2 ends its messages with a line break, which would split ours.
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) {
            msg.pop_back();
        }
        throw CompileError(Format("{0}:{1}: not a well-formed SVG: {2}", file, e ? e->line : 0, msg));
    }
    const xmlNode* root = xmlDocGetRootElement(xml.doc);
    if (!root || Name(root) != "svg") {
        throw CompileError(Format("{0}: the root element is not <svg>", file));
    }
    std::vector<double> vb;
    if (!ParseNumbers(Attr(root, "viewBox"), vb) || vb.size() != 4 || vb[2] <= 0 || vb[3] <= 0) {
        throw CompileError(
            Format("{0}: needs a viewBox=\"0 0 width height\" with a positive size", Where(svg, root)));
    }
    const double vbw = vb[2], vbh = vb[3];

    bool has = false;
    std::string idText = Attr(root, "data-level-id", &has);
    char* end = nullptr;
    // The number must end exactly at the end of the text: "5" passes, "5a" leaves `end` on the
    // "a". The upper bound is the largest value of the 32-bit id it is stored in.
    long id = std::strtol(idText.c_str(), &end, 10);
    if (!has || idText.empty() || *end != '\0' || id < 0 || id > 2147483647L) {
        throw CompileError(
            Format("{0}: data-level-id must be a whole number (got \"{1}\")", Where(svg, root), idText));
    }
    result.id = static_cast<std::int32_t>(id);
    result.displayName = Attr(root, "data-level-name", &has);
    if (!has || result.displayName.empty()) {
        throw CompileError(Format("{0}: data-level-name is missing", Where(svg, root)));
    }
    std::string colorText = Attr(root, "data-items-color", &has);
    if (!has || !ParseColor(colorText, result.itemsColor)) {
        throw CompileError(Format("{0}: data-items-color must be #RRGGBB or #RRGGBBAA (got \"{1}\")",
                                  Where(svg, root), colorText));
    }
    double lineWidth = 3;
    // The default of 3 viewBox units is for a missing attribute only; one that is present but not
    // a single positive number is an error.
    if (std::string lw = Attr(root, "data-line-width", &has); has) {
        std::vector<double> v;
        if (!ParseNumbers(lw, v) || v.size() != 1 || v[0] <= 0) {
            throw CompileError(Format("{0}: data-line-width must be a positive number", Where(svg, root)));
        }
        lineWidth = v[0];
    }

    std::multimap<std::string, const xmlNode*> ids;
    CollectIds(root, ids);
    // Returns the one element with the id and throws when there is none or more than one. The
    // message for a duplicate points at the second use, as equal ids stay in document order.
    auto findGroup = [&](const char* gid) -> const xmlNode* {
        auto [a, b] = ids.equal_range(gid);
        if (a == b) {
            throw CompileError(Format("{0}: there is no element with id=\"{1}\"", file, gid));
        }
        if (std::next(a) != b) {
            throw CompileError(
                Format("{0}: two elements have id=\"{1}\"", Where(svg, std::next(a)->second), gid));
        }
        return a->second;
    };
    // Called only for its checks: the node is not needed, because Write has librsvg draw
    // "#background" by id.
    findGroup("background");
    const xmlNode* itemsGroup = findGroup("items");
    std::vector<const xmlNode*> itemNodes;
    // Only direct children are items; whatever is nested deeper belongs to the item around it.
    for (const xmlNode* c = itemsGroup->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || IsOneOf(c, NOT_ITEMS, std::size(NOT_ITEMS))) {
            continue;
        }
        bool hasId = false;
        std::string iid = Attr(c, "id", &hasId);
        if (!hasId || iid.empty()) {
            throw CompileError(Format("{0}: an item needs an id (its name in the game)", Where(svg, c)));
        }
        // Items are measured and drawn through "#id", so an id must name one element in the whole
        // document, not just in this group. The range holds the item itself, and any other entry
        // is a duplicate.
        auto [a, b] = ids.equal_range(iid);
        for (auto it = a; it != b; ++it) {
            if (it->second != c) {
                throw CompileError(
                    Format("{0}: the id \"{1}\" is also used at line {2}; item ids must be unique",
                           Where(svg, c), iid, xmlGetLineNo(it->second)));
            }
        }
        if (!HasDrawable(c)) {
            throw CompileError(Format("{0}: the item has no shape", Where(svg, c)));
        }
        itemNodes.push_back(c);
    }
    if (itemNodes.empty()) {
        throw CompileError(Format("{0}: the items group holds no item", Where(svg, itemsGroup)));
    }

    // Drawing.
    Handle handle;
    GError* err = nullptr;
    handle.h = rsvg_handle_new_from_file(file.c_str(), &err);
    if (!handle.h) {
        throw CompileError(Format("{0}: librsvg cannot read it: {1}", file, GErrorText(err)));
    }
    // Picture pixels per viewBox unit, set by the height alone. A 1600 by 1000 viewBox at a
    // picture height of 600 gives 0.6 and a width of 960.
    const double scale = static_cast<double>(options.pictureHeight) / vbh;
    result.scale = static_cast<float>(scale);
    const int W = static_cast<int>(std::lround(vbw * scale)), H = options.pictureHeight;
    result.pictureWidth = W;
    result.pictureHeight = H;
    // Measuring against this viewport gives results in viewBox units, which are then multiplied by
    // the scale.
    const RsvgRectangle unitView{0, 0, vbw, vbh};
    // Uses the unrounded width, so both axes keep the same scale even when W was rounded.
    const RsvgRectangle fullView{0, 0, vbw * scale, vbh * scale};
    const float ppu = options.pixelsPerUnit;
    const float lwPx = static_cast<float>(lineWidth * scale);

    // The cats whole, for the share of each that shows: the document again without its items' clip paths.
    Handle whole;
    {
        bool anyClip = false;
        XmlDoc copy;
        // A deep copy, because the original tree must stay as it is: `ids` and `itemNodes` point
        // into it, and HasClipPath still asks it about clips.
        copy.doc = xmlCopyDoc(xml.doc, 1);
        std::vector<xmlNode*> stack;
        const xmlNode* copyRoot = xmlDocGetRootElement(copy.doc);
        for (xmlNode* c = copyRoot ? copyRoot->children : nullptr; c; c = c->next) {
            stack.push_back(c);
        }
        // The order of the walk does not matter, as each element is changed on its own.
        while (!stack.empty()) {
            xmlNode* c = stack.back();
            stack.pop_back();
            if (c->type != XML_ELEMENT_NODE) {
                continue;
            }
            if (xmlHasProp(c, reinterpret_cast<const xmlChar*>("clip-path")) &&
                Attr(c, "id") != "background") {
                xmlUnsetProp(c, reinterpret_cast<const xmlChar*>("clip-path"));
                anyClip = true;
            }
            for (xmlNode* k = c->children; k; k = k->next) {
                stack.push_back(k);
            }
        }
        // Without a removed clip the second document would equal the first, so `whole` stays null
        // and every item counts as fully visible.
        if (anyClip) {
            xmlChar* text = nullptr;
            int size = 0;
            xmlDocDumpMemory(copy.doc, &text, &size);
            err = nullptr;
            whole.h = rsvg_handle_new_from_data(text, static_cast<gsize>(size), &err);
            xmlFree(text);
            if (!whole.h) {
                throw CompileError(
                    Format("{0}: librsvg cannot read it without clip paths: {1}", file, GErrorText(err)));
            }
        }
    }
    // Counts ink: pixels at least half opaque whose channels average under 128. A white fill sums
    // to 765 and does not count, so an outlined cat is judged by its lines and not its area.
    auto darkPixels = [](const std::vector<std::uint8_t>& rgba) {
        long dark = 0;
        for (std::size_t p = 0; p + 3 < rgba.size(); p += 4) {
            if (rgba[p + 3] >= 128 && rgba[p] + rgba[p + 1] + rgba[p + 2] < 3 * 128) {
                ++dark;
            }
        }
        return dark;
    };

    CompiledLevel& level = result.level;
    level.name = name;
    level.pixelsPerUnit = ppu;
    level.backgroundTemplate = name + "Background";
    level.itemsTemplate = name + "Items";
    // These asset paths must match what Write produces: for Level9, the background folder and
    // items.png under Levels/Level9.
    level.background = Format("Levels/{0}/background", name);
    level.atlas = Format("Levels/{0}/items.png", name);
    level.pictureSize = {W / ppu, H / ppu};
    level.lineWidth = lwPx / ppu;

    // At the closest zoom a 1920 px tall phone shows a third of the picture height.
    const double screenPerPicture = PHONE_HEIGHT / (H / CLOSEST_ZOOM);
    // Turns picture pixels into dp at the closest zoom. With the third of the height named above,
    // a 600 px picture puts 200 px on the 1920, so each covers 9.6 screen pixels before the
    // division by the density.
    const double dpPerPicturePixel = screenPerPicture / PHONE_DENSITY;

    for (std::size_t i = 0; i < itemNodes.size(); ++i) {
        const xmlNode* node = itemNodes[i];
        std::string iid = Attr(node, "id");
        std::string ref = "#" + iid;
        RsvgRectangle ink{}, logical{};
        err = nullptr;
        // The ink box includes strokes. It is wanted before drawing, to know how large a surface
        // to make.
        if (!rsvg_handle_get_geometry_for_layer(handle.h, ref.c_str(), &unitView, &ink, &logical, &err)) {
            throw CompileError(Format("{0}: cannot be measured: {1}", Where(svg, node), GErrorText(err)));
        }
        if (ink.width <= 0 || ink.height <= 0) {
            throw CompileError(Format("{0}: the item draws nothing", Where(svg, node)));
        }
        // Its pixels, with a little room so the outline's antialiasing is kept.
        const int pad = 2;
        // Rounded outwards, so no part of a pixel is lost; x1 and y1 lie just past the box. Ink
        // from 298.5 to 361.5 units at scale 0.6 spans 179.1 to 216.9 px, which gives 177 to 219
        // and a width of 42.
        int x0 = static_cast<int>(std::floor(ink.x * scale)) - pad;
        int y0 = static_cast<int>(std::floor(ink.y * scale)) - pad;
        int x1 = static_cast<int>(std::ceil((ink.x + ink.width) * scale)) + pad;
        int y1 = static_cast<int>(std::ceil((ink.y + ink.height) * scale)) + pad;
        int w = x1 - x0, h = y1 - y0;
        // Tested before the surface is made, so a huge item gives a clear message instead of a
        // huge allocation.
        if (w > 4096 || h > 4096) {
            throw CompileError(
                Format("{0}: the item is {1}x{2} px, over 4096 px a side", Where(svg, node), w, h));
        }
        Surface s(w, h);
        if (!s.Ok()) {
            throw CompileError(Format("{0}: cannot make a {1}x{2} surface", Where(svg, node), w, h));
        }
        // Moves the item's corner to the surface's origin. The viewport is still that of the whole
        // picture, so the item is drawn at its size there.
        cairo_translate(s.cr, -x0, -y0);
        err = nullptr;
        if (!rsvg_handle_render_layer(handle.h, s.cr, ref.c_str(), &fullView, &err)) {
            throw CompileError(Format("{0}: cannot be drawn: {1}", Where(svg, node), GErrorText(err)));
        }
        std::vector<std::uint8_t> drawn;
        ToRgba(s.s, drawn);
        // The box of what is drawn: a clip path (a cat behind something) can leave much of the element's
        // own box empty.
        int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Any trace of alpha counts here, unlike in the mask below, so the crop keeps the
                // soft edge of the outline.
                if (drawn[(static_cast<std::size_t>(y) * w + x) * 4 + 3] != 0) {
                    bx0 = std::min(bx0, x);
                    by0 = std::min(by0, y);
                    bx1 = std::max(bx1, x);
                    by1 = std::max(by1, y);
                }
            }
        }
        // Still -1 when no pixel was touched, as when a clip path hides the whole item.
        if (bx1 < 0) {
            throw CompileError(Format("{0}: the item draws nothing", Where(svg, node)));
        }
        // The room is added again around the tighter box, but never beyond the surface that was
        // drawn.
        bx0 = std::max(0, bx0 - pad);
        by0 = std::max(0, by0 - pad);
        bx1 = std::min(w - 1, bx1 + pad);
        by1 = std::min(h - 1, by1 + pad);
        const int cw = bx1 - bx0 + 1, ch = by1 - by0 + 1;
        CompiledItemPicture pic;
        pic.width = cw;
        pic.height = ch;
        pic.rgba.resize(static_cast<std::size_t>(cw) * ch * 4);
        for (int y = 0; y < ch; ++y) {
            std::memcpy(&pic.rgba[static_cast<std::size_t>(y) * cw * 4],
                        &drawn[(static_cast<std::size_t>(y + by0) * w + bx0) * 4],
                        static_cast<std::size_t>(cw) * 4);
        }
        // From here on x0, y0, w and h describe the cropped box in picture pixels; the mask, the
        // checks, the polygon and the position all rely on that.
        x0 += bx0;
        y0 += by0;
        w = cw;
        h = ch;
        Mask mask;
        mask.width = w;
        mask.height = h;
        mask.bits.resize(static_cast<std::size_t>(w) * h);
        long coveredPixels = 0;
        for (std::size_t p = 0; p < mask.bits.size(); ++p) {
            // A pixel is solid from half opacity up, which puts the traced outline in the middle
            // of the antialiased edge.
            mask.bits[p] = pic.rgba[p * 4 + 3] >= 128 ? 1 : 0;
            coveredPixels += mask.bits[p];
        }
        // An item that is faint all over passes the earlier box test but has no solid pixel to
        // trace.
        if (coveredPixels == 0) {
            throw CompileError(Format("{0}: the item draws nothing", Where(svg, node)));
        }

        // Rules of a fair hidden item, on what is drawn (picture pixels).
        double across = std::min(w, h) * dpPerPicturePixel;
        // The smaller side decides, so a long thin item fails even if its length is ample.
        if (across < MIN_ITEM_DP) {
            throw CompileError(Format("{0}: the item is {1} dp across at the closest zoom; at least {2} dp",
                                      Where(svg, node), static_cast<int>(across), MIN_ITEM_DP));
        }
        // The room above the item and below it, each in dp. A 42 px box at y0 = 177 in a 600 px
        // picture has 381 px below it.
        double topDp = y0 * dpPerPicturePixel;
        double bottomDp = (H - y0 - h) * dpPerPicturePixel;
        if (topDp < SAFE_TOP_DP || bottomDp < SAFE_BOTTOM_DP) {
            throw CompileError(
                Format("{0}: the item lies under the HUD at the closest zoom ({1} dp from the top, "
                       "{2} dp from the bottom; at least {3} and {4})",
                       Where(svg, node), static_cast<int>(topDp), static_cast<int>(bottomDp), SAFE_TOP_DP,
                       SAFE_BOTTOM_DP));
        }

        // Hit polygon: grown by half a line, simplified by a third of one.
        OutlineResult outline =
            TraceOutline(mask, std::max(1, static_cast<int>(lwPx / 3)), lwPx * 0.5f, lwPx / 3);
        // Only a warning: the level still compiles. A traced share of 0.75 is reported as 25%
        // outside.
        if (outline.tracedShare < 0.9) {
            result.warnings.push_back(
                Format("{0}: {1}% of the item lies outside its hit shape (parts more than a "
                       "line apart)",
                       Where(svg, node), static_cast<int>((1 - outline.tracedShare) * 100)));
        }
        // A hint flies the camera to the item's centre: it must show the cat, not the space beside it.
        if (!Contains(outline.polygon, {w * 0.5f, h * 0.5f})) {
            throw CompileError(
                Format("{0}: the middle of the item's box is not on the item; draw it more compact "
                       "(a hint shows that point)",
                       Where(svg, node)));
        }
        CompiledItem item;
        item.name = iid;
        // Numbered from 1 in document order, so putting an item before others shifts the ids after
        // it.
        item.id = static_cast<std::int32_t>(i + 1);
        float cx = x0 + w * 0.5f, cy = y0 + h * 0.5f;
        // From pixels with y down to units from the picture's centre with y up. In a 960 by 600
        // picture, a box centred on pixel (198, 198) lies 282 px left of the centre and 102 px
        // above it, each divided by pixelsPerUnit.
        item.position = {(cx - W * 0.5f) / ppu, (H * 0.5f - cy) / ppu};
        item.size = {w / ppu, h / ppu};
        for (auto p : outline.polygon) {
            // The same change of axes, but around the centre of the item's own box, so the polygon
            // moves with the item's position.
            item.polygon.push_back({(p.x - w * 0.5f) / ppu, (h * 0.5f - p.y) / ppu});
        }
        double visible = 1;
        // `whole` may exist because of another item's clip, so this item is asked for its own.
        if (whole.h && HasClipPath(node)) {
            RsvgRectangle wink{}, wlogical{};
            err = nullptr;
            // Trouble in this part does not stop the compile: the share stays 1 and the error is
            // freed below.
            if (rsvg_handle_get_geometry_for_layer(whole.h, ref.c_str(), &unitView, &wink, &wlogical, &err) &&
                wink.width > 0 && wink.height > 0) {
                int wx0 = static_cast<int>(std::floor(wink.x * scale)) - pad;
                int wy0 = static_cast<int>(std::floor(wink.y * scale)) - pad;
                int ww = static_cast<int>(std::ceil((wink.x + wink.width) * scale)) + pad - wx0;
                int wh = static_cast<int>(std::ceil((wink.y + wink.height) * scale)) + pad - wy0;
                Surface ws(std::min(ww, 4096), std::min(wh, 4096));
                // Done before the Ok() test, which is fine because cairo ignores calls on a
                // context in an error state.
                cairo_translate(ws.cr, -wx0, -wy0);
                if (ws.Ok() && rsvg_handle_render_layer(whole.h, ws.cr, ref.c_str(), &fullView, &err)) {
                    std::vector<std::uint8_t> all;
                    ToRgba(ws.s, all);
                    long total = darkPixels(all);
                    // An item without dark ink has nothing to compare, so it keeps the share of 1.
                    if (total > 0) {
                        // Ink left after clipping over ink of the whole cat: 300 dark pixels of
                        // 600 give 0.5. The crop took away only transparent pixels, so it does not
                        // change the count.
                        visible = std::min(
                            1.0, static_cast<double>(darkPixels(pic.rgba)) / static_cast<double>(total));
                    }
                }
            }
            // GLib expects a null error on entry, and this variable is used again for the next
            // item.
            if (err) {
                g_error_free(err);
                err = nullptr;
            }
        }
        // The four vectors grow together, at the very end, which keeps their indices in step.
        // `pic` and `mask` are moved from, so nothing may read them after this.
        result.itemVisibleShare.push_back(visible);
        level.items.push_back(std::move(item));
        result.itemPictures.push_back(std::move(pic));
        result.itemMasks.push_back(std::move(mask));
    }
    return result;
}

// Lists the level folders in the order given, without checking that they exist.
void WriteIndex(const std::vector<std::string>& names, const fs::path& assetsRoot) {
    nlohmann::json levels = nlohmann::json::array();
    for (const auto& n : names) {
        levels.push_back(Format("Levels/{0}", n));
    }
    nlohmann::json j = {{"format", CompiledLevel::INDEX_FORMAT}, {"version", 1}, {"levels", levels}};
    fs::create_directories(assetsRoot / "Levels");
    // Written under a name of this process and then renamed, so a reader meets either the old
    // index or the complete new one.
    fs::path tmp = assetsRoot / "Levels" / ("index.json." + std::to_string(::getpid()) + ".tmp");
    WriteText(tmp, j.dump(2) + "\n");
    fs::rename(tmp, assetsRoot / "Levels" / "index.json");
}

// `svg` must be the file `r` was compiled from, since the background and preview are drawn from it
// again. `reportOut` may be null, and it is filled only when the level is fair.
void Write(const fs::path& svg, const CompileResult& r, const fs::path& assetsRoot, const Options& options,
           LevelReport* reportOut) {
    const std::string& name = r.level.name;
    fs::path levels = assetsRoot / "Levels";
    // Named for this process, so two builds writing the same assets folder never share a scratch folder.
    const std::string scratch = Format(".{0}.tmp", static_cast<long>(::getpid()));
    fs::path tmp = levels / Format(".{0}{1}", name, scratch);
    std::error_code ec;
    // Clears what an earlier run may have left under the same name; the error code keeps a missing
    // folder from throwing.
    fs::remove_all(tmp, ec);
    fs::create_directories(tmp);

    // A copy, because the places in the atlas are filled in below and `r` is const.
    CompiledLevel level = r.level;
    // Items atlas: shelves of items, tallest first, 2 px apart.
    const int gap = 2;
    // Indices are sorted instead of the pictures, as picture k must stay matched with item k.
    std::vector<std::size_t> order(r.itemPictures.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return r.itemPictures[a].height > r.itemPictures[b].height;
    });
    int atlasW = 1024;
    for (const auto& p : r.itemPictures) {
        // The widest picture must fit with a gap on both sides: 1022 px needs 1026, so the width
        // doubles to 2048.
        while (atlasW < p.width + 2 * gap) {
            atlasW *= 2;
        }
    }
    long area = 0;
    for (const auto& p : r.itemPictures) {
        area += static_cast<long>(p.width + gap) * (p.height + gap);
    }
    // Widens the atlas until a square of that width could hold the pictures and their gaps. An
    // area of 1,500,000 is more than 1024 * 1024, so it goes to 2048. This step stops at 4096.
    while (atlasW < 4096 && area > static_cast<long>(atlasW) * atlasW) {
        atlasW *= 2;
    }
    int x = gap, y = gap, shelf = 0;
    std::vector<std::pair<int, int>> places(order.size());
    for (std::size_t k : order) {
        const auto& p = r.itemPictures[k];
        // Starts a new shelf when the picture and its gap would pass the right edge. At a width of
        // 1024, pictures 500 px wide go to x = 2 and x = 504; the third would start at 1006 and
        // wraps.
        if (x + p.width + gap > atlasW) {
            x = gap;
            y += shelf + gap;
            shelf = 0;
        }
        places[k] = {x, y};
        x += p.width + gap;
        shelf = std::max(shelf, p.height);
    }
    // The height is just what the shelves take, not rounded to a power of two.
    int atlasH = y + shelf + gap;
    // Starts fully transparent, so the gaps between pictures stay clear.
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(atlasW) * atlasH * 4, 0);
    for (std::size_t k = 0; k < r.itemPictures.size(); ++k) {
        const auto& p = r.itemPictures[k];
        auto [px, py] = places[k];
        for (int row = 0; row < p.height; ++row) {
            std::memcpy(&atlas[(static_cast<std::size_t>(py + row) * atlasW + px) * 4],
                        &p.rgba[static_cast<std::size_t>(row) * p.width * 4],
                        static_cast<std::size_t>(p.width) * 4);
        }
        // In atlas pixels from the top left corner, without the gap.
        level.items[k].atlasRect = {static_cast<float>(px), static_cast<float>(py),
                                    static_cast<float>(p.width), static_cast<float>(p.height)};
    }
    WritePng(tmp / "items.png", atlasW, atlasH, atlas);
    // Must come after the loop above, or the items would be saved without their places in the
    // atlas.
    WriteText(tmp / "level.json", level.ToJson().dump(1) + "\n");

    GError* err = nullptr;
    Handle handle;
    handle.h = rsvg_handle_new_from_file(svg.c_str(), &err);
    if (!handle.h) {
        throw CompileError(Format("{0}: librsvg cannot read it: {1}", svg.string(), GErrorText(err)));
    }
    const int W = r.pictureWidth, H = r.pictureHeight;
    // The background layer, transparent where the backdrop shows through; the report measures it too.
    {
        std::vector<std::uint8_t> rgba;
        {
            // The inner block frees the surface once its pixels are copied, so only one full-size
            // picture is held while measuring and tiling.
            Surface s(W, H);
            if (!s.Ok()) {
                throw CompileError(Format("{0}: cannot make a {1}x{2} surface", svg.string(), W, H));
            }
            RsvgRectangle view{0, 0, static_cast<double>(W), static_cast<double>(H)};
            if (!rsvg_handle_render_layer(handle.h, s.cr, "#background", &view, &err)) {
                throw CompileError(
                    Format("{0}: the background cannot be drawn: {1}", svg.string(), GErrorText(err)));
            }
            ToRgba(s.s, rgba);
        }
        LevelReport report = MeasureLevel(r, rgba);
        // All failures go into one message, so an artist can mend them in one go. So far only the
        // scratch folder was touched, and an earlier build of the level stays in place.
        if (!report.failures.empty()) {
            fs::remove_all(tmp, ec);
            std::string all;
            for (const auto& f : report.failures) {
                all += "\n  " + f;
            }
            throw CompileError(Format("{0}: the level is not fair:{1}", svg.string(), all));
        }
        WriteText(tmp / "report.json", ReportJson(report));
        // The report is moved out here, so its JSON has to be written before this.
        if (reportOut) {
            *reportOut = std::move(report);
        }
        if (options.writePyramid) {
            std::string error;
            if (!engine::TilePyramidBuilder::WriteFolder(tmp / "background", W, H, rgba, options.tileSize,
                                                         Threads(options), error)) {
                throw CompileError(
                    Format("{0}: the background pyramid cannot be written: {1}", svg.string(), error));
            }
        }
    }
    // Preview: the whole picture on white paper.
    {
        int pw = options.previewWidth;
        // Keeps the picture's proportions: 480 px wide for a 960 by 600 picture gives 300. At
        // least 1, so a very wide picture still has a row.
        int ph = std::max(1, static_cast<int>(std::lround(static_cast<double>(pw) * H / W)));
        Surface s(pw, ph);
        // Painted first, as the drawing may be transparent where the backdrop shows in the game.
        cairo_set_source_rgb(s.cr, 1, 1, 1);
        cairo_paint(s.cr);
        RsvgRectangle view{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
        if (!rsvg_handle_render_document(handle.h, s.cr, &view, &err)) {
            throw CompileError(
                Format("{0}: the preview cannot be drawn: {1}", svg.string(), GErrorText(err)));
        }
        cairo_status_t st = cairo_surface_write_to_png(s.s, (tmp / "preview.png").c_str());
        if (st != CAIRO_STATUS_SUCCESS) {
            throw CompileError(
                Format("cannot write the preview of {0}: {1}", svg.string(), cairo_status_to_string(st)));
        }
    }

    // The level's settings record; imageSize by the authoring rule: a box from the origin grown to hold
    // the background, which is centred on the origin.
    engine::Rect box{0, 0, 0, 0};
    engine::Rect bg{-level.pictureSize.x / 2, -level.pictureSize.y / 2, level.pictureSize.x,
                    level.pictureSize.y};
    // As the background is centred on the origin, the grown box equals the picture: 9.6 by 6 units
    // reach from -4.8 to 4.8 and from -3 to 3, and the origin lies inside already.
    float minX = std::min(box.XMin(), bg.XMin()), minY = std::min(box.YMin(), bg.YMin());
    float maxX = std::max(box.XMax(), bg.XMax()), maxY = std::max(box.YMax(), bg.YMax());
    const auto& c = r.itemsColor;
    // Four decimals are plenty for a colour or a size and keep the record readable.
    auto round4 = [](float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; };
    // round4 works in double, so a colour such as 136 / 255 is written as 0.5333 and not with a
    // float's long tail.
    nlohmann::json record = {{"class", "LevelConfig"},
                             {"id", r.id},
                             {"name", r.displayName},
                             {"backgroundTemplate", level.backgroundTemplate},
                             {"itemsTemplate", level.itemsTemplate},
                             {"preview", Format("Levels/{0}/preview.png", name)},
                             {"itemsColor", {round4(c.r), round4(c.g), round4(c.b), round4(c.a)}},
                             {"imageSize", {round4(maxX - minX), round4(maxY - minY), 0}},
                             {"itemsCount", static_cast<int>(level.items.size())}};
    fs::path settings = assetsRoot / "Settings" / "Levels";
    fs::create_directories(settings);
    // Takes the scratch name first, like the level's folder, so a half-written record never stands
    // under its final name.
    WriteText(settings / (name + ".json" + scratch), record.dump(2) + "\n");

    fs::path final = levels / name;
    // A rename cannot replace a folder that has files in it, so the old one goes first. By now
    // everything new has been written.
    fs::remove_all(final, ec);
    fs::rename(tmp, final);
    // The record comes last, so it is replaced only once the assets it names are in place.
    fs::rename(settings / (name + ".json" + scratch), settings / (name + ".json"));
}

}  // namespace levelc
