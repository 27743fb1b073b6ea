#pragma once
// The desktop program's answers to Osp::App::DesktopHooks: a folder is shown in the file manager
// by the desktop portal (Osp::Dbus::PortalOpener, where the program is built with sd-bus), else,
// when there is no portal or it refuses, by xdg-open (started in the background and reaped by a
// thread of its own; the window does not wait for the file manager); a text goes to the clipboard
// through SDL. A failure is also said on standard error with its reason ("parlomat: cannot open
// FOLDER: no desktop portal took it, and xdg-open is not installed"), and so is a portal that
// refused before xdg-open is tried.
// install() after SDL's video is up, uninstall() before it goes.

class DesktopActions {
public:
    static void install();
    static void uninstall();
};
