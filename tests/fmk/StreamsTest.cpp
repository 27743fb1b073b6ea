// Byte streams: the base defaults, the big-endian data encoding, modified UTF-8, byte-array and
// file streams.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Osp/Io/FileRoots.h"
#include "fmk/ByteArrayInputStream.h"
#include "fmk/ByteArrayOutputStream.h"
#include "fmk/DataInputStream.h"
#include "fmk/DataOutputStream.h"
#include "fmk/FileInputStream.h"
#include "fmk/FileOutputStream.h"
#include "fmk/GnoArray.h"
#include "fmk/HttpInputStream.h"
#include "fmk/Utils.h"

using Osp::Base::String;
using Bytes = std::vector<int>;

namespace {

// A newArr byte array holding the given bytes.
signed char* arr(const Bytes& bytes) {
    // The cast turns values above 127 negative, so 0xFF is stored as -1. The new array belongs to
    // the caller until it is handed to a stream that takes it over.
    signed char* a = newArr<signed char>(static_cast<std::int32_t>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); i++) a[i] = static_cast<signed char>(bytes[i]);
    return a;
}

Bytes contents(ByteArrayOutputStream& out) {
    Bytes b;
    // The loop runs to size() because the buffer may be longer than what was written. Going
    // through an unsigned byte makes 0xFF compare as 255 instead of -1.
    for (std::int32_t i = 0; i < out.size(); i++) b.push_back(static_cast<std::uint8_t>(out.buf[i]));
    return b;
}

// A data reader over a copy of the bytes; the byte stream owns the copy.
struct Reader {
    // The byte stream is declared before the data stream and is therefore built first, so data
    // gets the address of a live object. this-> is needed because the parameter hides the member.
    // A copied Reader would still read from the original's bytes.
    explicit Reader(const Bytes& bytes) : bytes(arr(bytes)), data(&this->bytes) {}
    ByteArrayInputStream bytes;
    DataInputStream data;
};

// Counts the bytes that the stream hands out; only read() is its own.
struct CountingStream : InputStream {
    explicit CountingStream(int n) : left(n) {}
    using InputStream::read;
    // The fixed value 7 lets a test tell stored bytes from untouched ones. After the last byte,
    // further calls keep returning -1.
    std::int32_t read() override { return left-- > 0 ? 7 : -1; }
    int left;
};

// Accepts a fixed number of bytes, then fails.
struct LimitedSink : OutputStream {
    explicit LimitedSink(int n) : room(n) {}
    using OutputStream::write;
    std::int32_t write(signed char b) override {
        // Failure is reported before anything is recorded, so got holds exactly the accepted
        // bytes.
        if (room <= 0) return -1;
        room--;
        got.push_back(static_cast<std::uint8_t>(b));
        return 1;
    }
    int room;
    Bytes got;
};

} // namespace

TEST(InputStream, DefaultBlockReadStopsAtCountArrayEndOrEnd) {
    struct Case {
        int available, offset, count, arrayLen;
        int result, stored;
    };
    // The result is the smallest of the bytes available, the count, and the room from offset to
    // the end of the array: offset 4 in 10 elements leaves room for 6. When nothing can be stored
    // the result is -1 and not 0, even if the stream still has bytes, as in the last case.
    const Case cases[] = {
        {3, 0, 10, 10, 3, 3},   // fewer bytes than asked
        {0, 0, 10, 10, -1, 0},  // exhausted
        {20, 0, 5, 10, 5, 5},   // the count
        {20, 4, 10, 10, 6, 6},  // the end of the array
        {20, 10, 1, 10, -1, 0}, // no room at all
    };
    for (const Case& c : cases) {
        CountingStream s(c.available);
        signed char* a = newArr<signed char>(c.arrayLen);
        EXPECT_EQ(s.read(a, c.offset, c.count), c.result);
        int stored = 0;
        // Counting sevens works because a new array starts out zeroed.
        for (int i = 0; i < c.arrayLen; i++) stored += a[i] == 7;
        EXPECT_EQ(stored, c.stored);
        deleteArrFunc(a);
    }
    CountingStream s(100);
    signed char* a = newArr<signed char>(4);
    EXPECT_EQ(s.read(a), 4); // the whole array
    deleteArrFunc(a);
    EXPECT_EQ(s.available(), 0);
    EXPECT_FALSE(s.markSupported());
    // The base skip reports the count it was asked for without regard to what is left: the calls
    // below return INT32_MAX from a stream with fewer than 100 bytes.
    EXPECT_EQ(s.skip(5), 5);
    // The position counter wraps like a 32-bit word; long skips never overflow it.
    EXPECT_EQ(s.skip(INT32_MAX), INT32_MAX);
    EXPECT_EQ(s.skip(INT32_MAX), INT32_MAX);
}

TEST(OutputStream, DefaultBlockWriteStopsAtFailure) {
    LimitedSink sink(3);
    signed char* a = arr({1, 2, 3, 4, 5});
    // From offset 1 there are four bytes in the array, so the count of 10 is clipped first; then
    // the sink refuses the fourth. A partial write returns the number accepted, not -1.
    EXPECT_EQ(sink.write(a, 1, 10), 3); // the sink fails after three
    EXPECT_EQ(sink.got, (Bytes{2, 3, 4}));
    LimitedSink wide(100);
    EXPECT_EQ(wide.write(a), 5);
    EXPECT_EQ(wide.write(a, 3, 10), 2); // clipped to the array
    deleteArrFunc(a);
}

TEST(DataOutputStream, BigEndianEncodings) {
    struct Case {
        const char* name;
        std::int32_t (*write)(DataOutputStream&);
        Bytes bytes;
    };
    // Values wider than the field lose their high bits, so 0x7ABCD is written as 0xABCD. A long is
    // a 32-bit value here: its upper four bytes are zero even for -1, which means the sign is not
    // extended. Float and double write zero bytes of the right width, so the fields after them
    // keep their positions but the value is lost.
    const Case cases[] = {
        {"writeShort", [](DataOutputStream& d) { return d.writeShort(0x1234); }, {0x12, 0x34}},
        {"writeShort low bits", [](DataOutputStream& d) { return d.writeShort(0x7ABCD); }, {0xAB, 0xCD}},
        {"writeChar", [](DataOutputStream& d) { return d.writeChar(0xFFFE); }, {0xFF, 0xFE}},
        {"writeInt", [](DataOutputStream& d) { return d.writeInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"writeLong", [](DataOutputStream& d) { return d.writeLong(5); }, {0, 0, 0, 0, 0, 0, 0, 5}},
        {"writeLong negative",
         [](DataOutputStream& d) { return d.writeLong(-1); },
         {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"writeFloat", [](DataOutputStream& d) { return d.writeFloat(1.5f); }, {0, 0, 0, 0}},
        {"writeDouble", [](DataOutputStream& d) { return d.writeDouble(2.5); }, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"writeBoolean", [](DataOutputStream& d) { return d.writeBoolean(true) + d.writeBoolean(false); }, {1, 0}},
        {"writeByte", [](DataOutputStream& d) { return d.writeByte(0x1FF); }, {0xFF}},
    };
    for (const Case& c : cases) {
        ByteArrayOutputStream bytes;
        DataOutputStream d(&bytes);
        // The writers return the number of bytes written, which lets callers add up the size of a
        // record.
        EXPECT_EQ(c.write(d), static_cast<std::int32_t>(c.bytes.size())) << c.name;
        EXPECT_EQ(contents(bytes), c.bytes) << c.name;
    }
}

TEST(DataInputStream, BigEndianDecodings) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t (*read)(DataInputStream&);
        std::int32_t value;
        int left; // bytes left after the read
    };
    // readLong consumes eight bytes but keeps the low four, so the 7 in the upper word disappears.
    // At the end, read() supplies -1 for a missing byte: two of them make -1 * 256 + -1 = -257,
    // and 0x01 followed by nothing makes 256 - 1 = 255. The second looks like a valid number, so
    // the value alone doesn't reveal a cut stream. A missing boolean is nonzero and so reads as
    // true.
    const Case cases[] = {
        {"readShort", {0xFF, 0xFE}, [](DataInputStream& d) -> std::int32_t { return d.readShort(); }, -2, 0},
        {"readUnsignedShort", {0xFF, 0xFE}, [](DataInputStream& d) { return d.readUnsignedShort(); }, 65534, 0},
        {"readChar", {0xFF, 0xFE}, [](DataInputStream& d) -> std::int32_t { return d.readChar(); }, 65534, 0},
        {"readInt", {0xFF, 0xFF, 0xFF, 0xFE}, [](DataInputStream& d) { return d.readInt(); }, -2, 0},
        {"readInt order", {0x12, 0x34, 0x56, 0x78, 9}, [](DataInputStream& d) { return d.readInt(); }, 0x12345678, 1},
        {"readLong", {0, 0, 0, 7, 0, 0, 0, 5}, [](DataInputStream& d) { return d.readLong(); }, 5, 0},
        {"readByte", {0x80}, [](DataInputStream& d) -> std::int32_t { return d.readByte(); }, -128, 0},
        {"readUnsignedByte", {0x80}, [](DataInputStream& d) { return d.readUnsignedByte(); }, 128, 0},
        {"readBoolean", {2}, [](DataInputStream& d) -> std::int32_t { return d.readBoolean(); }, 1, 0},
        {"readBoolean zero", {0}, [](DataInputStream& d) -> std::int32_t { return d.readBoolean(); }, 0, 0},
        {"readFloat skips four",
         {0x3F, 0xC0, 0, 0, 0x11},
         [](DataInputStream& d) -> std::int32_t { return d.readFloat() == 0.0f ? 0 : 1; },
         0,
         1},
        {"readDouble skips eight",
         {0x3F, 0xF8, 0, 0, 0, 0, 0, 0, 0x11},
         [](DataInputStream& d) -> std::int32_t { return d.readDouble() == 0.0 ? 0 : 1; },
         0,
         1},
        // Past the end every missing byte counts as -1 in the sums.
        {"readUnsignedShort at the end", {}, [](DataInputStream& d) { return d.readUnsignedShort(); }, -257, 0},
        {"readUnsignedShort one short", {0x01}, [](DataInputStream& d) { return d.readUnsignedShort(); }, 255, 0},
        {"readInt at the end", {}, [](DataInputStream& d) { return d.readInt(); }, -16843009, 0},
        {"readByte at the end", {}, [](DataInputStream& d) -> std::int32_t { return d.readByte(); }, -1, 0},
        {"readBoolean at the end", {}, [](DataInputStream& d) -> std::int32_t { return d.readBoolean(); }, 1, 0},
    };
    for (const Case& c : cases) {
        Reader r(c.bytes);
        EXPECT_EQ(c.read(r.data), c.value) << c.name;
        // Checking the remainder catches a reader that returns the right value but consumes the
        // wrong number of bytes, which would shift the fields after it.
        EXPECT_EQ(r.data.available(), c.left) << c.name;
    }
}

TEST(DataStreams, ModifiedUtf8BothWays) {
    struct Case {
        std::u16string text;
        Bytes bytes;
    };
    // The first two bytes are the length in encoded bytes, not characters. U+0000 takes two bytes,
    // so no zero byte appears inside the text. The long case sits on the borders between the one-,
    // two- and three-byte forms: 1 + 2 + 2 + 3 + 3 = 11, or 0x0B.
    const Case cases[] = {
        {u"A", {0x00, 0x01, 0x41}},
        {u"\u00e9", {0x00, 0x02, 0xC3, 0xA9}},
        {std::u16string(1, u'\0'), {0x00, 0x02, 0xC0, 0x80}},
        {u"\u20ac", {0x00, 0x03, 0xE2, 0x82, 0xAC}},
        {u"", {0x00, 0x00}},
        {u"\u007f\u0080\u07ff\u0800\uffff",
         {0x00, 0x0B, 0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
        // A surrogate pair is encoded one unit at a time.
        {u"\U0001F600", {0x00, 0x06, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
    };
    for (const Case& c : cases) {
        String s(c.text);
        ByteArrayOutputStream bytes;
        DataOutputStream out(&bytes);
        // The returned count includes the two length bytes.
        EXPECT_EQ(out.writeUTF(&s), static_cast<std::int32_t>(c.bytes.size()));
        EXPECT_EQ(contents(bytes), c.bytes);

        Reader r(c.bytes);
        // readUTF returns a new String that the caller deletes, or null for malformed input, so
        // the pointer is checked before use.
        String* back = r.data.readUTF();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Utf16(), c.text);
        delete back;
    }
}

TEST(DataStreams, WriteUtfIsOneBlockWrite) {
    // A target that takes only the first block write: the length and the bytes come together.
    struct OneBlock : OutputStream {
        // Failing the single-byte write makes the test catch an encoder that sends the length byte
        // by byte.
        std::int32_t write(signed char) override { return -1; }
        std::int32_t write(signed char*, std::int32_t, std::int32_t count) override {
            blocks++;
            return count;
        }
        int blocks = 0;
    } target;
    DataOutputStream out(&target);
    String s("hello");
    // Two length bytes and five characters of one byte each.
    EXPECT_EQ(out.writeUTF(&s), 7);
    EXPECT_EQ(target.blocks, 1);
}

TEST(DataStreams, MalformedUtf8GivesNull) {
    const Bytes cases[] = {
        {0x00, 0x01, 0x80}, // a continuation byte leads
        {0x00, 0x01, 0xBF},
        {0x00, 0x01, 0xF0},             // top bits 1111
        {0x00, 0x02, 0xC3},             // the form runs past the length
        {0x00, 0x01, 0xC3, 0xA9},       // ... even when the stream has more bytes
        {0x00, 0x02, 0xC3, 0x41},       // second byte not 10xxxxxx
        {0x00, 0x03, 0xE2, 0x82, 0x41}, // third byte not 10xxxxxx
        {0x00, 0x02, 0xE2, 0x82},       // three-byte form cut by the length
        {0x00, 0x05, 0x41},             // the stream ends inside the text: zeros follow
        {},                             // no length at all
        {0x00},
    };
    for (const Bytes& c : cases) {
        // A fresh reader per case keeps leftover bytes from leaking into the next one. With no
        // bytes, or a single one, there isn't even a complete length, and the result is null as
        // well.
        Reader r(c);
        String* s = r.data.readUTF();
        // The cut text of the ninth case decodes its zero fill to U+0000 characters, which is
        // well-formed; all the others must fail.
        if (c.size() == 3 && c[1] == 5) {
            ASSERT_NE(s, nullptr);
            // The length says five and one byte came, so the text is "A" followed by four zero
            // characters.
            EXPECT_EQ(s->GetLength(), 5);
            delete s;
            continue;
        }
        EXPECT_EQ(s, nullptr) << "case of " << c.size() << " bytes";
        // If the expectation failed, s is a real String and has to be freed; deleting null does
        // nothing.
        delete s;
    }
}

TEST(DataStreams, WriteUtfRefusesTextsOverTheLengthField) {
    // The length field has 16 bits and holds at most 65535. The euro sign takes three bytes, so
    // 21845 of them fit exactly and one more doesn't. The size has to be known before the first
    // byte goes out, or a refused text would leave a broken record behind.
    std::u16string longText(21846, u'\u20ac'); // 65538 bytes
    String s(longText);
    ByteArrayOutputStream bytes;
    DataOutputStream out(&bytes);
    EXPECT_EQ(out.writeUTF(&s), -1);
    EXPECT_EQ(bytes.size(), 0);            // nothing half written
    std::u16string fits(21845, u'\u20ac'); // 65535 bytes
    String ok(fits);
    EXPECT_EQ(out.writeUTF(&ok), 65537);
    EXPECT_EQ(out.writeUTF(nullptr), -1);
}

TEST(DataStreams, WriteCharsAndPassThrough) {
    ByteArrayOutputStream bytes;
    DataOutputStream out(&bytes);
    String s(u"A\u20ac");
    // writeChars writes two bytes per character, high byte first, and no length, so a reader must
    // know the count by other means.
    EXPECT_EQ(out.writeChars(&s), 4);
    EXPECT_EQ(out.write(static_cast<signed char>(-1)), 1);
    EXPECT_EQ(contents(bytes), (Bytes{0x00, 0x41, 0x20, 0xAC, 0xFF}));

    // A null target or source is allowed: the calls report -1 instead of failing on the pointer.
    DataOutputStream none(nullptr);
    EXPECT_EQ(none.writeInt(1), -1);
    EXPECT_EQ(none.write(static_cast<signed char>(1)), -1);
    DataInputStream noSource(nullptr);
    EXPECT_EQ(noSource.available(), -1);
    EXPECT_EQ(noSource.read(), -1);
}

TEST(DataInputStream, ReadFullyAndSkipBytes) {
    // A source that hands out at most two bytes per block read.
    struct Trickle : ByteArrayInputStream {
        using ByteArrayInputStream::ByteArrayInputStream;
        // Block reads may return less than asked, so readFully has to loop: the five bytes below
        // arrive as 2 + 2 + 1. A single read would leave three elements unfilled.
        std::int32_t read(signed char* b, std::int32_t off, std::int32_t n) override {
            return ByteArrayInputStream::read(b, off, n < 2 ? n : 2);
        }
        std::int32_t skip(std::int32_t n) override { return ByteArrayInputStream::skip(n < 2 ? n : 2); }
        using ByteArrayInputStream::read;
    } src(arr({1, 2, 3, 4, 5, 6, 7, 8}));
    DataInputStream d(&src);
    // The nines mark elements that must stay untouched, such as the one before offset 1.
    signed char* a = arr({9, 9, 9, 9, 9, 9});
    d.readFully(a, 1, 5);
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(a[5], 5);
    // Bytes 6 and 7 are skipped, which leaves just the 8 for the next read.
    EXPECT_EQ(d.skipBytes(2), 2);
    d.readFully(a); // a short read: one byte came, the rest keeps its contents
    EXPECT_EQ(a[0], 8);
    EXPECT_EQ(a[1], 1);
    // At the end the source skips nothing, and skipBytes must stop there rather than loop on.
    EXPECT_EQ(d.skipBytes(3), 0);
    deleteArrFunc(a);
}

TEST(ByteArrayInputStream, WindowMarkResetSkip) {
    // The window covers 20, 30, 40 and 0xFF; the 10 before it and the 60 after it must not be
    // seen.
    ByteArrayInputStream s(arr({10, 20, 30, 40, 0xFF, 60}), 1, 4);
    EXPECT_TRUE(s.markSupported());
    EXPECT_EQ(s.available(), 4);
    EXPECT_EQ(s.read(), 20);
    // The mark is set after 20 was read, so a reset returns to 30. The argument 0 doesn't make the
    // mark expire, although more bytes are read before the reset.
    s.mark(0);
    EXPECT_EQ(s.skip(100), 3); // at most what is left
    EXPECT_EQ(s.read(), -1);
    s.reset();
    EXPECT_EQ(s.read(), 30);
    signed char* a = newArr<signed char>(10);
    EXPECT_EQ(s.read(a, 2, 10), 2);
    EXPECT_EQ(a[2], 40);
    EXPECT_EQ(a[3], -1); // 0xFF stored as a signed byte
    EXPECT_EQ(s.read(a, 0, 10), -1);
    deleteArrFunc(a);
    // A reset doesn't use up the mark, so going back a second time works.
    s.reset(); // back to the mark
    EXPECT_EQ(s.read(), 30);

    ByteArrayInputStream fresh(arr({1, 2}), 1, 1);
    fresh.skip(1);
    fresh.reset(); // the mark starts at the offset
    EXPECT_EQ(fresh.read(), 2);
}

TEST(ByteArrayInputStream, WindowIsClippedToTheArray) {
    // Offset 2 in three bytes leaves one, whatever count is given. An offset behind the array
    // gives an empty stream, not an error.
    ByteArrayInputStream s(arr({1, 2, 3}), 2, 50);
    EXPECT_EQ(s.available(), 1);
    EXPECT_EQ(s.read(), 3);
    EXPECT_EQ(s.read(), -1);
    ByteArrayInputStream past(arr({1, 2, 3}), 7, 2);
    EXPECT_EQ(past.available(), 0);
    EXPECT_EQ(past.read(), -1);
    ByteArrayInputStream disposed(arr({1}));
    // Once the buffer is released the stream behaves as if at its end, just like one built on
    // null.
    disposed.disposeBufferData();
    EXPECT_EQ(disposed.read(), -1);
    ByteArrayInputStream none(nullptr);
    EXPECT_EQ(none.read(), -1);
}

TEST(ByteArrayOutputStream, GrowthCloseAndCopies) {
    ByteArrayOutputStream out(2);
    for (int i = 0; i < 3; i++) out.write(static_cast<signed char>(i));
    EXPECT_EQ(arrLen(out.buf), 4); // twice the length
    signed char* big = newArr<signed char>(9);
    // Three bytes are in use, so nine more need 12, while doubling the four elements would give 8.
    EXPECT_EQ(out.write(big, 0, 9), 9);
    EXPECT_EQ(arrLen(out.buf), 12); // the needed size beats doubling
    deleteArrFunc(big);
    EXPECT_EQ(out.size(), 12);

    signed char* copy = out.toByteArray();
    EXPECT_EQ(arrLen(copy), 12);
    // While the stream is open the result is a separate array, which the caller has to delete.
    EXPECT_NE(copy, out.buf);
    EXPECT_EQ(copy[2], 2);
    deleteArrFunc(copy);

    out.close();
    EXPECT_EQ(arrLen(out.buf), 12);
    // After close no copy is made: the array still belongs to the stream, and deleting the result,
    // as was right above, would free it twice.
    EXPECT_EQ(out.toByteArray(), out.buf);                 // after close: the stream's own array
    EXPECT_EQ(out.write(static_cast<signed char>(1)), -1); // no more growth
    // Reset sets the size back to 0 but keeps the 12 elements. A closed stream can thus take bytes
    // again until they are full.
    out.reset();
    EXPECT_EQ(out.size(), 0);
    EXPECT_EQ(out.write(static_cast<signed char>(5)), 1); // room that exists is used
    EXPECT_EQ(out.buf[0], 5);

    ByteArrayOutputStream def;
    EXPECT_EQ(arrLen(def.buf), 32);
}

TEST(HttpInputStream, AlwaysAtTheEnd) {
    HttpInputStream s;
    signed char* a = newArr<signed char>(4);
    EXPECT_EQ(s.available(), 0);
    // The end is reported straight away, so code that reads until -1 finishes without a special
    // case.
    EXPECT_EQ(s.read(), -1);
    EXPECT_EQ(s.read(a, 0, 4), -1);
    EXPECT_EQ(s.read(a), -1);
    deleteArrFunc(a);
}

TEST(Utils, IntsAndCharArrays) {
    signed char* a = newArr<signed char>(6);
    // The four bytes go to indexes 1 to 4, highest first, and the return value is the number
    // written. For -2 they are FF FF FF FE, so the last one reads as -2 and a[0] stays 0.
    EXPECT_EQ(Utils::putInt(-2, a, 1), 4);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], -1);
    EXPECT_EQ(a[4], -2);
    EXPECT_EQ(Utils::getInt(a, 1), -2);
    Utils::putInt(0x12345678, a, 2);
    EXPECT_EQ(Utils::getInt(a, 2), 0x12345678);
    deleteArrFunc(a);

    signed char* bytes = arr({0x41, 0xE9, 0x42, 0x43});
    // The result is one element longer than the third argument and ends in zero. Bytes are widened
    // without their sign, so 0xE9 becomes U+00E9 and not U+FFE9.
    char16_t* chars = Utils::byteToCharArray(bytes, 1, 3);
    ASSERT_EQ(arrLen(chars), 4);
    EXPECT_EQ(chars[0], u'\u00e9');
    EXPECT_EQ(chars[1], u'B');
    EXPECT_EQ(chars[2], 0);
    EXPECT_EQ(chars[3], 0);
    // A negative offset is refused with null, as is the negative length further down.
    EXPECT_EQ(Utils::byteToCharArray(bytes, -1, 3), nullptr);
    char16_t* past = Utils::byteToCharArray(bytes, 2, 9); // reads no further than the array
    EXPECT_EQ(arrLen(past), 10);
    EXPECT_EQ(past[1], u'C');
    EXPECT_EQ(past[2], 0);
    deleteArrFunc(past);

    // The way back keeps one byte per character and adds no closing zero, so the array has exactly
    // two elements.
    signed char* back = Utils::charToByteArray(chars, 0, 2);
    ASSERT_EQ(arrLen(back), 2);
    EXPECT_EQ(back[0], static_cast<signed char>(0xE9));
    EXPECT_EQ(back[1], 0x42);
    EXPECT_EQ(Utils::charToByteArray(chars, 0, -1), nullptr);
    deleteArrFunc(back);
    deleteArrFunc(chars);
    deleteArrFunc(bytes);
}

// Gives the file tests a private directory with home and res folders, to which the /Home and /Res
// paths are mapped. Tests reach the same files past the stream classes through native().
class FileStreams : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/parlomat-fmk-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        // The canonical form resolves symbolic links in the temporary path, so the roots are given
        // as real directories.
        base = std::filesystem::canonical(tmpl).string();
        std::filesystem::create_directories(base + "/home");
        std::filesystem::create_directories(base + "/res");
        Osp::Io::FileRoots::setHomeRoot(base + "/home");
        Osp::Io::FileRoots::setResRoot(base + "/res");
    }
    void TearDown() override {
        // The roots are static and would otherwise keep pointing to a directory that is about to
        // be deleted.
        Osp::Io::FileRoots::setHomeRoot("");
        Osp::Io::FileRoots::setResRoot("");
        // With an error code the removal doesn't throw if something can't be deleted.
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
    std::string native(const std::string& name) { return base + "/home/" + name; }
    std::string base;
};

TEST_F(FileStreams, MissingFileReadsAsEmpty) {
    FileInputStream in("/Home/missing.bin");
    // A failed open raises no error; isOpen is the way to tell a missing file from an empty one,
    // since both have nothing to read.
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(in.available(), 0);
    EXPECT_EQ(in.read(), -1);
    signed char* a = newArr<signed char>(4);
    EXPECT_EQ(in.read(a, 0, 4), -1);
    EXPECT_EQ(in.read(a), -1);
    deleteArrFunc(a);
    EXPECT_EQ(in.skip(3), 0);
    // Paths outside the mapped roots are refused, and the stream then behaves as for a missing
    // file.
    String refused("/etc/passwd");
    FileInputStream outside(&refused);
    EXPECT_EQ(outside.read(), -1);
    // The cast selects the String constructor, as a bare nullptr would fit other pointer types
    // too.
    FileInputStream none(static_cast<String*>(nullptr));
    EXPECT_EQ(none.available(), 0);
}

TEST_F(FileStreams, WriteThenReadBack) {
    {
        // The temporary stream is closed at the end of this statement, so the old text is on disk
        // before the file is opened again. That text is longer than the 11 bytes written below, so
        // the size check also proves the truncation.
        std::ofstream(native("out.bin"), std::ios::binary) << "old contents that must go";
        FileOutputStream out("/Home/out.bin");
        ASSERT_TRUE(out.isOpen());
        signed char* a = arr({1, 2, 3, 4, 5});
        // The file becomes 2 3 4, then 4 5, then FF, then 1 2 3 4 5: 3 + 2 + 1 + 5 = 11 bytes. The
        // refused write adds nothing.
        EXPECT_EQ(out.write(a, 1, 3), 3);
        EXPECT_EQ(out.write(a, 3, 10), 2); // clipped to the end of the array
        EXPECT_EQ(out.write(a, 6, 1), -1); // offset outside the array
        EXPECT_EQ(out.write(static_cast<signed char>(-1)), 1);
        EXPECT_EQ(out.write(a), 5);
        deleteArrFunc(a);
        // Flushed after every write: complete on disk before the stream is closed.
        EXPECT_EQ(std::filesystem::file_size(native("out.bin")), 11u);
    }
    FileInputStream in("/Home/out.bin");
    EXPECT_EQ(in.available(), 11);
    EXPECT_EQ(in.read(), 2);
    EXPECT_EQ(in.skip(2), 2);
    EXPECT_EQ(in.available(), 8);
    signed char* b = newArr<signed char>(4);
    // After the first byte and the skip, the next bytes are 4, 5 and FF. Offset 1 in four elements
    // leaves room for these three, and five bytes remain.
    EXPECT_EQ(in.read(b, 1, 10), 3); // clipped to the array
    EXPECT_EQ(b[1], 4);
    EXPECT_EQ(b[2], 5);
    EXPECT_EQ(b[3], -1);
    EXPECT_EQ(in.skip(100), 5); // only up to the end
    EXPECT_EQ(in.read(), -1);
    EXPECT_EQ(in.read(b), -1);
    // No mark was set, so reset goes back to the start of the file.
    in.reset();
    EXPECT_EQ(in.read(), 2);
    deleteArrFunc(b);
}

TEST_F(FileStreams, DataEncodingThroughAFile) {
    {
        FileOutputStream file("/Home/data.bin");
        // The data stream writes through the file stream, which must outlive it; declaring the
        // file first ensures this. The block closes both before the file is read.
        DataOutputStream out(&file);
        String name(u"Caf\u00e9");
        EXPECT_EQ(out.writeInt(0x01020304), 4);
        EXPECT_EQ(out.writeUTF(&name), 7);
        EXPECT_EQ(out.writeShort(-3), 2);
    }
    FileInputStream file("/Home/data.bin");
    DataInputStream in(&file);
    // 4 for the int, 2 + 5 for the text, whose last letter takes two bytes, and 2 for the short.
    // The reads must follow the same order, as the data carries no type marks.
    EXPECT_EQ(in.available(), 13);
    EXPECT_EQ(in.readInt(), 0x01020304);
    String* name = in.readUTF();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Utf16(), u"Caf\u00e9");
    delete name;
    EXPECT_EQ(in.readShort(), -3);
    EXPECT_EQ(in.read(), -1);
}

TEST_F(FileStreams, WriteToARefusedPathFails) {
    FileOutputStream out("/Res/readonly.bin"); // the resource root is read only
    EXPECT_FALSE(out.isOpen());
    signed char* a = arr({1});
    // Writing to a stream that didn't open reports -1 for arrays and for single bytes, so a caller
    // that skips isOpen can still notice.
    EXPECT_EQ(out.write(a), -1);
    EXPECT_EQ(out.write(static_cast<signed char>(1)), -1);
    deleteArrFunc(a);
}
