#pragma once
// The centred message box: a window with one text, or with a heading and a text below it.
// Everything is static; the two text areas are made at class initialisation and belong to this
// class (SkBar::save/restore swap them for fresh ones around the silent-mode question).

#include <cstdint>
#include <string>

#include "Osp/Base/String.h"

class PaTextArea;

class Message {
public:
    // The width the texts are laid out in.
    static constexpr std::int32_t TEXT_W = 180;

    static void static_ctor();
    static void static_dtor();

    // One text in the font fntId, centred on the screen (moved up by 24).
    static void setText(std::int32_t textId, std::int32_t fntId);
    // A heading above a text, each in its own font.
    static void setText(std::int32_t titleId, std::int32_t titleFnt, std::int32_t textId, std::int32_t textFnt);
    // Paints the window and the text(s) onto the back buffer; flushes nothing.
    static void paint();
    // A new string (owned by the caller): a native path as its user knows it, the home folder
    // written "~", broken after a "/" wherever a row in the font would be wider than the text
    // (a single name wider than that is cut by the text area itself).
    static Osp::Base::String* pathText(const std::string& native, std::int32_t fntId);

    static PaTextArea* paTxt;  // owned
    static PaTextArea* paTxt2; // owned
};
