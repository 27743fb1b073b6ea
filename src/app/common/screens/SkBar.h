#pragma once
// The bar of three soft keys at the bottom of the screen (left, middle, right). A key shows a
// text label (a string id) or nothing (Res::Null); the label itself is the command that update()
// hands back when the key is pressed or its third of the bar is tapped. The key that fired is
// drawn grey until its key is released or the labels are set anew. The play, record and stop
// buttons drawn on the recorder are keys too: a tap on one is the key that shows that command
// (Play, Record, Stop), when one does. Everything is static.
//
// save() and restore() put the labels and the message box's painters aside around the
// silent-mode question, so that the screen underneath is unchanged when it goes away.

#include <cstdint>

#include "Osp/Base/String.h"

class Event;
class PaStretcher;
class PaTextArea;

class SkBar {
public:
    static void static_ctor() {}
    static void static_dtor();

    // Places the bar (the stretcher G::psSkBg) at the bottom of the screen, 32 high, and sets
    // the statics: no labels, nothing pressed.
    static void init();
    // The three labels (Res::Null for none); clears the highlight; draws nothing.
    static void setStr(std::int32_t lsk, std::int32_t msk, std::int32_t rsk);
    // Draws the bar (over the background image first when withBg); flushes nothing.
    static void paint(bool withBg);
    // The label of the key that ev activates, or Res::Null. With repaint, the bar is repainted
    // (with background) and flushed after every event.
    static std::int32_t update(Event* ev, bool repaint);
    // Whether (x, y) lies in the third of the bar that belongs to key 0 (left), 1 (middle) or
    // 2 (right): a third of the bar's width (integer division), its whole height.
    static bool inThird(std::int32_t key, std::int32_t x, std::int32_t y);
    // The command of the recorder's button at (x, y) (str_SK_PLAY, str_SK_RECORD, str_SK_STOP),
    // or Res::Null: a 20 x 20 square round each button of the recorder picture.
    static std::int32_t recorderButton(std::int32_t x, std::int32_t y);

    static void save();
    static void restore();

    static std::int32_t strLsk;
    static std::int32_t strMsk;
    static std::int32_t strRsk;
    static Osp::Base::String* pressed; // the pressed key's sub-type, or null
    static std::int32_t fntSides;
    static std::int32_t fntCenter;
    static std::int32_t margx;
    static std::int32_t margy;
    static std::int32_t yOfsSides;
    static std::int32_t yOfsCenter;
    static std::uint32_t argb;
    static std::uint32_t argbPressed;
    static std::int32_t x1;
    static std::int32_t y1;
    static std::int32_t x2;
    static std::int32_t y2;

    // What save() put aside (null when nothing is).
    static std::int32_t s_strLsk;
    static std::int32_t s_strMsk;
    static std::int32_t s_strRsk;
    static PaTextArea* s_paTxt;
    static PaTextArea* s_paTxt2;
    static PaStretcher* s_psWndBg;
};
