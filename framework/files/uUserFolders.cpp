/*
 * Finds the user's folders. The XDG base folders come from the environment, with fixed fallbacks
 * under the home folder. Named folders are read from user-dirs.dirs in ConfigHome, matching the
 * first line that begins with the requested key; anything unreadable or unusable falls back to the
 * caller's default.
 */
#include "framework/files/uUserFolders.h"

#include <vector>

#include "framework/files/uFiles.h"
#include "platform/uOsShell.h"

namespace {

constexpr std::size_t kMaxUserDirsSize = 64 * 1024;

}  // namespace

std::string ConfigHome() { return FolderFromEnvironment("XDG_CONFIG_HOME", HomeFolder() + ".config/"); }

std::string DataHome() { return FolderFromEnvironment("XDG_DATA_HOME", HomeFolder() + ".local/share/"); }

// A line reads XDG_<Name>_DIR="$HOME/..." or XDG_<Name>_DIR="/...".
std::string UserDirsFolder(const std::string& Name, const std::string& Fallback) {
  const os::TOsResult<std::string> Dirs = os::ReadSmallFile(ConfigHome() + "user-dirs.dirs", kMaxUserDirsSize);
  if (!Dirs) return Fallback;
  const std::string Key = "XDG_" + Name + "_DIR=\"";
  for (const std::string& Line : TextLines(Dirs.Value())) {
    if (Line.compare(0, Key.size(), Key) != 0) continue;
    const std::size_t End = Line.find('"', Key.size());
    // Without a closing quote the value runs to the end of the line.
    std::string Dir = Line.substr(Key.size(), End == std::string::npos ? std::string::npos : End - Key.size());
    // "$HOME/Pictures" becomes the home folder followed by "Pictures", so only the home-relative
    // and absolute forms survive the check below.
    if (Dir.compare(0, 6, "$HOME/") == 0) Dir = HomeFolder() + Dir.substr(6);
    CorrectDir(Dir);
    // Compared after CorrectDir, so a bare "$HOME/" equals HomeFolder() and is refused like the
    // desktop's "unwanted folder" entry.
    if (Dir.empty() || Dir[0] != '/' || Dir == HomeFolder()) return Fallback;
    return Dir;
  }
  return Fallback;
}
