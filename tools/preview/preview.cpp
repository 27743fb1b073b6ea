// Renders sample screens with the application's own painters and fonts, scaled by two like the
// desktop window (480 x 640), into PNG files:
//   play_<effect>.png  the background with one of the eight effect pictures, the recorder
//                      overlays and the soft-key bar;
//   menu.png           the options menu window with its focus bar over one item;
//   message.png        a message box with a centred, wrapped text.
//
//   preview OUTDIR [RESDIR]
//
// RESDIR is the resource folder (default: the one the application finds). Exit status 0 when
// every file was written, 1 on bad usage, a resource that does not load or a file that cannot
// be written.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Osp/Base/String.h"
#include "Osp/Io/FileRoots.h"
#include "fmk/StrUtils.h"
#include "fonts/BitMapFont.h"
#include "painters/PaImage.h"
#include "painters/PaStretcher.h"
#include "painters/PaTextArea.h"
#include "painters/PaTextLabel.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "pixels/PixProps.h"
#include "pixels/Point.h"
#include "png/PngFile.h"
#include "resources/Res.h"
#include "screens/TfMidlet.h"

namespace {

constexpr std::int32_t SCREEN_W = 240;
constexpr std::int32_t SCREEN_H = 320;
constexpr std::int32_t SCALE = 2;
constexpr std::uint32_t WHITE = 0xFFFFFFFF;
constexpr std::uint32_t FOCUSED = 0xA0000000;

const char* const EFFECTS[][2] = {
    {"no_effect", "/Res/no_effect_73_45_94_148.png"},  {"robot", "/Res/robot_64_43_103_150.png"},
    {"backwards", "/Res/backwards_73_48_94_145.png"},  {"high_pitch", "/Res/high_pitch_70_81_97_112.png"},
    {"low_pitch", "/Res/low_pitch_70_47_114_146.png"}, {"fast_talker", "/Res/fast_talker_73_67_94_126.png"},
    {"drunk", "/Res/drunk_73_97_94_96.png"},           {"intonation", "/Res/intonation_73_52_94_141.png"},
};

const char* const OVERLAYS[] = {
    "/Res/mic_led_0_192_83_86.png",          "/Res/mic_overlay_13_151_49_42.png", "/Res/wheels_15_176_179_64_32.png",
    "/Res/wheels_overlay_175_179_57_14.png", "/Res/play_154_212_35_23.png",       "/Res/record_155_213_51_27.png",
    "/Res/stop_195_226_29_21.png",
};

// Writes img scaled by SCALE as an 8-bit RGB PNG; the screen is opaque, so the premultiplied
// channels are the colours.
bool writePng(const std::string& path, AppImage* img, std::string& error) {
    return PngFile::writeXrgb(path, img->pixels, img->w, img->h, SCALE, error);
}

// The class initialisers this tool needs, in start-up order, and their finalisers.
struct Classes {
    const std::vector<const char*> NEEDED = {"StrUtils", "Bounds", "Point", "PixProps", "BitMapFont", "Res"};
    Classes() { TfMidlet::static_ctors(NEEDED); }
    ~Classes() { TfMidlet::static_dtors(NEEDED); }
};

class Preview {
public:
    bool failed = false;

    // An image painter placed by its file name; a picture that does not load is an error.
    PaImage* image(const char* path, bool opaque = false) {
        auto* p = new PaImage();
        p->set(path, true, opaque);
        check(p->getWidth() > 0, path);
        owned.push_back(p);
        return p;
    }

    PaStretcher* stretcher(const char* path) {
        auto* p = new PaStretcher();
        p->set(path, true, false);
        check(p->getWidth() > 0, path);
        owned.push_back(p);
        return p;
    }

    std::int32_t font(const char* path) {
        std::int32_t id = Res::addFont(new Osp::Base::String(path));
        // A font file that does not load leaves only the missing-character box (and line feed).
        check(Res::getFont(id) != nullptr && Res::getFont(id)->getNumChars() > 2, path);
        return id;
    }

    PaTextLabel* label(const char* text, std::int32_t fnt, std::int32_t x, std::int32_t y) {
        auto* p = new PaTextLabel(Res::addStr(text), fnt, WHITE, x, y);
        owned.push_back(p);
        return p;
    }

    ~Preview() {
        for (Painter* p : owned) delete p;
    }

private:
    void check(bool ok, const char* what) {
        if (ok) return;
        std::fprintf(stderr, "preview: cannot load %s\n", what);
        failed = true;
    }

    std::vector<Painter*> owned;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: preview OUTDIR [RESDIR]\n");
        return 1;
    }
    std::string out = argv[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(out, ec)) {
        std::fprintf(stderr, "preview: %s is not a folder\n", out.c_str());
        return 1;
    }
    if (argc == 3) Osp::Io::FileRoots::setResRoot(argv[2]);

    Classes classes;
    int status = 0;
    {
        Preview pv;
        AppImage screen(SCREEN_W, SCREEN_H, 0xFF000000);
        Bounds all(0, 0, SCREEN_W, SCREEN_H);

        PaImage* bg = pv.image("/Res/background_0_0_240_320.png", true);
        std::vector<PaImage*> effects;
        for (const auto& e : EFFECTS) effects.push_back(pv.image(e[1]));
        std::vector<PaImage*> overlays;
        for (const char* o : OVERLAYS) overlays.push_back(pv.image(o));
        std::int32_t medium = pv.font("/Res/bmf15.bmf");

        // The soft-key bar: the footer stretched over the bottom 32 rows, labels placed as the
        // bar places them (margins 8 and 6, side labels 4 lower, the middle one 2 lower).
        PaStretcher* bar = pv.stretcher("/Res/footer_bg_x0y15.png");
        Bounds::setSize(bar, SCREEN_W, 32);
        Bounds::setPos(bar, Bounds::LEFT | Bounds::BOTTOM, 0, SCREEN_H - 1);
        std::int32_t x1 = Bounds::get(bar, Bounds::LEFT);
        std::int32_t x2 = Bounds::get(bar, Bounds::RIGHT);
        std::int32_t y1 = Bounds::get(bar, Bounds::TOP);
        auto softKeys = [&](const char* left, const char* middle, const char* right) {
            std::vector<PaTextLabel*> keys;
            if (left) keys.push_back(pv.label(left, medium, x1 + 8, y1 + 10));
            if (middle) {
                PaTextLabel* m = pv.label(middle, medium, 0, y1 + 8);
                m->setPos(((x1 + x2) >> 1) - (m->getWidth() >> 1), y1 + 8);
                keys.push_back(m);
            }
            if (right) {
                PaTextLabel* r = pv.label(right, medium, 0, y1 + 10);
                r->setPos(x2 - 8 - r->getWidth(), y1 + 10);
                keys.push_back(r);
            }
            return keys;
        };
        std::vector<PaTextLabel*> playKeys = softKeys("Options", "Play", "Back");
        if (pv.failed) return 1;

        auto save = [&](const std::string& name) {
            std::string path = out + "/" + name;
            std::string error;
            if (writePng(path, &screen, error)) {
                std::printf("%s\n", path.c_str());
            } else {
                std::fprintf(stderr, "preview: %s\n", error.c_str());
                status = 1;
            }
        };

        for (std::size_t i = 0; i < effects.size(); i++) {
            bg->paintOn(&screen, 0, 0, &all, nullptr);
            effects[i]->paintOn(&screen, 0, 0, &all, nullptr);
            for (PaImage* o : overlays) o->paintOn(&screen, 0, 0, &all, nullptr);
            bar->paintOn(&screen, 0, 0, &all, nullptr);
            for (PaTextLabel* k : playKeys) k->paintOn(&screen, 0, 0, &all, nullptr);
            save(std::string("play_") + EFFECTS[i][0] + ".png");
        }

        // The options menu: three items in a window that ends right above the soft-key bar, the
        // focus bar over the second item, its label in the focused colour.
        PaStretcher* window = pv.stretcher("/Res/menu_bg_x16y16.png");
        PaStretcher* focus = pv.stretcher("/Res/focus_bar_x5y5.png");
        if (pv.failed) return 1;
        const char* items[] = {"Record", "Help", "Language"};
        const std::int32_t n = 3;
        std::int32_t rh = Res::getFont(medium)->getLineHeight();
        std::int32_t menuY = SCREEN_H - 32 - ((rh + 12) * n + 23);
        Bounds::set(window, 0, menuY, SCREEN_W - 20, (rh + 12) * n + 23);
        Bounds::set(focus, 10, menuY + 10, SCREEN_W - 40, rh + 14);
        const std::int32_t focused = 1;
        Bounds::setPos(focus, 10, menuY + 10 + focused * (rh + 12));
        std::vector<PaTextLabel*> entries;
        for (std::int32_t i = 0; i < n; i++)
            entries.push_back(pv.label(items[i], medium, 20, menuY + 16 + (rh + 12) * i));
        std::vector<PaTextLabel*> menuKeys = softKeys(nullptr, "Select", "Back");

        bg->paintOn(&screen, 0, 0, &all, nullptr);
        effects[1]->paintOn(&screen, 0, 0, &all, nullptr);
        window->paintOn(&screen, 0, 0, &all, nullptr);
        focus->paintOn(&screen, 0, 0, &all, nullptr);
        for (std::int32_t i = 0; i < n; i++) {
            entries[static_cast<std::size_t>(i)]->setArgb(i == focused ? FOCUSED : WHITE);
            entries[static_cast<std::size_t>(i)]->paintOn(&screen, 0, 0, &all, nullptr);
        }
        bar->paintOn(&screen, 0, 0, &all, nullptr);
        for (PaTextLabel* k : menuKeys) k->paintOn(&screen, 0, 0, &all, nullptr);
        save("menu.png");

        // A message box: a window around a centred text area exactly as high as its text.
        PaTextArea text;
        Bounds::setSize(&text, 180, 100);
        text.setArgb(WHITE);
        text.setTextAlign(Bounds::CENTER);
        text.setFont(medium);
        text.setText(Res::addStr("The recording is saved as\n/Home/Parlomat/rec_00001.wav\n\n"
                                 "Long texts wrap at the last space that fits."));
        Bounds::setSize(&text, 180, text.getTextHeight());
        Bounds::set(window, 0, 0, 180 + 2 * 20, text.getHeight() + 2 * 20);
        Bounds::setPos(window, Bounds::CENTER, SCREEN_W / 2, (SCREEN_H - 32) / 2);
        Bounds::setPos(&text, Bounds::CENTER, window, Bounds::CENTER, 0, 0);
        std::vector<PaTextLabel*> boxKeys = softKeys(nullptr, "OK", nullptr);

        bg->paintOn(&screen, 0, 0, &all, nullptr);
        effects[0]->paintOn(&screen, 0, 0, &all, nullptr);
        window->paintOn(&screen, 0, 0, &all, nullptr);
        text.paintOn(&screen, 0, 0, &all, nullptr);
        bar->paintOn(&screen, 0, 0, &all, nullptr);
        for (PaTextLabel* k : boxKeys) k->paintOn(&screen, 0, 0, &all, nullptr);
        save("message.png");
    }
    return status;
}
