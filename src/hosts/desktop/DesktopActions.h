#pragma once
// The desktop program's answers to Osp::App::DesktopHooks: a folder is shown in the file manager
// by xdg-open (started in the background and reaped by a thread of its own; the window does not
// wait for the file manager), a text goes to the clipboard through SDL. A failure is also said on
// standard error with its reason ("parlomat: cannot open FOLDER: xdg-open is not installed").
// install() after SDL's video is up, uninstall() before it goes.

class DesktopActions {
public:
    static void install();
    static void uninstall();
};
