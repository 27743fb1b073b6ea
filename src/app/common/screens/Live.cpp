/*
 * Runs a live session from a screen: onEnter hands the voice object to the session and starts it,
 * a repeating update event polls the session and redraws the panel, and onExit or a failure stops
 * it. An event goes to the soft keys first, then to the screen's own cases, and what is left goes
 * to FxPicker, whose answer decides whether a tap may reach the lines of the panel. The selected
 * effect, its amount and the Natural switch are kept in G, so a change is stored there and then
 * handed to the voice. Commands from outside pass through running(), which refuses them unless the
 * voice was started here and this screen, or the list of takes over it, is current.
 */
#include "Live.h"

#include <cmath>
#include <cstdio>

#include "AskDiscard.h"
#include "Fx.h"
#include "FxPicker.h"
#include "G.h"
#include "Header.h"
#include "Main.h"
#include "Message.h"
#include "MyRecordings.h"
#include "PanelDraw.h"
#include "Scroller.h"
#include "SkBar.h"
#include "core/LiveSession.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fonts/BitMapFont.h"
#include "painters/PaColor.h"
#include "painters/PaImage.h"
#include "painters/PaStretcher.h"
#include "pixels/Bounds.h"
#include "pixels/PixProps.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "voice/FxTable.h"
#include "voice/LiveVoice.h"
#include "voice/Trunc.h"

using Osp::Base::String;

namespace {

constexpr std::int32_t MARGIN_X = 10;
// Live.h writes this row height and the margin above as plain 16 and 10 in PITCH_Y, NATURAL_Y and
// PLUS_X. They must change together, or the tap areas no longer lie on the drawn lines.
constexpr std::int32_t ROW_H = 16;
// A screen coordinate, not an offset in the panel: the meter runs from 80 to the right margin at
// 226, so it is 146 pixels wide.
constexpr std::int32_t METER_X = 80;
constexpr std::int32_t METER_H = 8;
constexpr std::uint32_t WHITE = 0xFFFFFFFF;
constexpr std::uint32_t WARNING = 0xFFFFD56A;
constexpr std::uint32_t GREY = 0xFFC8C8C8;
// The meter's scale: -60 dBFS to full scale.
constexpr float METER_FLOOR_DB = -60.0f;
// How much of the shown level stays from one update to the next when the input falls.
constexpr float METER_DECAY = 0.7f;

// Null where there is no session, so each use in this screen tests it first.
Osp::Core::LiveSession* session() { return Osp::Core::LiveSession::current(); }

// The string strId with its "%d" replaced by n (a new string, owned by the caller).
String* withNumber(std::int32_t strId, std::int32_t n) {
    // The edit is made on a new string, so the resource's own object stays as it is. A missing
    // resource gives an empty string, and a text without "%d" comes back unchanged.
    String* s = Res::getStr(strId);
    String* out = new String(s != nullptr ? *s : String());
    std::int32_t at = out->IndexOf(String("%d"));
    if (at >= 0) {
        out->Remove(at, 2);
        out->Insert(String::FromInt(n), at);
    }
    return out;
}

// The panel's drawing, as PanelDraw does it.
constexpr auto text = &PanelDraw::text;
constexpr auto width = &PanelDraw::width;
constexpr auto fill = &PanelDraw::fill;

// s on one row, or on two where one is too short: split after its colon or semicolon. The row
// after the last one used.
std::int32_t rows(String* s, std::int32_t x, std::int32_t y, std::uint32_t argb) {
    // A colon wins over a semicolon even when it comes later. The mark stays at the end of the
    // first row, and the blanks after it are dropped so that the second row starts at x. A text
    // that fits in 212 pixels (232 less both margins), or has no such mark after its first
    // character, stays on one row.
    std::int32_t cut = s->IndexOf(u':');
    if (cut < 0) cut = s->IndexOf(u';');
    if (width(s, G::fntSmall) > Live::PANEL_W - 2 * MARGIN_X && cut > 0) {
        String first = s->SubString(0, cut + 1);
        String rest = s->SubString(cut + 1);
        while (rest.GetLength() > 0 && rest[0] == u' ') rest.Remove(0, 1);
        text(&first, G::fntSmall, x, y, argb);
        y += ROW_H;
        text(&rest, G::fntSmall, x, y, argb);
    } else {
        text(s, G::fntSmall, x, y, argb);
    }
    return y + ROW_H;
}

// "used by N applications", in the singular where the language takes it (1; French also 0).
String* usedBy(std::int32_t n) {
    const bool one = n == 1 || (n == 0 && Res::getCurrLangIndex() == 3);
    return withNumber(one ? Str::str_LIVE_USED_BY_ONE : Str::str_LIVE_USED_BY, n);
}

bool selectedIsLive() { return LiveVoice::availableLive(G::getCurrFx()); }

} // namespace

String* Live::pitchLine(std::int32_t fx) {
    String* line = new String(*Res::getStr(Str::str_VOICE_PITCH));
    line->Append(": ");
    const std::int32_t n = G::getSemitones(fx);
    char num[32];
    if (n == 0) {
        // Zero semitones means the pitch factor from the effect table. %g drops trailing zeros and
        // the float's rounding noise, so 1.8f reads "x 1.8".
        std::snprintf(num, sizeof num, "x %g", static_cast<double>(FxTable::row(fx)->pitch));
        line->Append(num);
        return line;
    }
    String amount(*Res::getStr(n == 1 || n == -1 ? Str::str_VOICE_SEMITONE : Str::str_VOICE_SEMITONES));
    const std::int32_t at = amount.IndexOf(String("%d"));
    // withNumber is not used here because the sign must show on both sides of zero: 3 becomes "+3"
    // and -1 becomes "-1". The singular text serves for both 1 and -1.
    std::snprintf(num, sizeof num, "%+d", static_cast<int>(n));
    if (at >= 0) {
        amount.Remove(at, 2);
        amount.Insert(String(num), at);
    }
    line->Append(amount);
    return line;
}

namespace {

// The Live screen when it runs the live voice, else null (with the reason in why).
Live* running(std::string& why) {
    // The list of takes counts as running only with overTakes set, that is when it was opened from
    // here. A caller that paints must still check that this screen is the current one.
    auto* l = static_cast<Live*>(G::stateLive);
    const bool shown =
        l != nullptr && (State::currState == l || (l->overTakes && State::currState == G::stateMyRecordings));
    if (!shown || l->mode != Live::MODE_LIVE || !l->started) {
        why = "the live voice is not running (choose Live in Parlomat's options)";
        return nullptr;
    }
    return l;
}

} // namespace

// The level of 100 holds only until onEnter loads the kept one.
Live::Live()
    : overTakes(false), monitorLevel(100), mode(MODE_LIVE), started(false), hadRun(false), monitor(false), level(0.0f),
      voice(new LiveVoice()) {}

Live::~Live() {
    // The application ends while the voice runs: the session must not outlive it.
    if (started && session() != nullptr) session()->stop();
    // begin() gave the session this pointer, so the voice may go only after the stop above.
    delete voice;
}

Osp::Base::String** Live::getSubscriptions() { return G::eventTypesPlay; }

bool Live::onSwitch(std::int32_t x, std::int32_t y) {
    // The switch is the second row that paintPanel draws: 146 + 6 + 16 = 168, so taps with y from
    // 168 to 183 count.
    const std::int32_t top = PANEL_Y + 6 + ROW_H;
    return x >= PANEL_X && x < PANEL_X + PANEL_W && y >= top && y < top + ROW_H;
}

std::int32_t Live::onPitchButton(std::int32_t x, std::int32_t y) {
    // With the constants of Live.h the line spans y 200 to 215, the - button x 174 to 197 and the
    // + button x 202 to 225. A tap in the gap of 4 pixels between them gives 0.
    if (y < PITCH_Y || y >= PITCH_Y + ROW_H) return 0;
    if (x >= MINUS_X && x < MINUS_X + BUTTON_W) return -1;
    if (x >= PLUS_X && x < PLUS_X + BUTTON_W) return 1;
    return 0;
}

bool Live::onNatural(std::int32_t x, std::int32_t y) {
    return x >= PANEL_X && x < PANEL_X + PANEL_W && y >= NATURAL_Y && y < NATURAL_Y + ROW_H;
}

// Hands over the tuning of every effect that has one, not just the selected one's, because
// applyEffect later passes only the effect's number and relies on the tuning being there.
void Live::applyVoice() {
    for (std::int32_t fx = 0; fx < FxTable::COUNT; fx++)
        if (FxTable::hasAmount(fx) || FxTable::hasNatural(fx)) voice->setVoice(fx, G::liveVoice(fx));
}

void Live::stepPitch(std::int32_t dir) {
    const std::int32_t fx = G::getCurrFx();
    if (!FxTable::hasAmount(fx)) return;
    const std::int32_t was = G::getSemitones(fx);
    const std::int32_t n = FxTable::stepSemitones(fx, was, dir);
    if (n == was) return;
    // Stored before the voice is told, since G::liveVoice builds the tuning from what is kept; a
    // refusal below therefore has to put the old amount back.
    G::setSemitones(fx, n);
    voice->collect();
    // A voice that could not be made keeps the amount it had, and so do the screen and the
    // settings.
    if (!voice->setVoice(fx, G::liveVoice(fx))) G::setSemitones(fx, was);
}

void Live::switchNatural() {
    // The switch reacts only while the selected effect has a Natural voice, but its new state then
    // goes to all effects that have one.
    if (!FxTable::hasNatural(G::getCurrFx())) return;
    G::setNaturalVoice(!G::getNaturalVoice());
    voice->collect();
    applyVoice();
}

bool Live::pitchKey(std::int32_t dir) {
    std::string why;
    Live* l = running(why);
    // running() also accepts the list of takes; the second test keeps the panel from being painted
    // over that list.
    if (l == nullptr || State::currState != l) return false;
    l->stepPitch(dir);
    l->paintPanel();
    Tf::flush();
    return true;
}

bool Live::naturalKey() {
    std::string why;
    Live* l = running(why);
    if (l == nullptr || State::currState != l) return false;
    l->switchNatural();
    l->paintPanel();
    Tf::flush();
    return true;
}

void Live::applyEffect() {
    std::int32_t fx = G::getCurrFx();
    voice->collect();
    voice->setEffect(LiveVoice::availableLive(fx) ? fx : FxTable::NO_EFFECT);
}

void Live::setMonitor(bool on) {
    Osp::Core::LiveSession* s = session();
    if (s != nullptr) s->setMonitor(on);
    // Reads back what the session took instead of trusting the request, so a refused switch, or no
    // session, shows as off. Callers repaint the panel and the soft keys.
    monitor = s != nullptr && s->monitor();
    setKeys();
}

void Live::takeLevel() {
    float peak = voice->takeInputPeak();
    // Maps decibels to 0..1 of the scale: a peak of 0.1 is -20 dB, so (-20 + 60) / 60 gives 0.67,
    // and 0.001 gives 0. Zero is caught first because its logarithm is not finite.
    float shown = peak > 0.0f ? (20.0f * std::log10(peak) - METER_FLOOR_DB) / -METER_FLOOR_DB : 0.0f;
    shown = shown < 0.0f ? 0.0f : shown > 1.0f ? 1.0f : shown;
    // A rise shows at once, while a fall takes off 30 percent per update: after full scale,
    // silence gives 0.7, then 0.49.
    level = shown > level ? shown : level * METER_DECAY;
}

void Live::paintPanel() {
    // What lies under the panel first: the background and the foot of the effect picture.
    Bounds under(PANEL_X, PANEL_Y, PANEL_W, PANEL_H);
    Main::paintBg(&under, nullptr);
    PixProps dim(256, 0, 96);
    G::fxs[G::getCurrFx()]->pic->paintOn(G::scr, 0, 0, &under, selectedIsLive() ? nullptr : &dim);
    // psWndBg is shared with the notice in paintAll, which gives it another size and place, so
    // both are set again before each use.
    Bounds::setSize(G::psWndBg, PANEL_W, PANEL_H);
    Bounds::setPos(G::psWndBg, PANEL_X, PANEL_Y);
    G::psWndBg->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    Osp::Core::LiveSession* s = session();
    const bool running = s != nullptr && s->running();

    // The rows start at y 152 and go down by 16: level, switch at 168, headphones at 184, amount
    // at 200, Natural at 216. The hit tests count on exactly this order.
    std::int32_t y = PANEL_Y + 6;
    const std::int32_t x = PANEL_X + MARGIN_X;
    // The input level.
    text(Res::getStr(Str::str_LIVE_INPUT), G::fntSmall, x, y, WHITE);
    const std::int32_t meterW = PANEL_X + PANEL_W - MARGIN_X - METER_X;
    const std::int32_t meterY = y + (ROW_H - METER_H) / 2;
    const std::int32_t lit = truncToInt(level * static_cast<float>(meterW));
    // The bar turns red above 85 percent of the scale, which is -9 dBFS. Of 146 pixels 124 are
    // green, so a full level adds 22 red ones.
    const std::int32_t green = meterW * 85 / 100;
    if (voice->muted()) {
        // The microphone carries silence: said where the level would be.
        text(Res::getStr(Str::str_LIVE_MUTED), G::fntSmall, METER_X, y, WARNING);
    } else {
        fill(0xFF303030, METER_X, meterY, meterW, METER_H);
        fill(0xFF3CC85A, METER_X, meterY, lit < green ? lit : green, METER_H);
        if (lit > green) fill(0xFFE8503C, METER_X + green, meterY, lit - green, METER_H);
    }
    y += ROW_H;

    // Hear myself: On / Off, and the warning.
    String sw(*Res::getStr(Str::str_LIVE_HEAR_MYSELF));
    sw.Append(": ");
    sw.Append(*Res::getStr(monitor ? Str::str_LIVE_ON : Str::str_LIVE_OFF));
    sw.Append("   ");
    sw.Append(monitorLevel);
    sw.Append(" %");
    text(&sw, G::fntSmall, x, y, WHITE);
    y += ROW_H;
    text(Res::getStr(Str::str_LIVE_HEADPHONES), G::fntSmall, x, y, WARNING);
    y += ROW_H;

    // High pitch and Low pitch: the amount with its buttons, and the Natural switch.
    const std::int32_t fx = G::getCurrFx();
    if (FxTable::hasAmount(fx)) {
        String* line = pitchLine(fx);
        text(line, G::fntSmall, x, y, WHITE);
        delete line;
        const std::int32_t n = G::getSemitones(fx);
        const struct {
            std::int32_t x, dir;
            const char* glyph;
        } buttons[] = {{MINUS_X, -1, "-"}, {PLUS_X, 1, "+"}};
        for (const auto& b : buttons) {
            // A button is greyed when a step would change nothing, the same test by which
            // stepPitch ignores a tap at the end of the range.
            const bool can = FxTable::stepSemitones(fx, n, b.dir) != n;
            fill(can ? 0xFF5A5A5A : 0xFF383838, b.x, y + 1, BUTTON_W, ROW_H - 2);
            String g(b.glyph);
            text(&g, G::fntSmall, b.x + (BUTTON_W - width(&g, G::fntSmall)) / 2, y + 1, can ? WHITE : GREY);
        }
    }
    // The row is used up even when the effect has no amount, so that the Natural line stays at
    // NATURAL_Y, where onNatural looks for it.
    y += ROW_H;
    if (FxTable::hasNatural(fx)) {
        String nat(*Res::getStr(Str::str_VOICE_NATURAL));
        nat.Append(": ");
        nat.Append(*Res::getStr(G::getNaturalVoice() ? Str::str_LIVE_ON : Str::str_LIVE_OFF));
        text(&nat, G::fntSmall, x, y, WHITE);
    }
    y += ROW_H + 4;

    // What the session does: starting, waiting for the server, without an input; once it runs,
    // who uses the microphone (on two lines where one is too short) and the latency.
    const Osp::Core::LiveStatus st = s != nullptr ? s->status() : Osp::Core::LiveStatus();
    if (st.state == Osp::Core::LiveState::STARTING) {
        text(Res::getStr(Str::str_LIVE_STARTING), G::fntSmall, x, y, GREY);
        return;
    }
    if (st.state == Osp::Core::LiveState::RECONNECTING) {
        rows(Res::getStr(Str::str_LIVE_SERVER_GONE), x, y, WARNING);
        return;
    }
    // Unlike the two states above, this one does not return at once: the number of applications
    // still follows on the next row, and only the latency is left out.
    if (st.state == Osp::Core::LiveState::NO_INPUT) {
        text(Res::getStr(Str::str_LIVE_NO_MICROPHONE), G::fntSmall, x, y, WARNING);
        y += ROW_H;
    }
    String* used = usedBy(running ? s->linkedApplications() : 0);
    y = rows(used, x, y, GREY);
    delete used;
    if (st.state == Osp::Core::LiveState::NO_INPUT) return;
    double ms = voice->latencyMs();
    if (running) {
        Osp::Core::LiveCounters c = s->counters();
        // Adds the time the buffered frames take to play: 480 frames at 48000 per second are 10
        // ms. A rate of 0 means there is nothing to divide by yet.
        if (c.rate > 0) ms += 1000.0 * c.bufferedFrames / c.rate;
    }
    // Adding 0.5 before cutting rounds to the nearest millisecond: 23.6 becomes 24.
    String* lat = withNumber(Str::str_LIVE_LATENCY, truncToInt(ms + 0.5));
    text(lat, G::fntSmall, x, y, GREY);
    delete lat;
}

void Live::showFailure(const std::string& reason, bool hadRun) {
    // The update is taken off first, so that no later one paints the panel over the message.
    Tf::unschedule(Tf::EV_T_UPDATE, nullptr);
    FxPicker::end();
    if (started && session() != nullptr) session()->stop();
    started = false;
    // From here on onEvent listens to Ok alone.
    mode = MODE_NO_LIVE;
    Main::paintBgAndFx();
    // rfind from position 0 matches only at the start of the reason, so this text must agree with
    // the session's wording. An empty reason is what onEnter passes when there is no session.
    if (reason.empty() || reason.rfind("no PipeWire server", 0) == 0) {
        Message::setText(Str::str_LIVE_NEEDS_PIPEWIRE, G::fntMedium);
    } else {
        // Message takes string ids, so the session's sentence is put into the string table under
        // an id of its own.
        Res::replaceStr(Str::str_LIVE_REASON, new String(reason.c_str()));
        Message::setText(hadRun ? Str::str_LIVE_STOPPED : Str::str_LIVE_FAILED, G::fntMedium, Str::str_LIVE_REASON,
                         G::fntSmall);
    }
    Message::paint();
    SkBar::setStr(Res::Null, Str::str_SK_OK, Res::Null);
    SkBar::paint(false);
    Tf::flush();
}

void Live::setKeys() {
    // The middle label names the present state, not what the key does. onEvent therefore treats
    // both ids as the same toggle.
    SkBar::setStr(Str::str_SK_RECORDINGS, monitor ? Str::str_LIVE_SK_HEAR_ON : Str::str_LIVE_SK_HEAR_OFF,
                  Str::str_SK_BACK);
}

// Leaves the panel out: callers run paintPanel right after this and then flush.
void Live::paintAll() {
    Main::paintBg();
    Header::set(true, true, false, false);
    Header::paint(false);
    PaImage* pic = G::fxs[G::getCurrFx()]->pic;
    if (selectedIsLive()) {
        pic->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    } else {
        // Grey and faded, with the reason over it.
        PixProps dim(256, 0, 96);
        pic->paintOn(G::scr, 0, 0, G::scrB, &dim);
        String* why = Res::getStr(Str::str_LIVE_NOT_AVAILABLE);
        const std::int32_t w = width(why, G::fntMedium);
        // The box is 32 pixels wider than the text, which starts 16 pixels in and so sits in the
        // middle.
        Bounds::setSize(G::psWndBg, w + 32, 36);
        Bounds::setPos(G::psWndBg, Bounds::CENTER, G::scrB, Bounds::CENTER, 0, -50);
        G::psWndBg->paintOn(G::scr, 0, 0, G::scrB, nullptr);
        text(why, G::fntMedium, G::psWndBg->getX() + 16, G::psWndBg->getY() + 9, WHITE);
    }
    SkBar::paint(false);
}

void Live::onEnter() {
    if (overTakes) {
        // Back from the takes: the voice ran on; the screen as it was.
        overTakes = false;
        // If the voice no longer runs, the code falls through to a fresh start instead.
        if (mode == MODE_LIVE && started) {
            showRunning();
            return;
        }
    }
    mode = MODE_LIVE;
    monitor = false;
    monitorLevel = G::loadMonitorLevel();
    if (session() != nullptr) session()->setMonitorLevel(static_cast<float>(monitorLevel) / 100.0f);
    voice->setMuted(false);
    voice->stopTake();
    applyVoice();
    level = 0.0f;
    // Opened on an effect the live voice cannot carry (Backwards, Fast talker chosen on the play
    // screen), the microphone would send the plain voice under its picture: the screen opens on
    // the next effect that can run live instead, so that it always shows what callers hear.
    for (std::int32_t i = 1; i < FxTable::COUNT && !selectedIsLive(); i++) {
        // Wraps from the last effect to the first. The loop makes at most COUNT - 1 steps, so it
        // looks at each other effect once and ends even if none can run live. The choice is stored
        // in G, so it outlasts this screen.
        G::setCurrFx((G::getCurrFx() + 1) % FxTable::COUNT);
    }
    // Has to follow the loop, since it hands over whatever effect is selected at this moment.
    applyEffect();
    // Key events still scheduled at entry are dropped, so that they do not act on this screen.
    Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
    Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
    Osp::Core::LiveSession* s = session();
    started = false;
    if (s == nullptr) {
        showFailure("", false);
        return;
    }
    // The session starts in the background: the screen shows "Starting..." meanwhile, and the
    // updates pick up what became of it.
    s->setMonitor(false);
    Osp::Core::LiveSettings settings;
    std::string error;
    hadRun = false;
    // Only a failure known at once comes back here; one that happens in the background shows up as
    // the FAILED state, which the updates look for.
    if (!s->begin(voice, settings, error)) {
        showFailure(error, false);
        return;
    }
    // Set only after begin() succeeded, so that this screen never stops a session it did not
    // start.
    started = true;
    showRunning();
}

void Live::showRunning() {
    // The labels come first because paintAll draws the soft keys with them.
    setKeys();
    FxPicker::begin(true, PANEL_Y);
    paintAll();
    paintPanel();
    Tf::flush();
    // Schedules a single update; each one schedules the next in onEvent, about ten a second.
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, UPDATE_MS);
}

void Live::onExit() {
    // Holds for the list of takes as well: no updates run while it is shown, and tend() does the
    // freeing meanwhile.
    Tf::unschedule(Tf::EV_T_UPDATE, nullptr);
    FxPicker::end();
    if (overTakes) return; // the voice goes on under the list of takes
    if (started && session() != nullptr) session()->stop();
    started = false;
    voice->collect();
}

void Live::onEvent(Event* ev) {
    // Runs for every event, before any test of the mode, and gives the string id of the soft key
    // that was used.
    std::int32_t l = SkBar::update(ev, true);
    if (mode == MODE_NO_LIVE) {
        if (l == Str::str_SK_OK) State::setState(G::stateOptions, true, true);
        return;
    }
    if (ev->type == Tf::EV_T_UPDATE) {
        voice->collect();
        Osp::Core::LiveSession* s = session();
        // Checked before the next update is scheduled: returning here ends the chain.
        if (s != nullptr && s->status().state == Osp::Core::LiveState::FAILED) {
            showFailure(s->status().message, hadRun);
            return;
        }
        // Remembered so that a later failure reads as "stopped" instead of "did not start".
        if (s != nullptr && s->status().microphoneUp()) hadRun = true;
        takeLevel();
        paintPanel();
        Tf::flush();
        Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, UPDATE_MS);
    } else if (l == Str::str_SK_BACK) {
        State::setState(G::stateOptions, true, true);
    } else if (l == Str::str_SK_RECORDINGS) {
        // Must be set before the screen changes, because onExit looks at it to decide whether the
        // session goes on.
        overTakes = true;
        MyRecordings::showOverLive();
    } else if (ev->type == Tf::EV_T_KEY_PRESS &&
               (ev->subType == Tf::EV_ST_KEY_UP || ev->subType == Tf::EV_ST_KEY_DOWN)) {
        Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
        const std::int32_t d = ev->subType == Tf::EV_ST_KEY_UP ? MONITOR_STEP : -MONITOR_STEP;
        // Kept within 0..100: Up at 100 gives 110, cut back to 100, and as nothing changed neither
        // the session nor the settings are touched.
        const std::int32_t next = monitorLevel + d < 0 ? 0 : monitorLevel + d > 100 ? 100 : monitorLevel + d;
        if (next != monitorLevel) {
            monitorLevel = next;
            if (session() != nullptr) session()->setMonitorLevel(static_cast<float>(monitorLevel) / 100.0f);
            G::saveMonitorLevel(monitorLevel);
        }
        paintPanel();
        Tf::flush();
    } else if (l == Str::str_LIVE_SK_HEAR_OFF || l == Str::str_LIVE_SK_HEAR_ON) {
        setMonitor(!monitor);
        paintPanel();
        SkBar::paint(true);
        Tf::flush();
    } else if (ev->type == Tf::EV_T_SYS_DISPOSE) {
        if (started && session() != nullptr) session()->stop();
        // Makes running() refuse commands from now on and spares the destructor a second stop.
        started = false;
    } else {
        // Taps on the panel lines below count only on release and only when the picker ignored the
        // event, so letting go at the end of a drag does not flip a switch.
        FxPicker::Result r = FxPicker::onEvent(ev);
        if (r == FxPicker::STEPPED) {
            applyEffect();
            paintAll();
            paintPanel();
            Tf::flush();
        } else if (r == FxPicker::TAKEN && ev->type == Tf::EV_T_POINTER_RELEASE) {
            // Slid back: the picture as this screen shows it (dimmed with the reason when not live).
            paintAll();
            paintPanel();
            Tf::flush();
        } else if (r == FxPicker::IGNORED && ev->type == Tf::EV_T_KEY_PRESS) {
            Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
            Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
        } else if (r == FxPicker::IGNORED && ev->type == Tf::EV_T_POINTER_RELEASE &&
                   onSwitch(ev->packedX(), ev->packedY())) {
            setMonitor(!monitor);
            paintPanel();
            SkBar::paint(true);
            Tf::flush();
        } else if (r == FxPicker::IGNORED && ev->type == Tf::EV_T_POINTER_RELEASE &&
                   (onPitchButton(ev->packedX(), ev->packedY()) != 0 || onNatural(ev->packedX(), ev->packedY()))) {
            // The two lines do not overlap (y 216 to 231 and 200 to 215), so a tap that is not on
            // the Natural line must be on a button here.
            if (onNatural(ev->packedX(), ev->packedY()))
                switchNatural();
            else
                stepPitch(onPitchButton(ev->packedX(), ev->packedY()));
            paintPanel();
            Tf::flush();
        }
    }
}

bool Live::onQuitRequest() { return AskDiscard::askBeforeQuit(this); }

bool Live::remoteEffect(std::int32_t fx, std::string& said) {
    Live* l = running(said);
    if (l == nullptr) return false;
    // Tested before anything is stored, so a refused effect leaves the selection as it was.
    if (!LiveVoice::availableLive(fx)) {
        said = std::string(FxTable::englishName(fx)) + " is not available live";
        return false;
    }
    G::setCurrFx(fx);
    FxPicker::begin(true, PANEL_Y); // a drag under way gives way to the command
    l->applyEffect();
    // Under the list of takes the effect changes without any painting; showRunning draws it on the
    // way back.
    if (State::currState == l) {
        l->paintAll();
        l->paintPanel();
        Tf::flush();
    }
    said = FxTable::englishName(fx);
    return true;
}

bool Live::remoteStep(std::int32_t dir, std::string& said) {
    if (running(said) == nullptr) return false;
    std::int32_t fx = G::getCurrFx();
    // Adding COUNT - 1 before the remainder steps back without going negative: with 10 effects, 0
    // becomes 9. The loop relies on at least one effect being able to run live, and with just one
    // it comes round to that same effect.
    do fx = (fx + (dir > 0 ? 1 : FxTable::COUNT - 1)) % FxTable::COUNT;
    while (!LiveVoice::availableLive(fx));
    return remoteEffect(fx, said);
}

bool Live::remoteMute(std::int32_t how, std::string& said) {
    Live* l = running(said);
    if (l == nullptr) return false;
    // A value other than 1 or 2 unmutes. The answer below is read back from the voice.
    l->voice->setMuted(how == 2 ? !l->voice->muted() : how == 1);
    if (State::currState == l) {
        l->paintPanel();
        Tf::flush();
    }
    said = l->voice->muted() ? "muted" : "not muted";
    return true;
}

bool Live::remotePlay(const std::int16_t* samples, std::int32_t count, std::int32_t rate, std::string& said) {
    Live* l = running(said);
    if (l == nullptr) return false;
    // Frees what the voice has let go of before it is asked to take on a new recording.
    l->voice->collect();
    if (!l->voice->playTake(samples, count, rate)) {
        said = "the take cannot be played into the microphone now";
        return false;
    }
    said = "playing into the microphone";
    return true;
}

bool Live::remoteStop(std::string& said) {
    Live* l = running(said);
    if (l == nullptr) return false;
    // Also succeeds when no take is playing, so the caller need not ask first.
    l->voice->stopTake();
    said = "stopped";
    return true;
}

Live::RemoteStatus Live::remoteStatus() {
    RemoteStatus st;
    std::string why;
    Live* l = running(why);
    // Effect, amount and Natural voice are filled in even when the voice does not run; live, muted
    // and playing then stay false.
    st.fx = G::getCurrFx();
    st.semitones = G::getSemitones(st.fx);
    st.natural = G::getNaturalVoice();
    if (l == nullptr) return st;
    st.live = true;
    st.muted = l->voice->muted();
    st.playing = l->voice->takePlaying();
    return st;
}

void Live::tend() {
    auto* l = static_cast<Live*>(G::stateLive);
    // Needs no test for a running voice, only that the screen has been made.
    if (l != nullptr) l->voice->collect();
}
