/*
 * Lists the recordings in a folder and judges from header and file size whether each can be
 * played. list walks the directory, keeps the entries that isTakeName accepts, and has probe check
 * each one; a failed probe marks the take damaged but does not drop it. probe and isTakeName write
 * their output argument only when they return true.
 */
#include "TakeList.h"

#include <algorithm>
#include <memory>

#include "Osp/Io/Directory.h"
#include "Osp/Io/File.h"
#include "voice/WavFile.h"

using Osp::Base::String;

namespace {

constexpr std::int32_t DIGITS = 5;

std::uint32_t le32(const unsigned char* b) {
    // Each byte is widened to unsigned first, since shifting a high byte of 0x80 or more left by
    // 24 would overflow a signed int. The bytes 80 3E 00 00 give 16000.
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

} // namespace

bool TakeList::isTakeName(const String& name, std::int32_t& number) {
    const String prefix("rec_");
    const String suffix(".wav");
    // The exact length, 4 + 5 + 4 = 13, keeps prefix, digits and suffix from overlapping and the
    // CharAt calls below in range.
    if (name.GetLength() != prefix.GetLength() + DIGITS + suffix.GetLength()) return false;
    if (!name.StartsWith(prefix) || !name.EndsWith(suffix)) return false;
    std::int32_t value = 0;
    for (std::int32_t i = 0; i < DIGITS; i++) {
        char16_t c = name.CharAt(prefix.GetLength() + i);
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
    }
    number = value;
    return true;
}

bool TakeList::probe(const String& path, std::int32_t& lengthMs) {
    Osp::Io::FileAttributes attributes;
    if (!Osp::Io::File::GetAttributes(path, attributes) || attributes.IsDirectory()) return false;
    Osp::Io::File f;
    if (!f.Construct(path, "rb")) return false;
    unsigned char header[WavFile::HEADER_SIZE];
    if (f.Read(header, WavFile::HEADER_SIZE) != WavFile::HEADER_SIZE) return false;
    // Must come before the fields are used: the division below relies on a rate that is not zero.
    if (!WavFile::isCanonical(header, sizeof header, MAX_SECONDS)) return false;
    const std::uint32_t rate = le32(header + 24);
    const std::uint32_t bytes = le32(header + 40);
    if (attributes.GetFileSize() < static_cast<std::int64_t>(WavFile::HEADER_SIZE) + bytes) return false;
    // Two bytes make a sample, so 16000 bytes at 8000 Hz are 8000 samples or 1000 ms. The product
    // needs 64 bits: an hour at 16000 Hz is 57600000 samples, and a thousand times that exceeds 32
    // bits.
    lengthMs = static_cast<std::int32_t>(std::uint64_t(bytes / 2) * 1000 / rate);
    return true;
}

bool TakeList::list(const String& folder, std::vector<Take>& takes) {
    takes.clear();
    Osp::Io::Directory dir;
    if (!dir.Construct(folder)) return false;
    std::unique_ptr<Osp::Io::DirEnumerator> entries(dir.ReadN());
    if (!entries) return false;
    while (entries->MoveNext()) {
        const Osp::Io::DirEntry& e = entries->GetCurrentDirEntry();
        Take t;
        if (e.IsDirectory() || !isTakeName(e.GetName(), t.number)) continue;
        t.name = e.GetName();
        String path(folder);
        path.Append(t.name);
        Osp::Io::FileAttributes attributes;
        if (!Osp::Io::File::GetAttributes(path, attributes)) continue; // gone since the listing
        t.modified = attributes.GetLastModifiedSeconds();
        t.when = attributes.GetLastModifiedTime();
        t.damaged = !probe(path, t.lengthMs);
        if (t.damaged) t.lengthMs = 0;
        takes.push_back(std::move(t));
    }
    std::stable_sort(takes.begin(), takes.end(), [](const Take& a, const Take& b) {
        // Times are whole seconds, so two takes saved within the same second tie, and the higher
        // number goes first.
        return a.modified != b.modified ? a.modified > b.modified : a.number > b.number;
    });
    return true;
}
