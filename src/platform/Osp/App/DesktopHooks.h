#pragma once
// What the desktop around the application does for it, installed by the host: show a folder in
// the file manager, and put a text on the clipboard. The application asks through here and stays
// free of the libraries that do it (SDL's clipboard, xdg-open or the desktop portal).
//
// Each call runs the host's hook on the calling thread (the application thread) and returns what
// it says; without a hook the answer is false with the reason "not available here". The hooks
// are plain functions of the host (or a test); setting an empty one removes it.

#include <functional>
#include <string>

namespace Osp::App {

class DesktopHooks {
public:
    // A hook: true when done; false with the reason in words (for the user) otherwise.
    using Hook = std::function<bool(const std::string& arg, std::string& why)>;

    static void setOpenFolder(Hook hook);
    static void setCopyText(Hook hook);

    // Shows the native folder in the desktop's file manager.
    static bool openFolder(const std::string& nativeFolder, std::string& why);
    // Puts the UTF-8 text on the desktop's clipboard.
    static bool copyText(const std::string& text, std::string& why);
};

} // namespace Osp::App
