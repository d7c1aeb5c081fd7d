// Asks the maker's web site for the newest version of the program and offers
// its download, which only the user's browser fetches.
#pragma once

#include <functional>
#include <string>

#include "platform/uOsHttp.h"

// Opens a web address in the user's browser. The user interface installs one
// (on its own thread, so a slow browser start never blocks); without one
// nothing is opened.
using TShellOpenHook = std::function<void(const std::string& Url)>;
// Installs Hook and returns the previous one.
TShellOpenHook SetShellOpenHook(TShellOpenHook Hook);

// Time and size bounds of every download; returns the previous ones.
os::THttpLimits SetDownloadLimits(const os::THttpLimits& Limits);

// Where the update check asks, ending with "/": the build's update address
// (the version record's "UpdateAddress", set by the build option
// TORVANE_UPDATE_URL). Empty when the build names none; the program then never
// asks the network on its own.
std::string UpdateAddress();
// Replaces the build's address for the rest of the run (tests).
void SetUpdateAddress(const std::string& Address);

// The whole check against UpdateAddress and the product version: a Yes/No
// question whether to open the download when the web has a newer version, and,
// when Manual, a warning when it has an older one, the information that this
// is the latest version, or the failure. A check the user did not start
// (Manual false) only logs those. May run on any thread; its messages go
// through the message presenter.
void CheckForUpdate(bool Manual);
// The same against a given web address (ending with "/") and version.
void CheckForUpdateAt(const std::string& WebAddress, const std::string& OurVersion, bool Manual);

// The newest version's text from WebAddress + "version.txt", without its line
// end; "?" after a failure, which it has reported.
std::string GetWebVersion(const std::string& WebAddress);

// Fetches URL into FileName, which is replaced only when the whole answer has
// arrived; false with the reason in ErrorText.
bool DownloadFile(const std::string& URL, const std::string& FileName, std::string& ErrorText);

// 1 when version text A is newer than B, -1 when older, 0 when equal. A text
// is "major.minor.release.build", the build perhaps followed by "+"; "N/A" and
// unreadable parts count 0, and the parts after an unreadable one as well.
int CompareVersion(const std::string& A, const std::string& B);
