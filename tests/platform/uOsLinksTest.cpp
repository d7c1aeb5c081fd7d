// Which links on the way to a name a write must not follow: the kernel's rule
// for shared sticky folders, whatever the system's own setting.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "FileContent.h"
#include "TestSupport.h"
#include "platform/uOsLinks.h"

namespace {

namespace fs = std::filesystem;

// Users that exist nowhere but in the owner fields; only root can give them files.
constexpr uid_t Other = 64991;
constexpr uid_t Third = 64992;

struct TLinkCase {
  const char* Name;
  mode_t FolderMode;
  uid_t FolderOwner;  // 0 stands for this user
  uid_t LinkOwner;
  const char* Typed;      // the name looked at, below the test's folder
  const char* Untrusted;  // the link the answer names, "" for none
};

void PrintTo(const TLinkCase& Case, std::ostream* Out) { *Out << Case.Name; }

class UntrustedLink : public testing::TestWithParam<TLinkCase> {};

// "shared" is the folder of the row's mode and owner; "shared/link" leads to the
// user's file, "shared/dirlink" to a folder of the user's and "shared/dangling"
// nowhere, all owned by the row's link owner. "mine" is the user's own link
// to "shared/link" from a private folder.
TEST_P(UntrustedLink, FollowsTheKernelsRuleForSharedStickyFolders) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
  const TLinkCase& Case = GetParam();
  TTempFolder Temp;
  const std::string F = fs::canonical(Temp.Path), Shared = F + "/shared";
  fs::create_directory(F + "/home");
  WriteFileBytes(F + "/home/thesis.txt", "mine");
  fs::create_directory(Shared);
  fs::create_symlink(F + "/home/thesis.txt", Shared + "/link");
  fs::create_symlink(F + "/home", Shared + "/dirlink");
  fs::create_symlink(F + "/home/gone.txt", Shared + "/dangling");
  for (const char* Link : {"/link", "/dirlink", "/dangling"})
    ASSERT_EQ(lchown((Shared + Link).c_str(), Case.LinkOwner, Case.LinkOwner), 0);
  fs::create_symlink(Shared + "/link", F + "/mine");
  ASSERT_EQ(chown(Shared.c_str(), Case.FolderOwner, 0), 0);
  ASSERT_EQ(chmod(Shared.c_str(), Case.FolderMode), 0);
  const std::string Expected = *Case.Untrusted ? F + Case.Untrusted : "";
  EXPECT_EQ(os::UntrustedLink(F + Case.Typed), Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UntrustedLink,
    testing::Values(
        TLinkCase{"AnotherUsersLinkInASharedStickyFolder", 01777, 0, Other, "/shared/link", "/shared/link"},
        TLinkCase{"AnotherUsersLinkToAFolderOnTheWay", 01777, 0, Other, "/shared/dirlink/new.tmp", "/shared/dirlink"},
        TLinkCase{"AnotherUsersDanglingLink", 01777, 0, Other, "/shared/dangling", "/shared/dangling"},
        TLinkCase{"ReachedThroughTheUsersOwnLink", 01777, 0, Other, "/mine", "/shared/link"},
        TLinkCase{"ReachedThroughDotDot", 01777, 0, Other, "/home/../shared/./link", "/shared/link"},
        TLinkCase{"TheUsersOwnLink", 01777, 0, 0, "/shared/link", ""},
        TLinkCase{"TheFolderOwnersLink", 01777, Other, Other, "/shared/link", ""},
        TLinkCase{"AThirdUsersLinkInAnotherUsersFolder", 01777, Other, Third, "/shared/link", "/shared/link"},
        TLinkCase{"NotSticky", 0777, 0, Other, "/shared/link", ""},
        TLinkCase{"StickyButNotWritableByAll", 01755, 0, Other, "/shared/link", ""},
        TLinkCase{"NewNameInASharedFolder", 01777, 0, Other, "/shared/new.tmp", ""},
        TLinkCase{"NewNameBehindAMissingFolder", 01777, 0, Other, "/missing/shared/link", ""}),
    [](const testing::TestParamInfo<TLinkCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
