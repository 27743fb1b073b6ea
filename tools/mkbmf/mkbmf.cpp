// mkbmf: renders a TrueType font at one pixel size into a .bmf bitmap font.
//
//   mkbmf --font DejaVuSans.ttf --size 13 --line-height 15 --out Res/bmf15.bmf
//         [--name TEXT] [--hinting auto|light|full|none] [--preview sample.png] [--text "sample"]
//         [--scale 3]
//
// Every glyph is rendered anti-aliased, by default with FreeType's auto-hinter (stems and
// accents land on whole pixels, which keeps text crisp at 11 to 13 pixels), its 8-bit coverage
// rounded to the format's 16 levels and trimmed to the rows and columns that hold ink. Advances
// are rounded to whole pixels. The font goes through BitMapFont::writeTo, is read back with
// BitMapFont::createFrom and compared, so the file is exactly what the application will load;
// a warning says when accents and descenders together need more rows than the line height.
// --preview draws sample text with the font read back, dark on light and light on dark,
// enlarged by --scale, into a PNG.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Osp/Base/String.h"
#include "Osp/Io/SafeFile.h"
#include "fmk/ByteArrayInputStream.h"
#include "fmk/ByteArrayOutputStream.h"
#include "fmk/GnoArray.h"
#include "fonts/BitMapCharacter.h"
#include "fonts/BitMapFont.h"
#include "pixels/AppImage.h"
#include "png/PngFile.h"

namespace {

// The characters every font of the application carries: printable ASCII and Latin-1 (all
// texts of the five languages lie in them), the typographic dashes, quotes, ellipsis and the
// euro sign, and a few more that French and German typesetting uses.
std::vector<char32_t> characterSet() {
    std::vector<char32_t> set;
    for (char32_t c = 0x20; c <= 0x7E; c++) set.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; c++) set.push_back(c);
    for (char32_t c : {0x152, 0x153, 0x178, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022,
                       0x2026, 0x2039, 0x203A, 0x20AC, 0x2122})
        set.push_back(c);
    return set;
}

struct Options {
    std::string font;
    int size = 0;
    int lineHeight = 0;
    std::string out;
    std::string name;
    std::string preview;
    std::string text;
    int scale = 3;
    std::string hinting = "auto";
};

void usage() {
    std::fprintf(stderr, "usage: mkbmf --font FILE.ttf --size PIXELS --line-height PIXELS --out FILE.bmf\n"
                         "             [--name TEXT] [--hinting auto|light|full|none] [--preview FILE.png]\n"
                         "             [--text SAMPLE] [--scale N]\n");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "--font")
            o.font = v;
        else if (a == "--size")
            o.size = std::atoi(v.c_str());
        else if (a == "--line-height")
            o.lineHeight = std::atoi(v.c_str());
        else if (a == "--out")
            o.out = v;
        else if (a == "--name")
            o.name = v;
        else if (a == "--preview")
            o.preview = v;
        else if (a == "--text")
            o.text = v;
        else if (a == "--scale")
            o.scale = std::atoi(v.c_str());
        else if (a == "--hinting")
            o.hinting = v;
        else
            return false;
    }
    bool knownHinting = o.hinting == "auto" || o.hinting == "light" || o.hinting == "full" || o.hinting == "none";
    return knownHinting && !o.font.empty() && o.size > 0 && o.lineHeight > 0 && o.lineHeight < 128 && !o.out.empty() &&
           o.scale >= 1 && o.scale <= 16;
}

// 8-bit coverage to the 16 levels of the format, rounded to the nearest.
int quantize(int g) { return (g * 15 + 127) / 255; }

// Renders one character; null (with a message) when the font lacks it or rendering fails.
BitMapCharacter* renderGlyph(FT_Face face, char32_t cp, FT_Int32 loadFlags) {
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) {
        std::fprintf(stderr, "mkbmf: the font has no glyph for U+%04X\n", static_cast<unsigned>(cp));
        return nullptr;
    }
    if (FT_Load_Glyph(face, index, loadFlags) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        std::fprintf(stderr, "mkbmf: cannot render U+%04X\n", static_cast<unsigned>(cp));
        return nullptr;
    }
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // The block of rows and columns that keep some coverage after rounding.
    int left = static_cast<int>(bm.width), right = -1, top = static_cast<int>(bm.rows), bottom = -1;
    auto level = [&](int col, int row) { return quantize(bm.buffer[row * bm.pitch + col]); };
    for (int r = 0; r < static_cast<int>(bm.rows); r++)
        for (int c = 0; c < static_cast<int>(bm.width); c++) {
            if (level(c, r) == 0) continue;
            left = std::min(left, c);
            right = std::max(right, c);
            top = std::min(top, r);
            bottom = std::max(bottom, r);
        }
    if (right < 0) return new BitMapCharacter(static_cast<std::int32_t>(cp), advance, 0, 0, 0, 0, nullptr);
    int w = right - left + 1, h = bottom - top + 1;
    int ofsX = slot->bitmap_left + left, ofsY = -slot->bitmap_top + top;
    if (w > 255 || h > 255 || advance < -128 || advance > 127 || ofsX < -128 || ofsX > 127 || ofsY < -128 ||
        ofsY > 127) {
        std::fprintf(stderr, "mkbmf: U+%04X does not fit the format at this size\n", static_cast<unsigned>(cp));
        return nullptr;
    }
    auto* g = new BitMapCharacter(static_cast<std::int32_t>(cp), advance, ofsX, ofsY, w, h, nullptr);
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) g->setCoverage(c, r, level(left + c, top + r));
    return g;
}

std::vector<std::uint8_t> bytesOf(BitMapFont* font) {
    ByteArrayOutputStream out;
    if (!font->writeTo(&out)) return {};
    signed char* arr = out.toByteArray();
    std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(arr),
                                    reinterpret_cast<std::uint8_t*>(arr) + arrLen(arr));
    deleteArrFunc(arr);
    return bytes;
}

BitMapFont* readBack(const std::vector<std::uint8_t>& bytes) {
    signed char* arr = newArr<signed char>(static_cast<std::int32_t>(bytes.size()));
    std::memcpy(arr, bytes.data(), bytes.size());
    ByteArrayInputStream in(arr);
    return BitMapFont::createFrom(&in);
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string why;
    if (Osp::Io::SafeFile::writeWhole(path, bytes.data(), bytes.size(), &why)) return true;
    std::fprintf(stderr, "mkbmf: cannot write %s: %s\n", path.c_str(), why.c_str());
    return false;
}

// Writes the opaque image enlarged by scale (nearest neighbour) as an RGB PNG.
bool writePng(const std::string& path, AppImage* img, int scale) {
    std::string error;
    if (PngFile::writeXrgb(path, img->pixels, img->w, img->h, scale, error)) return true;
    std::fprintf(stderr, "mkbmf: %s\n", error.c_str());
    return false;
}

// Sample lines in the languages of the application, one per line of the preview.
std::vector<std::string> sampleLines(const std::string& text) {
    if (!text.empty()) return {text};
    return {
        "Record  Play  Options  Quit  Select  Back  OK",       "Rückwärts  Größe  Schließen  Wählen  Menü  Zurück",
        "Sélect.  Français  Mémoire  Voix aiguë  Ça, où?",     "¿Seguro?  Información  Tamaño  Sì  verrà  può",
        "0123456789 \"q\" 'q' (a) [b] {c} @ # % & * + = / \\", "– — ‘single’ “double” … € 5,00 « » ÅÉÎÕÜ ñ ß ç Ÿ œ"};
}

bool preview(BitMapFont* font, const Options& o) {
    std::vector<std::string> lines = sampleLines(o.text);
    int width = 8;
    for (const std::string& line : lines) {
        Osp::Base::String s(line);
        width = std::max(width, font->getStringWidth(&s) + 8);
    }
    int lh = font->getLineHeight();
    int block = static_cast<int>(lines.size()) * lh + 6;
    AppImage img(width, 2 * block);
    img.set(0xFFF4F1EAu, 0, 0, width, block);     // light paper
    img.set(0xFF1E2A38u, 0, block, width, block); // dark panel
    for (int half = 0; half < 2; half++) {
        for (std::size_t i = 0; i < lines.size(); i++) {
            Osp::Base::String s(lines[i]);
            int y = half * block + 3 + static_cast<int>(i) * lh;
            // Faint bands mark every other line box, so that line height and clipping show.
            if (i % 2 == 1) img.blend(half ? 0x10FFFFFFu : 0x10000000u, 0, y, width, lh);
            font->drawString(&s, &img, 4, y, half ? 0xFFFFFFFFu : 0xFF000000u);
        }
    }
    return writePng(o.preview, &img, o.scale);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) != 0) return 1;
    if (FT_New_Face(lib, o.font.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, o.size) != 0) {
        std::fprintf(stderr, "mkbmf: cannot open %s at %d pixels\n", o.font.c_str(), o.size);
        return 1;
    }
    std::string name = o.name;
    if (name.empty()) {
        name = std::string(face->family_name ? face->family_name : "?") + " " +
               (face->style_name ? face->style_name : "") + " " + std::to_string(o.size) + "px";
    }
    Osp::Base::String fontName(name);
    auto font = std::make_unique<BitMapFont>(&fontName, static_cast<float>(o.size), o.lineHeight);
    FT_Int32 loadFlags = o.hinting == "full"   ? FT_LOAD_TARGET_NORMAL
                         : o.hinting == "auto" ? FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT
                         : o.hinting == "none" ? FT_LOAD_NO_HINTING
                                               : FT_LOAD_TARGET_LIGHT;
    bool complete = true;
    for (char32_t cp : characterSet()) {
        BitMapCharacter* g = renderGlyph(face, cp, loadFlags);
        if (g == nullptr) {
            complete = false;
            continue;
        }
        font->addChar(g);
    }
    font->addChar(new BitMapCharacter(10, 0, 0, 0, 0, 0, nullptr));
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (!complete) return 1;

    std::vector<std::uint8_t> bytes = bytesOf(font.get());
    std::unique_ptr<BitMapFont> back(readBack(bytes));
    if (bytes.empty() || back->getNumChars() != font->getNumChars() || bytesOf(back.get()) != bytes) {
        std::fprintf(stderr, "mkbmf: the font does not read back as written\n");
        return 1;
    }
    if (!writeFile(o.out, bytes)) {
        std::fprintf(stderr, "mkbmf: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("%s: \"%s\", %d glyphs, line height %d, above %d, below %d, %zu bytes\n", o.out.c_str(), name.c_str(),
                back->getNumChars(), back->getLineHeight(), back->getMaxAbove(), back->getMaxBelow(), bytes.size());
    if (back->getMaxHeight() > back->getLineHeight()) {
        std::fprintf(stderr, "mkbmf: warning: glyphs reach %d pixels, more than the line height %d\n",
                     back->getMaxHeight(), back->getLineHeight());
    }
    if (!o.preview.empty() && !preview(back.get(), o)) {
        std::fprintf(stderr, "mkbmf: cannot write %s\n", o.preview.c_str());
        return 1;
    }
    return 0;
}
