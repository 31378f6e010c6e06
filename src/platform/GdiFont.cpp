/*
 * Opens a scalable FreeType face for a font object and renders its glyphs. A font built from a
 * file path opens at once; one built from a face name waits until open() resolves the name to a
 * file, which glyph() triggers on its first call. openFile turns the requested height into the em
 * size passed to FreeType, and sets cellHeight, ascent and descent from the face's Windows ascent
 * and descent, or from its own ascender and descender. glyph() renders each code point once into a
 * cache of grey coverage bitmaps with whole-pixel advances. Until openFile succeeds bValid stays
 * false, and every glyph comes back empty.
 */
#include "platform/GdiFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/FontFileResolver.h"

namespace platform {

namespace {

// One FreeType library for the whole process, set up on first use by a function-local static. It
// is null when FT_Init_FreeType fails, and then every openFile returns early.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// The em height in pixels used when the height asked is 0.
constexpr int32_t DEFAULT_EM_HEIGHT = 16;
// Heights beyond plus or minus this value are refused: such a font is never valid.
constexpr int32_t MAX_HEIGHT = 4096;

}  // namespace

// Opens at once; bDeferred stays false, so open() does nothing for a font made this way.
GdiFont::GdiFont(const std::string& path, int32_t height) : GdiObject(KIND_FONT), filePath(path) { openFile(height); }

// bValid comes only from the range check here, so a named font reports valid before any file is
// looked for. bDeferred copies it, so an out-of-range height never starts a lookup.
GdiFont::GdiFont(std::u16string name, int32_t weight, bool italic, int32_t height)
    : GdiObject(KIND_FONT), bValid(height >= -MAX_HEIGHT && height <= MAX_HEIGHT), bDeferred(bValid), faceName(std::move(name)),
      weight(weight), requestedHeight(height), italic(italic) {}

void GdiFont::open() {
    if (!bDeferred) return;
    // Cleared first, so that even after a failure the name is resolved at most once.
    bDeferred = false;
    // openFile sets bValid only as its last step, so each early return in it leaves the font
    // invalid.
    bValid = false;
    filePath = FontFileResolver::resolve(faceName, weight, italic);
    openFile(requestedHeight);
    // Its text then draws as nothing: say why, once for this font.
    if (!bValid) {
        std::string name;
        // Code units outside ASCII print as '?', so the message needs no encoding conversion.
        for (char16_t c : faceName) name.push_back(c < 0x80 ? char(c) : '?');
        std::fprintf(stderr, "Could not open a font file for the face '%s' ('%s').\n", name.c_str(), filePath.c_str());
    }
}

void GdiFont::openFile(int32_t height) {
    FT_Library lib = library();
    if (!lib || filePath.empty() || height < -MAX_HEIGHT || height > MAX_HEIGHT) return;
    if (FT_New_Face(lib, filePath.c_str(), 0, &face) != 0) {
        // Kept null so that the destructor never frees a face that failed to open.
        face = nullptr;
        return;
    }
    // A bitmap-only face, or one with no units per em, cannot be scaled to any cell. The face
    // stays open (the destructor frees it), but bValid stays false.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return;
    // The cell is the face's Windows ascent plus descent, as the system's text rasteriser uses.
    double unitsAscent = face->ascender;
    double unitsDescent = -face->descender;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        unitsAscent = os2->usWinAscent;
        unitsDescent = os2->usWinDescent;
    }
    const double unitsCell = unitsAscent + unitsDescent;
    if (unitsCell <= 0) return;
    double emPixels;
    // Example: units_per_EM 2048 with a Windows ascent of 1900 and descent of 500 gives a cell of
    // 2400 units. Height 24 gives an em of 24*2048/2400 = 20.48 px. Height -16 gives an em of 16
    // px and a cell of round(16*2400/2048) = round(18.75) = 19.
    if (height > 0) {
        cellHeight = height;
        emPixels = height * double(face->units_per_EM) / unitsCell;
    } else {
        emPixels = height < 0 ? -height : DEFAULT_EM_HEIGHT;
        cellHeight = std::max<int32_t>(1, int32_t(std::lround(emPixels * unitsCell / face->units_per_EM)));
    }
    // For the 19-pixel cell, the ascent is round(19*1900/2400) = 15 and the descent is 4. The min
    // keeps a rounded ascent from exceeding the cell.
    ascent = std::min(cellHeight, int32_t(std::lround(cellHeight * unitsAscent / unitsCell)));
    descent = cellHeight - ascent;
    // Converts the size to 26.6 fixed point, with at least 64 (one pixel): 20.48 px becomes 1311.
    // At 72 dpi one point is one pixel.
    const FT_F26Dot6 size = std::max<FT_F26Dot6>(64, FT_F26Dot6(std::lround(emPixels * 64.0)));
    if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return;
    bValid = true;
}

GdiFont::~GdiFont() {
    if (face) FT_Done_Face(face);
}

// Calls open() first, so a named font is resolved by its first glyph request. The map entry is
// created before any failure check, so a code point that fails stays cached as an empty glyph and
// is never retried. unordered_map nodes do not move on insertion, so returned references stay
// valid.
const GdiFont::Glyph& GdiFont::glyph(char32_t codePoint) {
    open();
    if (auto it = glyphs.find(codePoint); it != glyphs.end()) return it->second;
    Glyph& g = glyphs[codePoint];
    if (!bValid) return g;
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
    const FT_GlyphSlot slot = face->glyph;
    // The advance is in 26.6 units; adding 32 before the shift rounds to the nearest pixel. For
    // example, 650 (10.16 px) becomes 682 >> 6 = 10.
    g.advance = int32_t((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    // Blank glyphs such as a space, and bitmaps that are not 8-bit grey, keep only their advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int32_t(bitmap.width);
    g.height = int32_t(bitmap.rows);
    g.coverage.resize(size_t(g.width) * size_t(g.height));
    for (int32_t y = 0; y < g.height; ++y) {
        // pitch may be negative for a bitmap that runs bottom-up; ptrdiff_t keeps the row offset
        // signed.
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        for (int32_t x = 0; x < g.width; ++x) {
            const unsigned level = row[x];
            // Grey levels count to num_grays - 1; spread them over 0-255.
            g.coverage[size_t(y) * size_t(g.width) + size_t(x)] =
                uint8_t(bitmap.num_grays == 256 ? level : level * 255u / unsigned(bitmap.num_grays - 1));
        }
    }
    return g;
}

}  // namespace platform
