// The user's folders from the XDG variables and user-dirs.dirs, as a desktop
// writes them.
#include <gtest/gtest.h>

#include <filesystem>

#include "FileContent.h"
#include "ScopedEnvironment.h"
#include "TestSupport.h"
#include "framework/files/uFiles.h"
#include "framework/files/uUserFolders.h"

namespace {

// Name serves both as the test name suffix, through the lambda given to INSTANTIATE_TEST_SUITE_P,
// and as the printed parameter, through PrintTo.
struct TUserDirsCase {
  const char* Name;
  const char* Lines;     // null: no user-dirs.dirs
  const char* Expected;  // below the home folder; null: the fallback
};

void PrintTo(const TUserDirsCase& Case, std::ostream* Out) { *Out << Case.Name; }

class UserDirs : public ::testing::TestWithParam<TUserDirsCase> {};

TEST_P(UserDirs, PicturesFolderOrTheFallback) {
  const TUserDirsCase& Case = GetParam();
  TTempFolder Home;
  // $HOME in the file must resolve to Home.Path, as the expected folders show.
  const THomeFolder UseHome(Home.Path);
  TScopedEnvironment Environment;
  // An empty XDG_CONFIG_HOME makes the lookup use .config below the home folder, where the file is
  // written.
  Environment.Set("XDG_CONFIG_HOME", "");
  std::filesystem::create_directory(Home / ".config");
  if (Case.Lines) WriteFileBytes(Home / ".config/user-dirs.dirs", Case.Lines);
  const std::string Fallback = "/fallback/";
  // A folder that is found comes back ending in a slash; otherwise the fallback is returned as
  // given.
  EXPECT_EQ(UserDirsFolder("PICTURES", Fallback), Case.Expected ? Home.Path + "/" + Case.Expected : Fallback);
}

// The $HOME prefix is replaced by the home folder. A value naming the home folder itself, a
// relative path, a missing key and a missing file all give the fallback.
INSTANTIATE_TEST_SUITE_P(
    Files, UserDirs,
    ::testing::Values(TUserDirsCase{"BelowHome", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder/"},
                      TUserDirsCase{"AmongOthers",
                                    "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                    "XDG_PICTURES_DIR=\"$HOME/Pictures/Shots\"\n",
                                    "Pictures/Shots/"},
                      TUserDirsCase{"HomeItselfMeansNone", "XDG_PICTURES_DIR=\"$HOME/\"\n", nullptr},
                      TUserDirsCase{"RelativeIsNoFolder", "XDG_PICTURES_DIR=\"Pictures\"\n", nullptr},
                      TUserDirsCase{"OnlyOtherFolders", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", nullptr},
                      TUserDirsCase{"NoFile", nullptr, nullptr}),
    [](const testing::TestParamInfo<TUserDirsCase>& Info) { return std::string(Info.param.Name); });

// An absolute folder is taken as written, and the file is found in
// XDG_CONFIG_HOME when that names an absolute folder.
TEST(UserDirs, AbsoluteFolderInTheConfigHome) {
  TTempFolder Config;
  TScopedEnvironment Environment;
  Environment.Set("XDG_CONFIG_HOME", Config.Path);
  WriteFileBytes(Config / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/pictures\"\n");
  // ConfigHome ends in a slash as well; a relative XDG_CONFIG_HOME is passed over for .config
  // below the home folder.
  EXPECT_EQ(ConfigHome(), Config.Path + "/");
  EXPECT_EQ(UserDirsFolder("PICTURES", "/fallback/"), "/srv/pictures/");
  Environment.Set("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(ConfigHome(), HomeFolder() + ".config/") << "XDG names only absolute folders";
}

}  // namespace
