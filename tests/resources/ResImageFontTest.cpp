// Image and font resources: loading on first use, flags, blank and handed-over images, missing
// files, and forgetting.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Osp/Io/FileRoots.h"
#include "ResourcesTestSupport.h"
#include "fonts/BitMapFont.h"
#include "pixels/AppImage.h"
#include "resources/ResFont.h"
#include "resources/ResImage.h"
#include "resources/ResReport.h"
#include "support/ClassScope.h"
#include "support/TestPng.h"

namespace {

// Colours that survive the decoder's 16-bit form unchanged (red and blue multiples of 8, green
// of 4).
const std::vector<std::uint32_t> PIXELS = {0xFFF80000, 0x8000FC00, 0x000000F8, 0xFF808080, 0xFFF8FCF8, 0x40400000};

// Each test gets its own temporary folder as the resource root, so that "/Res/broken.png" opens
// broken.png in that folder and a test can add good, damaged or empty files at will. Images and
// fonts are loaded on the first look-up, not on registering, so a file has to be there by the time
// of the look-up. The registry comes up after the folder and goes down before it.
class ResImageFontTest : public RegistryFixture {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "parlomat_resimg_XXXXXX").string();
        // mkdtemp writes the final name over the six X characters, so it needs the string's own
        // writable buffer. dir is set only once the folder exists.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        ASSERT_TRUE(testpng::writeFile(dir / "pic_0_0_3_2.png", testpng::rgba(3, 2, PIXELS)));
        // The PNG signature is right and the rest is not, so a check of the signature alone would
        // take this file for a picture.
        std::ofstream(dir / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n-not-really";
        Osp::Io::FileRoots::setResRoot(dir.string());
        RegistryFixture::SetUp();
    }
    void TearDown() override {
        RegistryFixture::TearDown();
        // The root is shared by the whole process. Left as it is, it would send later tests to the
        // folder deleted on the next line.
        Osp::Io::FileRoots::setResRoot("");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(ResImageFontTest, ImageFileIsLoadedOnFirstUseAndKept) {
    std::int32_t id = Res::addImage(new String("/Res/pic_0_0_3_2.png"), false);
    EXPECT_TRUE(Res::isImage(id));
    AppImage* img = Res::getImage(id);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->w, 3);
    ASSERT_EQ(img->h, 2);
    // Without premultiplying, even the fully transparent third pixel, 0x000000F8, keeps its blue.
    for (std::int32_t i = 0; i < 6; i++) EXPECT_EQ(img->pixels[i], PIXELS[static_cast<std::size_t>(i)]) << i;
    EXPECT_FALSE(img->opaque);
    // The same pointer shows that the second look-up hands out the kept image instead of decoding
    // the file again.
    EXPECT_EQ(Res::getImage(id), img);
    EXPECT_EQ(Res::getRes(id), img);
}

TEST_F(ResImageFontTest, PremultiplyAndOpaqueFlagsApplyOnLoading) {
    std::int32_t id = Res::addImage(new String("/Res/pic_0_0_3_2.png"), true, true);
    AppImage* img = Res::getImage(id);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(img->opaque);
    AppImage expected(3, 2);
    for (std::int32_t i = 0; i < 6; i++) expected.pixels[i] = PIXELS[static_cast<std::size_t>(i)];
    // The expected pixels come from AppImage's own premult(), so this test ties loading to that
    // method and not to a way of rounding.
    expected.premult();
    for (std::int32_t i = 0; i < 6; i++) EXPECT_EQ(img->pixels[i], expected.pixels[i]) << i;
    // These two checks keep the comparison above from passing when premult() changes nothing.
    // Pixel 1 has alpha 0x80, so its green 0xFC must drop to about half.
    EXPECT_EQ(img->pixels[0], 0xFFF80000u); // opaque pixels keep their colour
    EXPECT_NE(img->pixels[1], PIXELS[1]);   // half-transparent ones are scaled
}

// Three causes are tried: no file, a file that does not decode, and a path outside "/Res/". Each
// gives a 0 x 0 image and not null, and the same one on the second look-up, so a failure is kept
// like a success.
TEST_F(ResImageFontTest, MissingOrDamagedFileGivesAnEmptyImageThatIsKept) {
    for (const char* path : {"/Res/none.png", "/Res/broken.png", "/elsewhere/pic.png"}) {
        std::int32_t id = Res::addImage(new String(path), true);
        AppImage* img = Res::getImage(id);
        ASSERT_NE(img, nullptr) << path;
        EXPECT_EQ(img->w, 0) << path;
        EXPECT_EQ(img->h, 0) << path;
        EXPECT_EQ(Res::getImage(id), img) << path;
    }
}

// An opaque picture covers what is under it even when it cannot be had: black, at the size its
// name gives, never an empty image through which the screen before shows. A picture that is not
// opaque, or whose name gives no size, stays empty.
TEST_F(ResImageFontTest, AnOpaquePictureThatCannotBeHadIsBlackAtItsSize) {
    std::ofstream(dir / "empty_0_0_4_3.png", std::ios::binary) << "";
    // The name reads x 10, y 20, width 2, height 2. The expected 2 x 2 shows that the size comes
    // from the last two numbers, not from the first two.
    std::ofstream(dir / "broken_10_20_2_2.png", std::ios::binary) << "\x89PNG\r\n\x1a\n-not-really";
    const struct {
        const char* path;
        bool opaque;
        std::int32_t w, h;
    } cases[] = {
        {"/Res/empty_0_0_4_3.png", true, 4, 3}, {"/Res/broken_10_20_2_2.png", true, 2, 2},
        {"/Res/none_0_0_5_5.png", true, 5, 5},  {"/Res/empty_0_0_4_3.png", false, 0, 0},
        {"/Res/broken.png", true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.opaque ? ", opaque" : ""));
        // Each case registers an id of its own, so empty_0_0_4_3.png can be tried twice: opaque it
        // gives 4 x 3 black, not opaque 0 x 0.
        std::int32_t id = Res::addImage(new String(c.path), true, c.opaque);
        AppImage* img = Res::getImage(id);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->w, c.w);
        EXPECT_EQ(img->h, c.h);
        // For a 0 x 0 image this loop does not run, so the colour is checked only where there are
        // pixels.
        for (std::int32_t i = 0; i < img->w * img->h; i++) ASSERT_EQ(img->pixels[i], 0xFF000000u) << i;
        if (c.w > 0) {
            EXPECT_TRUE(img->opaque);
        }
    }
}

TEST_F(ResImageFontTest, BlankImageIsMadeOnFirstUse) {
    std::int32_t id = Res::addImage(16, 16);
    AppImage* img = Res::getImage(id);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 16);
    EXPECT_EQ(img->h, 16);
    // 256 is 16 * 16. Zero is fully transparent, so a blank image starts out clear and not black.
    for (std::int32_t i = 0; i < 256; i++) ASSERT_EQ(img->pixels[i], 0u);
    EXPECT_EQ(Res::getImage(id), img);
}

TEST_F(ResImageFontTest, FreeForgetsLoadedImagesButNotHandedOverOnes) {
    AppImage* given = new AppImage(2, 2, 0xFF112233);
    std::int32_t givenId = Res::addImage(given);
    std::int32_t blankId = Res::addImage(4, 1);
    std::int32_t fileId = Res::addImage(new String("/Res/pic_0_0_3_2.png"), false);
    EXPECT_EQ(Res::getImage(givenId), given);
    ASSERT_NE(Res::getImage(blankId), nullptr);
    ASSERT_NE(Res::getImage(fileId), nullptr);
    // An image given as a finished object has no file or size to be made from again, so freeing
    // must leave it alone. The pointers got earlier for the other two ids must not be used after
    // this.
    Res::freeAll();
    EXPECT_EQ(Res::getImage(givenId), given);
    // The size is checked and not the address, since a new image may well land where the old one
    // was.
    AppImage* blank = Res::getImage(blankId); // made again
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->w, 4);
    AppImage* file = Res::getImage(fileId); // loaded again
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->w, 3);
}

// A look-up by the wrong kind answers null and does not cast. The same holds for the Null id and
// for nextId, the first id not yet given out.
TEST_F(ResImageFontTest, TypedLookUpOfAnotherKindIsNull) {
    std::int32_t img = Res::addImage(1, 1);
    std::int32_t fnt = Res::addFont(new String("/Res/none.bmf"));
    EXPECT_EQ(Res::getImage(Res::Str_Ok), nullptr);
    EXPECT_EQ(Res::getImage(fnt), nullptr);
    EXPECT_EQ(Res::getFont(img), nullptr);
    EXPECT_EQ(Res::getFont(Res::Null), nullptr);
    EXPECT_EQ(Res::getImage(Res::nextId), nullptr);
    EXPECT_EQ(Res::getStr(img), nullptr);
    EXPECT_EQ(Res::getStr(fnt), nullptr);
}

TEST_F(ResImageFontTest, MissingFontFileGivesTheFallbackFontAndKeepsIt) {
    std::int32_t id = Res::addFont(new String("/Res/none.bmf"));
    EXPECT_TRUE(Res::isFont(id));
    BitMapFont* f = Res::getFont(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getLineHeight(), BitMapFont::DEFAULT_LINE_HEIGHT);
    EXPECT_EQ(Res::getFont(id), f);
    // This drops the loaded font but not its registration, so the id stays good while f must not
    // be used any more.
    Res::free(id);
    EXPECT_NE(Res::getFont(id), nullptr); // loaded again
}

// A file that cannot be loaded is said, with the reason, once per file (a second load after
// free() says nothing new); files that load say nothing.
TEST_F(ResImageFontTest, EveryFileThatCannotBeLoadedIsSaidOncePerFile) {
    std::ofstream(dir / "empty.png");
    std::filesystem::create_directory(dir / "folder.png");
    // Read by its path in the source tree, because the resource root now points to the temporary
    // folder.
    std::ifstream shipped(std::string(PARLOMAT_SOURCE_DIR) + "/Res/bmf15.bmf", std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    // Makes sure that the 2000 bytes written below are really a cut font and not a whole one.
    ASSERT_GT(font.size(), 2000u);
    std::ofstream(dir / "cut.bmf", std::ios::binary) << font.substr(0, 2000);
    std::ofstream(dir / "junk.bmf", std::ios::binary) << "xyz";
    std::ofstream(dir / "good.bmf", std::ios::binary) << font;
    // Empties the list of reports, so that each take() in the loop returns just what its own case
    // caused.
    ResReport::take();
    struct Case {
        const char* path;
        bool image;
        std::string said; // the start of the sentence after "cannot load the ... PATH (NATIVE): "
    };
    for (const Case& c : std::vector<Case>{
             {"/Res/none.png", true, "there is no such file"},
             {"/Res/folder.png", true, "it is a folder, not a file"},
             {"/Res/empty.png", true, "the file is empty"},
             {"/Res/broken.png", true, ""}, // the decoder's reason
             {"/Res/none.bmf", false, "there is no such file"},
             {"/Res/junk.bmf", false, "it ends inside the header"},
             {"/Res/cut.bmf", false, "it ends after "},
             {"/Res/pic_0_0_3_2.png", true, "-"}, // loads: nothing said
             {"/Res/good.bmf", false, "-"},
         }) {
        // Registering loads nothing; it is getRes() on the next line that loads the file and
        // causes the report. It returns an object even when loading fails.
        std::int32_t id = c.image ? Res::addImage(new String(c.path), false) : Res::addFont(new String(c.path));
        ASSERT_NE(Res::getRes(id), nullptr) << c.path;
        std::vector<std::string> said = ResReport::take();
        if (c.said == "-") {
            // The message is built only when the check fails, so front() is not called on an empty
            // list.
            EXPECT_TRUE(said.empty()) << c.path << ": " << said.front();
        } else {
            ASSERT_EQ(said.size(), 1u) << c.path;
            // Adding 5 skips "/Res/": for "/Res/cut.bmf" the path expected in brackets is cut.bmf
            // in the temporary folder.
            const std::string start = std::string("cannot load the ") + (c.image ? "picture " : "font ") + c.path +
                                      " (" + (dir / (c.path + 5)).string() + "): " + c.said;
            // With 0 as the last position, rfind matches at the very start or not at all.
            EXPECT_EQ(said[0].rfind(start, 0), 0u) << said[0];
            if (c.said.empty()) {
                EXPECT_GT(said[0].size(), start.size() + 5) << said[0];
            }
        }
        // Forgetting the resource makes the next look-up try the file again, which must not bring
        // a second report.
        Res::free(id);
        Res::getRes(id);
        EXPECT_TRUE(ResReport::take().empty()) << c.path << " said twice";
    }
}

TEST(ResFontShipped, TheTwoFontsOfTheApplicationLoad) {
    Osp::Io::FileRoots::setResRoot(""); // the resource folder of the source tree
    ClassScope classes{"Res", "BitMapFont"};
    EXPECT_TRUE(Res::isFont(Res::FntDef));
    std::int32_t medium = Res::addFont(new String("/Res/bmf15.bmf"));
    std::int32_t small = Res::addFont(new String("/Res/bmf13.bmf"));
    BitMapFont* m = Res::getFont(medium);
    BitMapFont* s = Res::getFont(small);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(m->getNumChars(), 90);
    EXPECT_GT(s->getNumChars(), 90);
    EXPECT_GT(m->getLineHeight(), s->getLineHeight());
}

// Built without the registry, so nothing is loaded: a picture from a file has width 0 at this
// point, while a handed-over one is marked by -1 in both directions.
TEST(ResImageDirect, ResourceFieldsAsRegistered) {
    ResImage file(new String("/Res/x.png"), true, false);
    EXPECT_EQ(file.width, 0);
    EXPECT_TRUE(file.premultiply);
    EXPECT_FALSE(file.opaque);
    ResImage given(new AppImage(1, 1));
    EXPECT_EQ(given.width, -1);
    EXPECT_EQ(given.height, -1);
    EXPECT_EQ(given.getType(), 2);
    ResFont font(nullptr);
    EXPECT_EQ(font.getType(), 3);
}

} // namespace
