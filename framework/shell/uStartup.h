// Starting the program when the user logs in (an XDG autostart entry) and its
// shortcuts: a desktop entry in the applications menu and on the desktop, and
// a link in ~/.local/bin for starting it from a terminal.
#pragma once

#include <cstdint>
#include <string>

enum TShortcutPlace : std::uint8_t { spStartMenu, spDesktop, spQuickLaunch };
enum TShortcutAction : std::uint8_t { saTest, saCreate, saDelete };

// What a desktop entry starts and how the menus show it.
struct TShellLink {
  std::string Name;
  std::string Target;
  // A command-line tail; blanks separate arguments, double quotes group them.
  std::string Arguments;
  std::string WorkingDirectory;
  std::string Description;
  // An icon theme's name or an image file's absolute path.
  std::string Icon;
  // The menu's sections (";"-terminated) for an entry in the applications menu.
  std::string Categories;
  // Made executable, as file managers want of an entry on the desktop before they start it.
  bool Launcher = false;
};

// Why no entry may start this program, or "" when entries may. A program inside
// a build folder (it or a folder above it holds CMakeCache.txt) goes with that
// folder when it is rebuilt or deleted, so entries are made only for an
// installed program.
std::string EntriesUnavailableReason();

// Whether the autostart entry exists.
bool IsStartupRegistered();
// Writes the autostart entry that starts this program with Argument; false,
// without a message, when it cannot be written or EntriesUnavailableReason
// gives a reason.
bool RegisterStartup(const std::string& Argument = "-Minimized");
// Whether an autostart entry was there and is gone; without a message.
bool UnregisterStartup();

// saTest: whether the shortcut exists; saCreate: whether it was made (a folder
// that cannot be created is reported, a failed write or a program that may
// have no entries is not); saDelete:
// whether one was there and is gone. A Quick Launch name that is not a link is
// the user's own file (or the program itself, installed there) and is never
// deleted or replaced.
bool ManageShortcut(TShortcutPlace Place, TShortcutAction Action);
// The file of each place, for this user now: its XDG folders as the
// environment sets them (XDG_CONFIG_HOME, XDG_DATA_HOME, user-dirs.dirs).
std::string ShortcutFileName(TShortcutPlace Place);
std::string StartupFileName();

// Writes Link as the desktop entry LinkFileName, creating its folder; a folder
// that cannot be created is reported.
bool CreateShellLink(const std::string& LinkFileName, const TShellLink& Link);
// The text of a desktop entry for Link, every value escaped as entries need.
std::string DesktopEntryText(const TShellLink& Link);
// The Exec value's command line: Target always, and each argument when it holds
// a character the launcher would read otherwise, in double quotes with ", `, $
// and \ escaped; "%" doubled.
std::string DesktopEntryCommand(const std::string& Target, const std::string& Arguments);
