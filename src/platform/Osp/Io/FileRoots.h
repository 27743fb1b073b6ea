#pragma once
// The two roots of the virtual file system: "/Res/..." lies in the resource folder and "/Home/..."
// in the user's data folder. Everything else is refused, and so is any path that would leave its
// root: ".." or "." components, empty components, NUL characters and symbolic links that resolve
// outside the root.
//
// Home root: set by the host (setHomeRoot), else $PARLOMAT_HOME, else $XDG_DATA_HOME/parlomat,
// else ~/.local/share/parlomat. It is created on first use.
// Resource root: set by the host (setResRoot), else $PARLOMAT_RES, else <exe dir>/Res, else
// <exe dir>/../share/parlomat/Res, else the first Res/ folder found walking up from the
// executable that holds bmf15.bmf or sits in the source tree (so tests built in the tree find it).

#include <string>

#include "Osp/Base/String.h"

namespace Osp::Io {

class FileRoots {
public:
    enum class Access { Read, Write };

    // Empty text restores the default search.
    static void setHomeRoot(const std::string& nativeDir);
    static void setResRoot(const std::string& nativeDir);
    // The native folders of the roots (found or created on first call); empty when none exists.
    static std::string getHomeRoot();
    static std::string getResRoot();
    // The native folder the home root is (or would be, when it cannot be made), as configured,
    // without creating or resolving anything; for telling the user which folder is meant.
    static std::string wantedHomeRoot();
    // The user's home folder: $HOME when it is an absolute path, else (unset, empty or
    // relative) the account's home folder from the password database; empty when neither is
    // known. Data and settings both start from it, never from the current folder.
    static std::string userHome();
    // Creates a native folder and the missing ones above it (private to the user); true when it
    // is a folder afterwards.
    static bool makeNativeFolders(const std::string& nativeDir);

    // The native path of a virtual path, for reading. False when the path is refused.
    static bool toNativePath(const Osp::Base::String& virtualPath, std::string& native);
    // The same with the access needed: the resource root is read only.
    static bool toNativePath(const Osp::Base::String& virtualPath, std::string& native, Access access);
    static bool toNativePath(const std::string& virtualPathUtf8, std::string& native, Access access);
};

} // namespace Osp::Io
