// The user's folders as the desktop names them: the XDG base folders and the
// folders that ~/.config/user-dirs.dirs names (desktop, pictures, ...).
#pragma once

#include <string>

// $XDG_CONFIG_HOME and $XDG_DATA_HOME when they name absolute folders, else
// ~/.config/ and ~/.local/share/; with a "/".
std::string ConfigHome();
std::string DataHome();
// The folder that user-dirs.dirs gives as XDG_<Name>_DIR (Name as "DESKTOP" or
// "PICTURES"), with a "/". Fallback when the file or the line is missing, the
// value is no absolute folder, or it is the home folder itself, which the
// desktop writes for a folder the user does not want.
std::string UserDirsFolder(const std::string& Name, const std::string& Fallback);
