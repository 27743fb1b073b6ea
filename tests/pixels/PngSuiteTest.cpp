// Every file of PngSuite, each its own case: decodable files give exactly libpng's pixels;
// interlaced files and the corrupt x* files give the empty result; none crashes or reads
// outside its data. Also the files that once crashed the fuzz target.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "PngFiles.h"
#include "fmk/GnoArray.h"
#include "fmk/GnoImage.h"

using namespace pngtest;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> pngFiles(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".png") names.push_back(e.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const std::string SUITE = std::string(PARLOMAT_TEST_DATA) + "/pngsuite/";
const std::string CRASHERS = std::string(PARLOMAT_TEST_DATA) + "/png-crashers/";

// Corrupt files whose only fault is a wrong chunk checksum: checksums are not checked, so these
// decode, to what libpng gives when told to ignore checksums.
const std::set<std::string> BAD_CHECKSUM_ONLY = {"xcsn0g01", "xhdn0g08"};

class PngSuite : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(PngSuite, DecodesLikeLibpng) {
    const std::string name = GetParam();
    Bytes data = readFile(SUITE + name + ".png");
    ASSERT_FALSE(data.empty());
    Decoded ours = decodeWithGno(data);

    if (name[0] == 'x') {
        EXPECT_FALSE(decodeWithLibpng(data).ok) << "libpng should refuse the corrupt file";
        if (BAD_CHECKSUM_ONLY.count(name) != 0) {
            Decoded ref = decodeWithLibpng(data, true);
            ASSERT_TRUE(ref.ok);
            ASSERT_TRUE(ours.ok);
            EXPECT_EQ(ours.rgb565, ref.rgb565);
            EXPECT_EQ(ours.alpha, ref.alpha);
        } else {
            EXPECT_FALSE(ours.ok) << "a corrupt file must give the empty image";
        }
        return;
    }

    Decoded ref = decodeWithLibpng(data);
    ASSERT_TRUE(ref.ok);
    if (ref.interlaced) {
        EXPECT_FALSE(ours.ok) << "interlaced images are not decoded";
        return;
    }
    ASSERT_TRUE(ours.ok);
    ASSERT_EQ(ours.w, ref.w);
    ASSERT_EQ(ours.h, ref.h);
    EXPECT_EQ(ours.transparent, ref.transparent);
    EXPECT_EQ(ours.rgb565, ref.rgb565);
    EXPECT_EQ(ours.alpha, ref.alpha);
}

TEST_P(PngSuite, EveryTruncationIsSafe) {
    // Each file cut at a spread of lengths: no crash, no read outside the data.
    Bytes data = readFile(SUITE + GetParam() + ".png");
    for (std::size_t n = 0; n < data.size(); n += 1 + data.size() / 23) {
        Decoded d = decodeWithGno(Bytes(data.begin(), data.begin() + n));
        if (d.ok) {
            EXPECT_GT(d.w, 0);
        }
    }
}

TEST_P(PngSuite, LoadsThroughCreateImage) {
    Bytes data = readFile(SUITE + GetParam() + ".png");
    signed char* bytes = newArr<signed char>(static_cast<std::int32_t>(data.size()));
    std::copy(data.begin(), data.end(), reinterpret_cast<unsigned char*>(bytes));
    GnoImage* img = GnoImage::createImage(bytes, 0, static_cast<std::int32_t>(data.size()));
    deleteArrFunc(bytes);
    ASSERT_NE(img, nullptr);
    Decoded d = decodeWithGno(data);
    EXPECT_EQ(img->getWidth(), d.ok ? d.w : 0);
    EXPECT_EQ(img->getHeight(), d.ok ? d.h : 0);
    if (d.ok) {
        std::vector<std::int32_t> argb(static_cast<std::size_t>(d.w) * d.h);
        img->getRGB(argb.data(), 0, d.w, 0, 0, d.w, d.h);
        for (std::size_t i = 0; i < argb.size(); i++) {
            std::uint32_t p = d.rgb565[i];
            std::uint32_t want = static_cast<std::uint32_t>(d.transparent ? d.alpha[i] : 255) << 24 |
                                 (p & 0xF800) << 8 | (p & 0x07E0) << 5 | ((p << 3) & 0xFF);
            ASSERT_EQ(static_cast<std::uint32_t>(argb[i]), want) << i;
        }
    }
    delete img;
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuite, ::testing::ValuesIn(pngFiles(SUITE)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(PngSuiteFiles, AreAllPresent) { EXPECT_EQ(pngFiles(SUITE).size(), 175u); }

TEST(PngCrashers, DecodeWithoutCrashing) {
    std::error_code ec;
    std::int32_t n = 0;
    for (const auto& e : fs::directory_iterator(CRASHERS, ec)) {
        if (e.path().filename().string()[0] == '.' || e.path().extension() == ".md") continue;
        Bytes data = readFile(e.path().string());
        Decoded d = decodeWithGno(data);
        // Files with no picture in them at all are refused.
        static const std::set<std::string> noPicture = {"signature-only.png", "cut-in-ihdr.png", "huge-dimensions.png",
                                                        "zero-width.png",     "no-idat.png",     "bad-bit-depth.png"};
        if (noPicture.count(e.path().filename().string())) {
            EXPECT_FALSE(d.ok) << e.path();
        }
        if (d.ok) {
            EXPECT_GT(d.w, 0) << e.path();
            EXPECT_LE(static_cast<std::int64_t>(d.w) * d.h, ARR_MAX_LEN) << e.path();
        }
        n++;
    }
    EXPECT_GE(n, 17) << "the damaged files of " << CRASHERS << " are missing";
}
