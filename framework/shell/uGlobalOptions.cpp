/*
 * Holds the framework's global options as two parallel arrays indexed by TGlobalOption.
 * GlobalOptions holds each option's style, default, range, hint and unavailability, and
 * GlobalParams holds the current values. Both are built during static initialization, the values
 * from the defaults. ReadWriteCommon moves the values to and from the settings file together with
 * LastUpdate, and DescribeEntryOptions fills hints and unavailability reasons at run time. The
 * queries at the end read only GlobalParams and LastUpdate.
 */
#include "framework/shell/uGlobalOptions.h"

#include <string_view>

#include "framework/files/uDIniFile.h"
#include "framework/files/uStart.h"
#include "framework/shell/uStartup.h"
#include "framework/shell/uWebUpdate.h"
#include "platform/uOsMounts.h"

namespace {

// Index i names option i, and SetOptionNames pairs names and descriptors by position, so this
// order must follow the enumeration.
constexpr std::array<std::string_view, GlobalOptionCount> OptionNames{"goStartMenuIcon",
                                                                      "goDesktopIcon",
                                                                      "goQuickLaunchIcon",
                                                                      "goRunAfterStartUp",
                                                                      "goShowSplashScreenWhenApplicationStarts",
                                                                      "goWindowBackgroundTexture",
                                                                      "goWindowBackgroundColor",
                                                                      "goAutomaticallyCheckForUpdate",
                                                                      "goCheckForUpdateDaysPeriod"};

// The section of the legacy keys and of LastUpdate; the options themselves go to GlobalSection.
const char* const OptionsSection = "Options";
const char* const GlobalSection = "Global Options";

// Every option starts as a check box that is on, and the lines below change only the exceptions:
// log-in start is off, the background colour is a colour choice defaulting to the button face, and
// the period is a spin box from 0 to 365 defaulting to 14.
std::array<TOption, GlobalOptionCount> MakeGlobalOptions() {
  std::array<TOption, GlobalOptionCount> Options{};
  for (TOption& Option : Options) {
    Option.Style = vsCheck;
    Option.DefaultValue = 1;
  }
  Options[goRunAfterStartUp].DefaultValue = 0;
  Options[goWindowBackgroundColor].Style = vsColor;
  Options[goWindowBackgroundColor].DefaultValue = ButtonFaceColor;
  TOption& Period = Options[goCheckForUpdateDaysPeriod];
  Period.Style = vsSpin;
  Period.DefaultValue = 14;
  Period.Minimum = 0;
  Period.Maximum = 365;
  SetOptionNames(OptionNames, Options);
  return Options;
}

// This runs after GlobalOptions is built, because that definition comes first in this file and
// objects of one file are initialized in order; the values start from the descriptors' defaults.
std::array<TParam, GlobalOptionCount> MakeGlobalParams() {
  std::array<TParam, GlobalOptionCount> Params{};
  SetOptionDefaults(GlobalOptions, Params);
  return Params;
}

// A key of an older version becomes the option's default when present, and
// goes when the settings are written.
void MigrateOldKey(TDIniFile& Ini, const char* Key, TGlobalOption Option, bool Save) {
  // Writing drops the key, so it is read at most until the next save; reading touches the default
  // only when the key exists.
  if (Save) {
    Ini.DeleteKey(OptionsSection, Key);
  } else if (Ini.ValueExists(OptionsSection, Key)) {
    GlobalOptions[Option].DefaultValue = Ini.ReadBool(OptionsSection, Key, true) ? 1 : 0;
  }
}

// A file name as the user knows it: the home folder written "~".
std::string HomeRelative(const std::string& Name) {
  // With home /home/u, "/home/u/.local/bin/x" gives "~/.local/bin/x"; the trailing slash keeps
  // "/home/user2/x" from matching "/home/u".
  const std::string Home = os::HomeDir() + "/";
  return Name.compare(0, Home.size(), Home) == 0 ? "~/" + Name.substr(Home.size()) : Name;
}

}  // namespace

std::array<TOption, GlobalOptionCount> GlobalOptions = MakeGlobalOptions();
std::array<TParam, GlobalOptionCount> GlobalParams = MakeGlobalParams();
// This stays zero until it is read from the settings file, which makes UpdateCheckDue true for any
// current date once the option is on.
double LastUpdate = 0;

// The legacy keys come before ReadWriteOptions so that, when reading, a migrated default is
// already in place as the section is read.
void ReadWriteCommon(TDIniFile& Ini, bool Save) {
  MigrateOldKey(Ini, "ViewSplashScreen", goShowSplashScreenWhenApplicationStarts, Save);
  MigrateOldKey(Ini, "AutomaticallyCheckForUpdate", goAutomaticallyCheckForUpdate, Save);
  RWStatistics(&Ini, Save);
  ReadWriteOptions(GlobalOptions, GlobalParams, Save, GlobalSection, Ini);
  Ini.RWDateTime(OptionsSection, "LastUpdate", Save, LastUpdate);
}

const char* const NoUpdateAddress =
    "This build of Torvane has no update address, so it never asks the network for a new version. New versions "
    "come from where you got Torvane.";

void DescribeEntryOptions() {
  GlobalOptions[goStartMenuIcon].Hint =
      "An entry in the applications menu: " + HomeRelative(ShortcutFileName(spStartMenu));
  GlobalOptions[goDesktopIcon].Hint = "A launcher on the desktop: " + HomeRelative(ShortcutFileName(spDesktop));
  GlobalOptions[goQuickLaunchIcon].Hint =
      "A link for starting from a terminal: " + HomeRelative(ShortcutFileName(spQuickLaunch));
  GlobalOptions[goRunAfterStartUp].Hint =
      "Starts minimized when you log in, by an autostart entry: " + HomeRelative(StartupFileName());
  // One reason string goes to all four entry options.
  const std::string Reason = EntriesUnavailableReason();
  for (const TGlobalOption Option : EntryOptions) GlobalOptions[Option].Unavailable = Reason;
  // Both update-check options share one reason, which is empty when the build has an update
  // address.
  const std::string NoCheck = UpdateAddress().empty() ? NoUpdateAddress : "";
  GlobalOptions[goAutomaticallyCheckForUpdate].Unavailable = NoCheck;
  GlobalOptions[goCheckForUpdateDaysPeriod].Unavailable = NoCheck;
}

bool GlobalOptionOn(TGlobalOption Option) { return GlobalParams[Option].Value != 0; }

void SetGlobalOption(TGlobalOption Option, std::int32_t Value) { GlobalParams[Option].Value = Value; }

bool SplashScreenWanted(const std::string& CommandLine) {
  return GlobalOptionOn(goShowSplashScreenWhenApplicationStarts) && CommandLine.find("-Minimized") == std::string::npos;
}

// With a period of 14, a last check 10.5 days before Now is not due and one 15 days before is; a
// period of 0 makes any elapsed time due.
bool UpdateCheckDue(double Now) {
  return GlobalOptionOn(goAutomaticallyCheckForUpdate) &&
         Now - LastUpdate > GlobalParams[goCheckForUpdateDaysPeriod].Value;
}
