/*
 * Shows the saved takes under two action rows and lets the user play, stop and delete them, open
 * their folder or copy its path. One index, focused, covers both kinds of row: takes begin at
 * FIRST_TAKE_ROW, and top is the first take in view. onEvent turns keys, taps and soft keys into
 * changes of focused, playing or mode, then repaints the whole screen. A message or the delete
 * question is a mode of this same screen, drawn over the list. With overLive set, takes are played
 * through Live instead of AudioDev, and a timed event watches for their end.
 */
#include "MyRecordings.h"

#include <cstdio>
#include <string>

#include "G.h"
#include "Header.h"
#include "Live.h"
#include "Main.h"
#include "Message.h"
#include "Osp/App/DesktopHooks.h"
#include "Osp/Io/FileRoots.h"
#include "PanelDraw.h"
#include "SkBar.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fonts/BitMapFont.h"
#include "painters/PaColor.h"
#include "painters/PaStretcher.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "voice/WavFile.h"

using Osp::Base::String;

namespace {

constexpr std::int32_t TEXT_X = MyRecordings::PANEL_X + 18;
constexpr std::int32_t BAR_X = MyRecordings::PANEL_X + 8;
// The bar starts 8 inside the panel, so this leaves 14 free on the right, where paintAll puts the
// scroll track, 3 wide and 2 beyond the bar.
constexpr std::int32_t BAR_W = MyRecordings::PANEL_W - 22;
constexpr std::uint32_t WHITE = 0xFFFFFFFF;
constexpr std::uint32_t GREY = 0xFFC8C8C8;
constexpr std::uint32_t WARNING = 0xFFFFD56A;
constexpr std::uint32_t FOCUSED = 0xA0000000;
constexpr std::uint32_t RULE = 0xFF5A5A64;

// The panel's drawing, as PanelDraw does it.
constexpr auto text = &PanelDraw::text;
constexpr auto width = &PanelDraw::width;
constexpr auto fill = &PanelDraw::fill;

// "0:04   2027-01-04 17:20": the length (rounded to the second) and when the take was saved.
String details(const TakeList::Take& t) {
    char b[64];
    // Adding 500 before the division rounds to the nearest second: 59600 ms gives 60 and shows as
    // 1:00. Minutes are not carried into hours, so 3600 s shows as 60:00.
    const std::int32_t s = (t.lengthMs + 500) / 1000;
    std::snprintf(b, sizeof b, "%d:%02d   %04d-%02d-%02d %02d:%02d", s / 60, s % 60, t.when.year, t.when.month,
                  t.when.day, t.when.hour, t.when.minute);
    return String(b);
}

String dateOnly(const TakeList::Take& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d", t.when.year, t.when.month, t.when.day, t.when.hour,
                  t.when.minute);
    return String(b);
}

// The data folder's native path, without the closing "/"; empty when it has none.
std::string nativeFolder() {
    std::string native;
    if (G::getPlmFolderUri() == nullptr || !Osp::Io::FileRoots::toNativePath(*G::getPlmFolderUri(), native))
        return std::string();
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return native;
}

// A new string resource: the text of id, a line feed and the folder's path as its user knows it.
std::int32_t newPathText(std::int32_t id, const std::string& native) {
    auto* s = new String();
    String* t = Res::getStr(id);
    if (t != nullptr) s->Append(*t);
    String* path = Message::pathText(native, G::fntSmall);
    s->Append(u'\n');
    s->Append(*path);
    delete path;
    return Res::addStr(s);
}

} // namespace

// playing is an index into takes, with -1 for none; it is not a row number, so comparisons with
// focused first subtract FIRST_TAKE_ROW.
MyRecordings::MyRecordings()
    : mode(MODE_LIST), focused(FIRST_TAKE_ROW), top(0), playing(-1), msgTitle(Res::Null), msgText(Res::Null),
      ownTitle(false), overLive(false) {}

MyRecordings::~MyRecordings() { freeMessage(); }

Osp::Base::String** MyRecordings::getSubscriptions() { return G::eventTypesPlaying; }

// Keeps the focus and the scroll position as far as the new list allows: when the last row has
// gone, the focus drops to the row that is now last.
void MyRecordings::reload() {
    takes.clear();
    if (G::getPlmFolderUri() != nullptr) TakeList::list(*G::getPlmFolderUri(), takes);
    if (focused >= rowCount()) focused = rowCount() - 1;
    if (focused < 0) focused = 0;
    const std::int32_t n = static_cast<std::int32_t>(takes.size());
    // With fewer takes than fit in view the difference is negative, and the next line brings it
    // back to 0.
    if (top > n - VISIBLE_TAKES) top = n - VISIBLE_TAKES;
    if (top < 0) top = 0;
    focus(focused);
}

void MyRecordings::showOverLive() {
    auto* m = static_cast<MyRecordings*>(G::stateMyRecordings);
    // Set before the switch, because onEnter reads it to choose the heading and to start polling.
    // onExit clears it, so an ordinary visit afterwards plays through AudioDev again.
    m->overLive = true;
    State::setState(m, true, true);
}

void MyRecordings::onEnter() {
    mode = MODE_LIST;
    playing = -1;
    // The focus aims at the first take; with an empty list it is moved to the open-folder row once
    // reload has run.
    focused = FIRST_TAKE_ROW;
    top = 0;
    freeMessage();
    reload();
    if (takes.empty()) focus(ROW_OPEN_FOLDER);
    // Key events still pending are dropped, so that a key meant for the screen before does not act
    // on this list.
    Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
    Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
    paintAll();
    Tf::flush();
    if (overLive) Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, LIVE_POLL_MS);
}

void MyRecordings::onExit() {
    // Has to run before overLive is cleared, since stopPlaying uses it to tell whether Live or
    // AudioDev has the take.
    stopPlaying();
    freeMessage();
    Tf::unschedule(Tf::EV_T_UPDATE, nullptr);
    overLive = false;
}

std::int32_t MyRecordings::rowMiddleY(std::int32_t row) const {
    if (row < FIRST_TAKE_ROW) return ACTION_Y + row * ACTION_H + ACTION_H / 2;
    const std::int32_t v = row - FIRST_TAKE_ROW - top;
    // A take scrolled out of view has no place on the screen and gives -1, like a row past the
    // end.
    if (v < 0 || v >= VISIBLE_TAKES || row >= rowCount()) return -1;
    return TAKES_Y + v * TAKE_H + TAKE_H / 2;
}

std::int32_t MyRecordings::rowAt(std::int32_t x, std::int32_t y) const {
    if (x < BAR_X || x >= BAR_X + BAR_W) return -1;
    if (y >= ACTION_Y && y < ACTION_Y + FIRST_TAKE_ROW * ACTION_H) return (y - ACTION_Y) / ACTION_H;
    // Reached for a y outside the action rows, so the gap between them and the takes belongs to no
    // row.
    if (y < TAKES_Y || y >= TAKES_Y + VISIBLE_TAKES * TAKE_H) return -1;
    // Lines on the screen count from top: with top 3, a tap on the second line means take 4. Empty
    // lines below a short list give -1.
    const std::int32_t row = FIRST_TAKE_ROW + top + (y - TAKES_Y) / TAKE_H;
    return row < rowCount() ? row : -1;
}

// The row is not checked here; callers pass one that exists. For a take, the list scrolls by the
// least that brings it into view: a take just below the window, at top + VISIBLE_TAKES, raises top
// by 1. An action row leaves top alone.
void MyRecordings::focus(std::int32_t row) {
    focused = row;
    if (row >= FIRST_TAKE_ROW) {
        const std::int32_t i = row - FIRST_TAKE_ROW;
        if (i < top) top = i;
        if (i >= top + VISIBLE_TAKES) top = i - VISIBLE_TAKES + 1;
    }
    setSoftKeys();
}

// Worked out from mode, focused and playing, so it has to run after a change to one of them.
// onEvent acts on the ids set here.
void MyRecordings::setSoftKeys() {
    if (mode == MODE_ASK_DELETE) {
        SkBar::setStr(Str::str_SK_YES, Res::Null, Str::str_SK_NO);
    } else if (mode == MODE_MESSAGE) {
        SkBar::setStr(Res::Null, Str::str_SK_OK, Res::Null);
    } else if (focused < FIRST_TAKE_ROW) {
        // Settled before playing is compared: the row just above the takes would give -1, which is
        // also the value of playing when nothing plays.
        SkBar::setStr(Res::Null, Str::str_SK_SELECT, Str::str_SK_BACK);
    } else if (focused - FIRST_TAKE_ROW == playing) {
        SkBar::setStr(Str::str_SK_DELETE, Str::str_SK_STOP, Str::str_SK_BACK);
    } else {
        SkBar::setStr(Str::str_SK_DELETE, Str::str_SK_PLAY, Str::str_SK_BACK);
    }
}

// Draws everything again from back to front on the back buffer; the caller flushes.
void MyRecordings::paintAll() {
    Main::paintBgAndFx();
    Header::set(false, false, false, false);
    Header::paint(true);
    String* title = Res::getStr(overLive ? Str::str_REC_INTO_MIC : Str::str_MI_MY_RECORDINGS);
    text(title, G::fntMedium, (G::scrB->w - width(title, G::fntMedium)) / 2, Header::margyName, WHITE);

    // The window and focus bar painters are shared through G, so size and position are set again
    // before each use.
    Bounds::setSize(G::psWndBg, PANEL_W, PANEL_H);
    Bounds::setPos(G::psWndBg, PANEL_X, PANEL_Y);
    G::psWndBg->paintOn(G::scr, 0, 0, G::scrB, nullptr);

    auto bar = [](std::int32_t y, std::int32_t h) {
        Bounds::setSize(G::psFocusBar, BAR_W, h);
        Bounds::setPos(G::psFocusBar, BAR_X, y);
        G::psFocusBar->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    };
    const std::int32_t actions[FIRST_TAKE_ROW] = {Str::str_REC_OPEN_FOLDER, Str::str_REC_COPY_PATH};
    for (std::int32_t r = 0; r < FIRST_TAKE_ROW; r++) {
        const std::int32_t y = ACTION_Y + r * ACTION_H;
        if (focused == r) bar(y, ACTION_H - 2);
        text(Res::getStr(actions[r]), G::fntMedium, TEXT_X, y + 5, focused == r ? FOCUSED : WHITE);
    }
    // TEXT_X - 6 is PANEL_X + 12 and the width comes to PANEL_W - 24, so the line ends 12 short of
    // the panel on both sides.
    fill(RULE, TEXT_X - 6, TAKES_Y - 5, PANEL_W - 2 * (TEXT_X - PANEL_X) + 12, 1);

    const std::int32_t n = static_cast<std::int32_t>(takes.size());
    if (n == 0) text(Res::getStr(Str::str_REC_NONE), G::fntSmall, TEXT_X, TAKES_Y + 8, GREY);
    for (std::int32_t v = 0; v < VISIBLE_TAKES && top + v < n; v++) {
        const std::int32_t i = top + v;
        const TakeList::Take& t = takes[static_cast<std::size_t>(i)];
        const std::int32_t y = TAKES_Y + v * TAKE_H;
        const bool f = focused == FIRST_TAKE_ROW + i;
        if (f) bar(y, TAKE_H - 2);
        text(&t.name, G::fntMedium, TEXT_X, y + 3, f ? FOCUSED : WHITE);
        if (i == playing) {
            String line(*Res::getStr(Str::str_LBL_PLAYING));
            text(&line, G::fntSmall, TEXT_X, y + 19, f ? FOCUSED : WARNING);
        } else if (t.damaged) {
            // The length is left out for a damaged take; only the date follows the notice.
            String line(*Res::getStr(Str::str_REC_DAMAGED));
            line.Append("   ");
            line.Append(dateOnly(t));
            text(&line, G::fntSmall, TEXT_X, y + 19, f ? FOCUSED : WARNING);
        } else {
            String line = details(t);
            text(&line, G::fntSmall, TEXT_X, y + 19, f ? FOCUSED : GREY);
        }
    }
    if (n > VISIBLE_TAKES) {
        // Where the rows shown lie in the whole list.
        const std::int32_t trackH = VISIBLE_TAKES * TAKE_H - 2;
        const std::int32_t x = BAR_X + BAR_W + 2;
        fill(RULE, x, TAKES_Y, 3, trackH);
        // The mark's place and height are shares of the track. With a track of 200, 10 takes, 4 in
        // view and top 3, it starts 60 down and is 80 high; at the last top, 6, it starts at 120
        // and ends exactly at 200.
        fill(GREY, x, TAKES_Y + trackH * top / n, 3, trackH * VISIBLE_TAKES / n);
    }
    SkBar::paint(true);
    // Drawn last so that it lies over the list. The soft-key bar is left out of the dimming, since
    // it holds the answers.
    if (mode != MODE_LIST) {
        const std::int32_t barH = Bounds::getHeight(G::psSkBg);
        G::scr->blend(0x80000000u, 0, 0, G::scrB->w, G::scrB->h - barH);
        Message::setText(msgTitle, G::fntMedium, msgText, G::fntSmall);
        Message::paint();
    }
}

// The caller deletes the result. The name is appended directly, so the folder URI has to end with
// "/", and take has to be a valid index into takes.
String* MyRecordings::newTakePath(std::int32_t take) const {
    auto* p = new String(*G::getPlmFolderUri());
    p->Append(takes[static_cast<std::size_t>(take)].name);
    return p;
}

void MyRecordings::freeMessage() {
    // The text is freed whenever there is one, so it has to be a string added for this message.
    // The title may be an id of the string table, which must not be freed; ownTitle tells the two
    // apart.
    if (ownTitle && msgTitle != Res::Null) Res::free(msgTitle);
    if (msgText != Res::Null) Res::free(msgText);
    msgTitle = Res::Null;
    msgText = Res::Null;
    ownTitle = false;
}

// Takes over textId, and title when own is true. The old message is freed first, so the ids passed
// must not be those already showing. Nothing is painted here; onEvent repaints afterwards.
void MyRecordings::showMessage(std::int32_t title, std::int32_t textId, bool own, std::int32_t m) {
    freeMessage();
    msgTitle = title;
    msgText = textId;
    ownTitle = own;
    mode = m;
    setSoftKeys();
}

void MyRecordings::stopPlaying() {
    if (playing < 0) return;
    if (overLive) {
        std::string said;
        // The words Live gives back are not shown.
        Live::remoteStop(said);
        playing = -1;
        setSoftKeys();
        return;
    }
    // An end-of-media event already waiting is removed as well, or it would later stop the take
    // started next.
    Tf::unschedule(G::EV_T_END_OF_MEDIA, nullptr);
    AudioDev::stopPlay();
    playing = -1;
    setSoftKeys();
}

// Stops what is playing, then plays the take through Live or AudioDev. On failure playing stays -1
// and a message takes over the screen.
void MyRecordings::play(std::int32_t take) {
    stopPlaying();
    const TakeList::Take& t = takes[static_cast<std::size_t>(take)];
    String* path = newTakePath(take);
    std::int32_t ms = 0;
    // Read again: the file may have changed since the list was read.
    const bool sound = !t.damaged && TakeList::probe(*path, ms);
    bool ok = false;
    if (sound && overLive) {
        // Into the microphone: the take at its own rate to the live voice.
        std::string native, said;
        std::int32_t rate = 0;
        std::vector<std::int16_t> samples;
        std::FILE* f = Osp::Io::FileRoots::toNativePath(*path, native) ? std::fopen(native.c_str(), "rb") : nullptr;
        if (f != nullptr) {
            // Both steps have to succeed; the file is closed either way.
            ok = WavFile::read(f, rate, samples, TakeList::MAX_SECONDS) &&
                 Live::remotePlay(samples.data(), static_cast<std::int32_t>(samples.size()), rate, said);
            std::fclose(f);
        }
    } else if (sound) {
        ok = AudioDev::startPlay(path, G::EV_T_END_OF_MEDIA);
    }
    delete path;
    if (!ok) {
        String title(t.name);
        // The title is copied into a new string resource because freeMessage will free it. The
        // text depends on how far things got: sound false means the take itself cannot be used,
        // sound true that playing it failed.
        showMessage(Res::addStr(new String(title)),
                    Res::addStr(new String(
                        *Res::getStr(sound ? Str::str_ERROR_AUDIO_NO_ACCESS_TXT : Str::str_REC_DAMAGED_TXT))),
                    true, MODE_MESSAGE);
        return;
    }
    playing = take;
    setSoftKeys();
}

void MyRecordings::openFolder() {
    const std::string native = nativeFolder();
    std::string why;
    // Success changes nothing on this screen, so only a failure, or a folder without a native
    // path, brings up a message.
    if (!native.empty() && Osp::App::DesktopHooks::openFolder(native, why)) return;
    showMessage(Str::str_REC_OPEN_FOLDER, newPathText(Str::str_REC_NOT_OPENED, native), false, MODE_MESSAGE);
}

void MyRecordings::copyPath() {
    const std::string native = nativeFolder();
    std::string why;
    const bool ok = !native.empty() && Osp::App::DesktopHooks::copyText(native, why);
    // Shown on success too, since copying leaves no other sign. The title is a table id, hence
    // false for own.
    showMessage(Str::str_REC_COPY_PATH, newPathText(ok ? Str::str_REC_PATH_COPIED : Str::str_REC_NOT_COPIED, native),
                false, MODE_MESSAGE);
}

void MyRecordings::deleteFocused() {
    const std::int32_t take = focused - FIRST_TAKE_ROW;
    if (take < 0 || take >= static_cast<std::int32_t>(takes.size())) return;
    // Playing is stopped before its file is removed.
    if (take == playing) stopPlaying();
    String* path = newTakePath(take);
    const bool ok = FileOps::deleteFile(path);
    delete path;
    if (!ok) {
        // Copied before showMessage frees the question, whose title is a separate string with the
        // same name.
        String title(takes[static_cast<std::size_t>(take)].name);
        showMessage(Res::addStr(new String(title)), Res::addStr(new String(*Res::getStr(Str::str_REC_NOT_DELETED_TXT))),
                    true, MODE_MESSAGE);
        return;
    }
    freeMessage();
    // Set before reload, which ends in setSoftKeys and would otherwise put the Yes and No keys
    // back.
    mode = MODE_LIST;
    // Takes after the deleted one move up by one: with take 3 playing and take 1 deleted, the
    // playing take becomes 2.
    if (playing > take) playing -= 1;
    reload();
}

void MyRecordings::onEvent(Event* ev) {
    // Runs for each event, whatever the mode; the id it returns is compared below with the labels
    // setSoftKeys chose.
    const std::int32_t l = SkBar::update(ev, true);
    if (mode == MODE_ASK_DELETE) {
        if (l == Str::str_SK_YES) {
            deleteFocused();
        } else if (l == Str::str_SK_NO) {
            freeMessage();
            mode = MODE_LIST;
            setSoftKeys();
        } else {
            // Neither Yes nor No: the question stays up and nothing is repainted.
            return;
        }
        paintAll();
        Tf::flush();
        return;
    }
    if (mode == MODE_MESSAGE) {
        if (l != Str::str_SK_OK) return;
        freeMessage();
        mode = MODE_LIST;
        setSoftKeys();
        paintAll();
        Tf::flush();
        return;
    }

    bool repaint = true;
    // Select, Play and Stop share one path; the focused row decides at the end what is done.
    bool activate = l == Str::str_SK_SELECT || l == Str::str_SK_PLAY || l == Str::str_SK_STOP;
    if (ev->type == Tf::EV_T_UPDATE) {
        // Over the live voice: a take that has ended, and what the voice let go of.
        Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, LIVE_POLL_MS);
        // The next poll is booked above first, because the return below leaves early while nothing
        // has changed.
        Live::tend();
        if (playing < 0 || Live::remoteStatus().playing) return;
        // The voice has already finished the take, so only the index is reset, without calling
        // stopPlaying.
        playing = -1;
        setSoftKeys();
    } else if (overLive && (ev->type == Tf::EV_T_SYS_PAUSE || ev->type == Tf::EV_T_SYS_DISPOSE)) {
        return; // the voice (and a take in it) goes on in the background, as on the Live screen
    } else if (ev->type == G::EV_T_END_OF_MEDIA || ev->type == Tf::EV_T_SYS_PAUSE || ev->type == Tf::EV_T_SYS_DISPOSE) {
        stopPlaying();
    } else if (l == Str::str_SK_BACK) {
        State::setState(overLive ? G::stateLive : G::stateOptions, true, true);
        return;
    } else if (l == Str::str_SK_DELETE) {
        // Delete is on the bar only while a take is focused, so the index is valid. Nothing is
        // removed yet: the file goes when Yes is chosen.
        String title(takes[static_cast<std::size_t>(focused - FIRST_TAKE_ROW)].name);
        showMessage(Res::addStr(new String(title)), Res::addStr(new String(*Res::getStr(Str::str_REC_DELETE_ASK))),
                    true, MODE_ASK_DELETE);
    } else if (ev->type == Tf::EV_T_KEY_PRESS && ev->subType == Tf::EV_ST_KEY_UP) {
        // Moving up from the first row wraps to the last, and moving down from the last wraps to
        // the first.
        focus(focused == 0 ? rowCount() - 1 : focused - 1);
    } else if (ev->type == Tf::EV_T_KEY_PRESS && ev->subType == Tf::EV_ST_KEY_DOWN) {
        focus(focused == rowCount() - 1 ? 0 : focused + 1);
    } else if (ev->type == Tf::EV_T_POINTER_RELEASE && l == Res::Null) {
        // Only a release that gave no soft key gets here, so a tap on the bar is not also taken as
        // a tap on a row.
        const std::int32_t row = rowAt(ev->packedX(), ev->packedY());
        if (row < 0) {
            repaint = false;
        } else if (row == focused) {
            // A tap on the row already focused acts on it; a tap on another row only moves the
            // focus.
            activate = true;
        } else {
            focus(row);
        }
    } else if (!activate) {
        // An event that means nothing here costs no repaint.
        repaint = false;
    }
    if (activate) {
        // The action rows are tested before playing, for the same -1 that setSoftKeys has to
        // avoid.
        if (focused == ROW_OPEN_FOLDER) {
            openFolder();
        } else if (focused == ROW_COPY_PATH) {
            copyPath();
        } else if (focused - FIRST_TAKE_ROW == playing) {
            stopPlaying();
        } else {
            play(focused - FIRST_TAKE_ROW);
        }
    }
    if (!repaint) return;
    // Also shows what activation brought up, since play, openFolder and copyPath only set the
    // state of a message.
    paintAll();
    Tf::flush();
}
