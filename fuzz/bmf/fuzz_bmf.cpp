// Fuzzes BitMapFont::createFrom with arbitrary bytes, then uses the font the way the application
// does (look-up, measuring, drawing clipped and unclipped) and checks what must always hold: the
// missing-character box at index 0, a sorted table without duplicates, and a file that reads
// back to the same bytes once written.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Osp/Base/String.h"
#include "fmk/ByteArrayInputStream.h"
#include "fmk/ByteArrayOutputStream.h"
#include "fmk/GnoArray.h"
#include "fonts/BitMapCharacter.h"
#include "fonts/BitMapFont.h"
#include "pixels/AppImage.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

BitMapFont* read(const std::uint8_t* data, std::size_t size) {
    signed char* arr = newArr<signed char>(static_cast<std::int32_t>(size));
    check(arr != nullptr);
    if (size > 0) std::memcpy(arr, data, size);
    ByteArrayInputStream in(arr);
    return BitMapFont::createFrom(&in);
}

// The written bytes, or empty when the font cannot be written.
std::vector<std::uint8_t> write(BitMapFont* font) {
    ByteArrayOutputStream out;
    if (!font->writeTo(&out)) return {};
    signed char* arr = out.toByteArray();
    std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(arr),
                                    reinterpret_cast<std::uint8_t*>(arr) + arrLen(arr));
    deleteArrFunc(arr);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    std::unique_ptr<BitMapFont> font(read(data, size));
    check(font != nullptr);
    check(font->getNumChars() >= 2);
    check(font->getCharAtIndex(0)->codePoint == 0);
    check(font->getMissingChar() == font->getCharAtIndex(0));
    for (std::int32_t i = 1; i < font->getNumChars(); i++)
        check(font->getCharAtIndex(i - 1)->codePoint < font->getCharAtIndex(i)->codePoint);
    check(font->hasCodePoint(10));

    // A text made of the last bytes of the input, as code units over the whole range.
    std::u16string text;
    for (std::size_t i = size >= 16 ? size - 16 : 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>((data[i] << 8) | data[i + 1]));
    text += u"Ag\u00e9 \u20ac";
    Osp::Base::String s(text);
    for (std::int32_t i = 0; i < s.GetLength(); i++) {
        BitMapCharacter* g = font->getChar(s.CharAt(i));
        check(g->codePoint == s.CharAt(i) || g == font->getMissingChar());
    }
    font->getStringWidth(&s);
    font->getCharStartX(&s, s.GetLength());
    AppImage img(48, 24, 0xFF000000u);
    font->drawString(&s, &img, 2, 1, 0xFFFFFFFFu);
    font->drawString(&s, &img, -3, -40, 5, 3, 20, 10, 0xA0000000u);
    font->drawString(&s, &img, 40, 20, 0, 0, 48, 24, 0x80808080u);

    // Writing normalises the table (duplicates gone, box rebuilt from the space); from then on
    // a font reads back to exactly the bytes it was written from.
    std::vector<std::uint8_t> once = write(font.get());
    if (once.empty()) return 0;
    std::unique_ptr<BitMapFont> second(read(once.data(), once.size()));
    std::vector<std::uint8_t> twice = write(second.get());
    std::unique_ptr<BitMapFont> third(read(twice.data(), twice.size()));
    check(write(third.get()) == twice);
    check(third->getNumChars() == second->getNumChars());
    check(third->getLineHeight() == font->getLineHeight());
    return 0;
}
