/*
 * Registers the program with a freedesktop-style desktop: .desktop entries for autostart, the
 * applications menu and the desktop, and a symbolic link in ~/.local/bin for quick launch.
 * ProgramLink gathers name, target, folder, description and icon into a TShellLink.
 * DesktopEntryText turns it into entry text with the Desktop Entry escaping, and the file is
 * written atomically. Each creation first asks EntriesUnavailableReason, which refuses entries
 * while the program runs from a CMake build tree.
 */
#include "framework/shell/uStartup.h"

#include <cctype>
#include <vector>

#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/files/uUserFolders.h"
#include "framework/messages/uLogger.h"
#include "platform/uOsFile.h"
#include "platform/uOsShell.h"

namespace {

// Characters that force an Exec argument into double quotes.
constexpr const char* kReservedInExec = " \t\n\"'\\><~|&;$*?#()`";
constexpr int kEntryMode = 0644;
// Entries placed on the desktop are written executable, as launchers; all other entries are plain
// readable files.
constexpr int kLauncherMode = 0755;

// A desktop folder set to the home folder itself means "no desktop".
std::string DesktopFolder() { return UserDirsFolder("DESKTOP", HomeFolder() + "Desktop/"); }

std::string ProductName() {
  const std::string Name = GetProjectInfo(piProductName);
  return Name.empty() ? GetProjectInfo(piInternalName) : Name;
}

std::string LowerCase(std::string Text) {
  // The cast keeps characters above 127 from reaching tolower as negative values.
  for (char& c : Text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return Text;
}

// Backslash, newline, tab and carriage return become the two-character escapes of the entry
// format, so a value stays on one line.
std::string EntryValue(const std::string& Text) {
  std::string Result;
  for (char c : Text) {
    switch (c) {
      case '\\':
        Result += "\\\\";
        break;
      case '\n':
        Result += "\\n";
        break;
      case '\t':
        Result += "\\t";
        break;
      case '\r':
        Result += "\\r";
        break;
      default:
        Result += c;
    }
  }
  // A leading blank would be taken for the space around "=".
  if (!Result.empty() && Result[0] == ' ') Result.replace(0, 1, "\\s");
  return Result;
}

std::string ExecArgument(const std::string& Argument, bool AlwaysQuoted) {
  std::string Result;
  for (char c : Argument) {
    // These four are backslash-escaped and % is doubled so it is not read as a field code.
    // Example: 50%off$ becomes 50%%off\$ and is quoted because of the $. DesktopEntryText applies
    // EntryValue afterwards, so each backslash here appears twice in the file.
    if (c == '"' || c == '`' || c == '$' || c == '\\') Result += '\\';
    Result += c;
    if (c == '%') Result += '%';
  }
  // An empty argument is quoted too, so it still counts as one argument.
  const bool Quoted = AlwaysQuoted || Argument.empty() || Argument.find_first_of(kReservedInExec) != std::string::npos;
  return Quoted ? "\"" + Result + "\"" : Result;
}

// The program's own entry; the file's and the theme's name for its icon.
TShellLink ProgramLink(const std::string& Arguments) {
  InitializeFiles();
  TShellLink Link;
  Link.Name = ProductName();
  Link.Target = ExeFileName;
  Link.Arguments = Arguments;
  Link.WorkingDirectory = WorkDir;
  Link.Description = GetProjectInfo(piFileDescription);
  const std::string IconFile = GraphDir + Link.Name + ".svg";
  // Without an SVG of the product's name in the graphics folder, the lower-cased name is left for
  // the icon theme to resolve.
  Link.Icon = os::FileExists(IconFile) ? IconFile : LowerCase(Link.Name);
  return Link;
}

// Every missing folder of Dir, silently; whether Dir exists then.
bool CreateFoldersQuietly(const std::string& Dir) {
  // Each prefix ending before a slash after the first character is tried, so /a/b/ creates /a,
  // then /a/b. Failures are ignored; only the final check counts.
  for (std::size_t Slash = Dir.find('/', 1); Slash != std::string::npos; Slash = Dir.find('/', Slash + 1))
    if (!os::DirectoryExists(Dir.substr(0, Slash))) static_cast<void>(os::CreateFolder(Dir.substr(0, Slash)));
  return os::DirectoryExists(Dir);
}

bool DeleteIf(const std::string& Name, bool Allowed) {
  if (!Allowed) return false;
  LogAdd("Delete \"" + Name + "\"", mlDebug);
  return bool(os::DeleteFile(Name));
}

// Entries are refused for a program that may have none, with a log line saying why.
bool EntriesAllowed(const std::string& Name) {
  const std::string Reason = EntriesUnavailableReason();
  if (!Reason.empty()) LogAdd("No entry \"" + Name + "\": " + Reason, mlInformation);
  return Reason.empty();
}

bool CreateQuickLaunchLink(const std::string& LinkName) {
  // A file of that name that is no link is the user's own, or the installed program itself.
  if (os::PathExists(LinkName) && !os::IsSymbolicLink(LinkName)) {
    LogAdd("No link \"" + LinkName + "\": a file that is no link has that name", mlInformation);
    return false;
  }
  if (!CreateDirEx(FolderOf(LinkName))) return false;
  InitializeFiles();
  LogAdd("Link \"" + LinkName + "\" to \"" + ExeFileName + "\"", mlDebug);
  return bool(os::CreateSymbolicLink(ExeFileName, LinkName));
}

}  // namespace

std::string EntriesUnavailableReason() {
  InitializeFiles();
  std::string Dir = FolderOf(ExeFileName);
  // Checks the program's folder and each parent ParentDir yields, so a program anywhere below a
  // folder holding CMakeCache.txt is caught.
  do {
    if (os::FileExists(Dir + "CMakeCache.txt"))
      return "This program runs from its build folder, which a rebuild may change or delete. Entries are made for an "
             "installed program (cmake --install).";
  } while (ParentDir(Dir));
  return {};
}

std::string DesktopEntryCommand(const std::string& Target, const std::string& Arguments) {
  // The target is always quoted; each argument, split by SplitCommandLine, is quoted only when it
  // needs it.
  std::string Command = ExecArgument(Target, true);
  for (const std::string& Argument : SplitCommandLine(Arguments, std::string::npos))
    Command += " " + ExecArgument(Argument, false);
  return Command;
}

std::string DesktopEntryText(const TShellLink& Link) {
  // Version is the version of the Desktop Entry format, not the program's. Optional keys with
  // empty values are left out.
  std::string Text = "[Desktop Entry]\nType=Application\nVersion=1.4\n";
  Text += "Name=" + EntryValue(Link.Name) + "\n";
  if (!Link.Description.empty()) Text += "Comment=" + EntryValue(Link.Description) + "\n";
  Text += "Exec=" + EntryValue(DesktopEntryCommand(Link.Target, Link.Arguments)) + "\n";
  if (!Link.WorkingDirectory.empty()) Text += "Path=" + EntryValue(Link.WorkingDirectory) + "\n";
  if (!Link.Icon.empty()) Text += "Icon=" + EntryValue(Link.Icon) + "\n";
  Text += "Terminal=false\n";
  if (!Link.Categories.empty()) Text += "Categories=" + EntryValue(Link.Categories) + "\n";
  return Text;
}

bool CreateShellLink(const std::string& LinkFileName, const TShellLink& Link) {
  const std::string Dir = FolderOf(LinkFileName);
  if (!CreateDirEx(Dir)) return false;
  LogAdd("Create shortcut \"" + LinkFileName + "\"", mlDebug);
  return bool(
      os::WriteFileAtomically(LinkFileName, DesktopEntryText(Link), Link.Launcher ? kLauncherMode : kEntryMode));
}

std::string StartupFileName() { return ConfigHome() + "autostart/" + ProductName() + ".desktop"; }

std::string ShortcutFileName(TShortcutPlace Place) {
  switch (Place) {
    case spStartMenu:
      return DataHome() + "applications/" + ProductName() + ".desktop";
    case spDesktop:
      return DesktopFolder() + ProductName() + ".desktop";
    // Any other place, such as the quick launch, is a link named by the lower-cased product name,
    // without extension.
    default:
      return HomeFolder() + ".local/bin/" + LowerCase(ProductName());
  }
}

// Only the file's existence is checked, not what it starts.
bool IsStartupRegistered() { return os::FileExists(StartupFileName()); }

bool RegisterStartup(const std::string& Argument) {
  const std::string Name = StartupFileName();
  if (!EntriesAllowed(Name) || !CreateFoldersQuietly(FolderOf(Name))) return false;
  const TShellLink Link = ProgramLink(Argument);
  LogAdd("Register start-up \"" + Name + "\"", mlDebug);
  return bool(os::WriteFileAtomically(Name, DesktopEntryText(Link), kEntryMode));
}

bool UnregisterStartup() {
  const std::string Name = StartupFileName();
  return DeleteIf(Name, os::FileExists(Name));
}

bool ManageShortcut(TShortcutPlace Place, TShortcutAction Action) {
  const std::string Name = ShortcutFileName(Place);
  const bool QuickLaunch = Place == spQuickLaunch;
  switch (Action) {
    case saTest:
      // A test counts any path of that name, link or not.
      return os::PathExists(Name);
    case saDelete:
      // For the quick launch only a symbolic link is deleted, so a real file of that name is kept.
      // Elsewhere the entry must exist to be deleted.
      return DeleteIf(Name, QuickLaunch ? os::IsSymbolicLink(Name) : os::FileExists(Name));
    default:
      break;
  }
  if (!EntriesAllowed(Name)) return false;
  if (QuickLaunch) return CreateQuickLaunchLink(Name);
  TShellLink Link = ProgramLink("");
  // Start-menu entries are filed under System; the desktop entry is made executable.
  if (Place == spStartMenu) Link.Categories = "System;";
  Link.Launcher = Place == spDesktop;
  return CreateShellLink(Name, Link);
}
