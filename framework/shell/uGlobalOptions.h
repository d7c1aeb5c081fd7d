// The framework's nine global options with the date of the last update check:
// their table, their values and how the settings file keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/controls/uOptions.h"

class TDIniFile;

enum TGlobalOption : int {
  goStartMenuIcon,
  goDesktopIcon,
  goQuickLaunchIcon,
  goRunAfterStartUp,
  goShowSplashScreenWhenApplicationStarts,
  goWindowBackgroundTexture,
  goWindowBackgroundColor,
  goAutomaticallyCheckForUpdate,
  goCheckForUpdateDaysPeriod
};
constexpr int GlobalOptionCount = goCheckForUpdateDaysPeriod + 1;

// The system's button face as the drawing units name it (clBtnFace): the
// default background of forms.
constexpr std::int32_t ButtonFaceColor = std::int32_t(0xFF00000Fu);

// The descriptors (their defaults follow older settings files, see
// ReadWriteCommon) and the current values, in TGlobalOption order.
extern std::array<TOption, GlobalOptionCount> GlobalOptions;
extern std::array<TParam, GlobalOptionCount> GlobalParams;
// Date-time of the last update check; 0 when never.
extern double LastUpdate;

// Reads (Save false) or writes the framework's own settings: the keys of older
// versions, the run statistics, section "Global Options" and "LastUpdate".
void ReadWriteCommon(TDIniFile& Ini, bool Save);

// Why a build without an update address offers no update check.
extern const char* const NoUpdateAddress;

// The hints of the options that make entries (applications menu, desktop,
// ~/.local/bin, log-in start) name where each entry goes for this user now;
// when this program may have no entries, those options are unavailable and
// their hints say why. So are the update check's options in a build without
// an update address.
void DescribeEntryOptions();
// The four options that make or remove an entry.
inline constexpr std::array<TGlobalOption, 4> EntryOptions{goStartMenuIcon, goDesktopIcon, goQuickLaunchIcon,
                                                           goRunAfterStartUp};

bool GlobalOptionOn(TGlobalOption Option);
// Tests and the start-up's checks of the system set values through this.
void SetGlobalOption(TGlobalOption Option, std::int32_t Value);

// The splash screen shows when its option is on and the command line holds
// "-Minimized" nowhere (letter case counts).
bool SplashScreenWanted(const std::string& CommandLine);
// The automatic check is due when it is on and more days than the period have
// passed since the last one; Now is a date-time.
bool UpdateCheckDue(double Now);
