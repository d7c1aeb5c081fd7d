/*
 * Finds out whether the web holds a newer version of the program. The address comes from the
 * executable's own version record unless a caller replaced it. The file version.txt under that
 * address is downloaded to the temporary folder, checked to be one short printable line and
 * compared part by part with the running version. Depending on the result and on whether the user
 * started the check, the user is asked, warned or told, or the log gets a line; a Yes opens the
 * download through the installed shell hook. One mutex guards the hook, the download limits and
 * the cached address, and each is copied out under it before use.
 */
#include "framework/shell/uWebUpdate.h"

#include <array>
#include <climits>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/messages/uLogger.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uInputFormat.h"
#include "platform/uOsElf.h"
#include "platform/uOsProcess.h"

namespace {

// Guards ShellOpenHook, DownloadLimits and CheckAddress together, since the check may run on any
// thread while the user interface installs hooks and limits.
std::mutex HooksLock;
TShellOpenHook ShellOpenHook;
os::THttpLimits DownloadLimits;
// Unset until UpdateAddress first reads the build's record or SetUpdateAddress sets it; once set,
// it is never read from the executable again.
std::optional<std::string> CheckAddress;

// A web address names a folder; its files are appended.
std::string AsFolderAddress(std::string Address) {
  // An empty address stays empty, so the lack of an address survives; "host/dir" becomes
  // "host/dir/".
  if (!Address.empty() && Address.back() != '/') Address += '/';
  return Address;
}

std::string RecordedUpdateAddress() {
  // The address is read from a section of the running executable itself; failing to find the
  // executable or the section leaves it empty, and an empty address makes every check stop before
  // any download.
  const os::TOsResult<std::string> Program = os::ExecutablePath();
  if (!Program) return {};
  const os::TOsResult<std::string> Record = os::ReadElfSection(Program.Value(), VersionSectionName);
  std::string Address;
  if (Record) VersionQueryValue(Record.Value(), "\\StringFileInfo\\040904E4\\UpdateAddress", Address);
  return AsFolderAddress(Address);
}

// A version text is one short line of printable characters; anything else
// (an error page served with status 200, a binary file) is no answer.
constexpr std::size_t kMaxVersionLength = 64;

bool IsVersionText(const std::string& Text) {
  if (Text.empty() || Text.size() > kMaxVersionLength) return false;
  for (const char Character : Text) {
    const auto Code = static_cast<unsigned char>(Character);
    // Control characters and DEL make the text unfit; bytes from 0x80 up pass, so UTF-8 letters
    // are accepted.
    if (Code < 0x20 || Code == 0x7F) return false;
  }
  return true;
}

// Servers and editors end a text file with a line end, which is no part of the version.
std::string WithoutLineEnd(std::string Text) {
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r' || Text.back() == ' ' || Text.back() == '\t'))
    Text.pop_back();
  return Text;
}

using TVersion = std::array<std::uint32_t, 4>;

TVersion ParseVersion(const std::string& Text) {
  TVersion Parts{};
  if (Text == "N/A") return Parts;
  std::size_t Start = 0;
  for (std::size_t i = 0; i < Parts.size() && Start <= Text.size(); ++i) {
    const std::size_t Dot = Text.find('.', Start);
    std::string Part = Text.substr(Start, Dot == std::string::npos ? std::string::npos : Dot - Start);
    if (i + 1 == Parts.size() && !Part.empty() && Part.back() == '+') Part.pop_back();
    try {
      Parts[i] = ParseInteger(Part, false, 0, 0, INT32_MAX, 1, nullptr);
    } catch (const std::exception&) {
      // A part for which ParseInteger throws ends the loop, so it and every later part stay 0; if
      // it throws for "x", "2.x.5" gives {2, 0, 0, 0}.
      break;
    }
    // Fewer than four parts leave the rest 0: "1.2" gives {1, 2, 0, 0}.
    if (Dot == std::string::npos) break;
    Start = Dot + 1;
  }
  return Parts;
}

void OpenInBrowser(const std::string& Url) {
  TShellOpenHook Hook;
  {
    const std::lock_guard<std::mutex> Guard(HooksLock);
    // The hook is copied under the lock and called outside it, so a slow hook does not hold the
    // lock, and a hook that calls SetShellOpenHook does not deadlock on the non-recursive mutex.
    Hook = ShellOpenHook;
  }
  LogAdd("Shell open \"" + Url + "\"", mlDebug);
  if (Hook) Hook(Url);
}

// The version text, or "?" with the reason in ErrorText.
std::string FetchWebVersion(const std::string& WebAddress, std::string& ErrorText) {
  InitializeFiles();
  const std::string URL = WebAddress + "version.txt";
  const std::string TempFile = AppTempDir + "version.txt";
  std::string Text;
  // ErrorText must arrive empty, because it alone decides the result; each branch sets it only on
  // failure, and DownloadFile sets it to its reason or to empty.
  if (WebAddress.empty()) {
    ErrorText = "No web address";
  } else if (DownloadFile(URL, TempFile, ErrorText)) {
    if (!ReadStringFromFile(TempFile, Text))
      ErrorText = "The version file cannot be read";
    else if (Text = WithoutLineEnd(Text); !IsVersionText(Text))
      ErrorText = "The answer is no version text";
  }
  // The temporary file is removed in every outcome, also after a failed read or a rejected answer.
  if (FileExistsEx(TempFile)) DeleteFileEx(TempFile);
  return ErrorText.empty() ? Text : "?";
}

const char* const NoVersionText = "%1, can not receive project version from %2!";

// A warning the user asked for by starting the check; otherwise only a log line.
void ReportCheck(const std::string& Text, const std::vector<std::string>& Args, bool Manual) {
  if (Manual)
    Warning(Text, Args);
  else
    LogAdd(ReplaceParam(Text, Args), mlWarning);
}

}  // namespace

TShellOpenHook SetShellOpenHook(TShellOpenHook Hook) {
  const std::lock_guard<std::mutex> Guard(HooksLock);
  return std::exchange(ShellOpenHook, std::move(Hook));
}

os::THttpLimits SetDownloadLimits(const os::THttpLimits& Limits) {
  const std::lock_guard<std::mutex> Guard(HooksLock);
  return std::exchange(DownloadLimits, Limits);
}

int CompareVersion(const std::string& A, const std::string& B) {
  const TVersion PartsA = ParseVersion(A);
  const TVersion PartsB = ParseVersion(B);
  return PartsA == PartsB ? 0 : PartsA > PartsB ? 1 : -1;
}

bool DownloadFile(const std::string& URL, const std::string& FileName, std::string& ErrorText) {
  LogAdd("Download file \"" + URL + "\"", mlDebug);
  os::THttpLimits Limits;
  {
    const std::lock_guard<std::mutex> Guard(HooksLock);
    // Copied under the lock, so a SetDownloadLimits on another thread during a long download
    // neither waits for it nor changes its limits.
    Limits = DownloadLimits;
  }
  // HttpDownload answers with an error text, which is empty on success.
  ErrorText = os::HttpDownload(URL, FileName, Limits);
  return ErrorText.empty();
}

std::string UpdateAddress() {
  const std::lock_guard<std::mutex> Guard(HooksLock);
  // The executable is read on the first call only; later calls, and calls after SetUpdateAddress,
  // return the cached value.
  if (!CheckAddress) CheckAddress = RecordedUpdateAddress();
  return *CheckAddress;
}

void SetUpdateAddress(const std::string& Address) {
  const std::lock_guard<std::mutex> Guard(HooksLock);
  // Normalised like the recorded address, so callers may leave out the final "/".
  CheckAddress = AsFolderAddress(Address);
}

std::string GetWebVersion(const std::string& WebAddress) {
  std::string ErrorText;
  const std::string Version = FetchWebVersion(WebAddress, ErrorText);
  // A failure is always shown as a warning here, unlike in CheckForUpdateAt, which only logs it
  // when the check was not manual.
  if (!ErrorText.empty()) Warning(NoVersionText, {ErrorText, WebAddress + "version.txt"});
  return Version;
}

void CheckForUpdateAt(const std::string& WebAddress, const std::string& OurVersion, bool Manual) {
  std::string ErrorText;
  const std::string WebVersion = FetchWebVersion(WebAddress, ErrorText);
  // An error stops the check before any comparison; with an empty address this reports "No web
  // address".
  if (!ErrorText.empty()) return ReportCheck(NoVersionText, {ErrorText, WebAddress + "version.txt"}, Manual);
  switch (CompareVersion(WebVersion, OurVersion)) {
    case -1:
      ReportCheck("You are using newer version " + OurVersion + " that version " + WebVersion + " on the web!", {},
                  Manual);
      break;
    // A newer version brings the question whether or not Manual is set; Yes opens the archive
    // named after the internal name, the address followed by that name and ".zip".
    case 1:
      if (Confirmation("New version " + WebVersion + " is available. Your version is " + OurVersion +
                           ". Do you want to download it?",
                       DlgButtonSet({dbYes, dbNo})) == dbYes)
        OpenInBrowser(WebAddress + GetProjectInfo(piInternalName) + ".zip");
      break;
    // Equal versions are silent unless the user started the check.
    default:
      if (Manual) Information("You are using the latest version " + OurVersion + ".");
  }
}

// An empty UpdateAddress makes the check fail at once with "No web address", which is shown or
// only logged according to Manual.
void CheckForUpdate(bool Manual) { CheckForUpdateAt(UpdateAddress(), GetProjectInfo(piProductVersion), Manual); }
