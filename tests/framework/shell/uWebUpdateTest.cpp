/*
 * Tests the update check and the downloads. CompareVersion's ordering of four-part version texts
 * comes first, then CheckForUpdateAt run against a TLocalHttpServer for each kind of answer. A
 * fixture shrinks the download limits and replaces opening an address with a hook that records it.
 * It restores both afterwards and checks that no downloaded version file is left in AppTempDir.
 * Dialogs are answered by TScriptedAnswers, whose recorded texts are matched against patterns with
 * "*" wildcards. The quiet start-up path is checked through a captured log, followed by the update
 * address, an unreachable server, cancelling, and a failed download that keeps the older file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "framework/files/PrivateFolders.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/shell/uWebUpdate.h"

namespace {

TEST(WebUpdate, CompareVersion) {
  const struct {
    const char* A;
    const char* B;
    int Expected;
  } Cases[] = {
      {"1.2.3.5", "1.2.3.4", 1},
      {"1.2.3.4", "1.2.3.4", 0},
      {"1.2.3.3", "1.2.3.4", -1},
      {"1.10.0.0", "1.9.9.9", 1},  // numbers, not texts
      {"2.0.0.0", "1.99.99.99", 1},
      {"1.2.3.4+", "1.2.3.4", 0},  // a "+" build is the same build
      {"1.2.3.5+", "1.2.3.4", 1},
      {"N/A", "0.0.0.0", 0},
      {"N/A", "0.0.0.1", -1},
      {"1.2", "1.2.0.0", 0},               // missing parts are 0
      {"1.abc.9.9", "1.0.0.0", 0},         // parts after an unreadable one are 0
      {"1.2.3000000000.9", "1.2.0.0", 0},  // out of range counts as unreadable
      {"junk", "", 0},
      {"1.2.3.4.9", "1.2.3.4", 0},  // only four parts count
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(CompareVersion(Case.A, Case.B), Case.Expected) << Case.A << " vs " << Case.B;
    // Every case is also checked the other way round, where the sign must flip.
    EXPECT_EQ(CompareVersion(Case.B, Case.A), -Case.Expected) << Case.B << " vs " << Case.A;
  }
}

// A check against the local server, with short timeouts, recording every
// message, the answers given and what was opened in the browser.
class WebUpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 2 s connect timeout, a 1.5 s whole transfer and answers capped at 4096 bytes make the
    // silent and huge answers fail quickly. The 4096 also shows up in the expected messages.
    os::THttpLimits Short;
    Short.ConnectTimeout = 2000;
    Short.TotalTimeout = 1500;
    Short.MaxBytes = 4096;
    // The limits and hook in force before are kept here and put back in TearDown, so later tests
    // see them unchanged.
    PreviousLimits = SetDownloadLimits(Short);
    // Opening an address only records it, so no browser starts.
    PreviousHook = SetShellOpenHook([this](const std::string& Url) { Opened.push_back(Url); });
    InitializeFiles();
  }
  void TearDown() override {
    SetDownloadLimits(PreviousLimits);
    SetShellOpenHook(PreviousHook);
    // Nothing of the download stays behind, whatever the outcome.
    for (const auto& Entry : std::filesystem::directory_iterator(AppTempDir))
      EXPECT_EQ(Entry.path().filename().string().rfind("version.txt", 0), std::string::npos) << Entry.path();
  }

  os::THttpLimits PreviousLimits;
  TShellOpenHook PreviousHook;
  std::vector<std::string> Opened;
};

// Text against Pattern, where "*" stands for any run of characters.
bool Matches(const std::string& Text, const std::string& Pattern) {
  // The pattern is split at its first star. The text before the star must match exactly, and the
  // rest is then tried against every suffix from that point on. Example: "'x404y" against "'*404*"
  // matches the quote, then "404*" fails on "x404y" but succeeds on "404y", where the last star
  // matches "y".
  const std::size_t Star = Pattern.find('*');
  if (Star == std::string::npos) return Text == Pattern;
  if (Text.compare(0, Star, Pattern, 0, Star) != 0) return false;
  const std::string Rest = Pattern.substr(Star + 1);
  // Running At up to Text.size() includes the empty suffix, so a trailing star can match nothing.
  for (std::size_t At = Star; At <= Text.size(); ++At)
    if (Matches(Text.substr(At), Rest)) return true;
  return false;
}

struct TCheckCase {
  const char* Name;
  TLocalHttpServer::TRoute Version;
  // Manual is true for a check the user started. Answer is the button every dialog gets.
  // OpensDownload says whether the download address must be opened.
  bool Manual;
  TDlgButton Answer;
  // The one message expected (its text with the arguments filled in, "*" for
  // any run of characters), or none.
  std::string Message;
  bool OpensDownload;
};

// The running version passed to every check.
const std::string kOurs = "1.2.3.4";

TEST_F(WebUpdateCheck, AnswersOfTheServer) {
  using S = TLocalHttpServer;
  // The question asked for a newer version, with both versions filled in.
  const std::string Ask = "New version 1.2.3.5 is available. Your version is 1.2.3.4. Do you want to download it?";
  // Expected messages that start with a quote are failures, where the error text comes quoted
  // first. A trailing line end in the answer still reads as 1.2.3.5. Both Huge cases fail at the
  // 4096-byte cap, whether the length is announced or not.
  const TCheckCase Cases[] = {
      {"NewerAcceptedOpensDownload", {S::hbRespond, S::Ok("1.2.3.5")}, false, dbYes, Ask, true},
      {"NewerDeclined", {S::hbRespond, S::Ok("1.2.3.5")}, true, dbNo, Ask, false},
      {"NewerWithLineEnd", {S::hbRespond, S::Ok("1.2.3.5\r\n")}, false, dbCancel, Ask, false},
      {"Older",
       {S::hbRespond, S::Ok("1.2.3.3")},
       true,
       dbOK,
       "You are using newer version 1.2.3.4 that version 1.2.3.3 on the web!",
       false},
      {"NotAvailable",
       {S::hbRespond, S::Ok("N/A")},
       true,
       dbOK,
       "You are using newer version 1.2.3.4 that version N/A on the web!",
       false},
      {"EqualFromMenu",
       {S::hbRespond, S::Ok("1.2.3.4")},
       true,
       dbOK,
       "You are using the latest version 1.2.3.4.",
       false},
      {"EqualAtStartUpSilent", {S::hbRespond, S::Ok("1.2.3.4")}, false, dbOK, "", false},
      // A check the user did not start asks only about a newer version.
      {"OlderAtStartUpSilent", {S::hbRespond, S::Ok("1.2.3.3")}, false, dbOK, "", false},
      {"FailureAtStartUpSilent", {S::hbRespond, S::Status("404 Not Found")}, false, dbOK, "", false},
      {"NotFound", {S::hbRespond, S::Status("404 Not Found")}, true, dbOK, "'*404*", false},
      {"ServerError", {S::hbRespond, S::Status("500 Internal Server Error")}, true, dbOK, "'*500*", false},
      {"Redirected",
       {S::hbRespond, S::Status("302 Found", "Location: /moved/version.txt\r\n")},
       true,
       dbYes,
       Ask,
       true},
      {"RedirectToLocalFileRefused",
       {S::hbRespond, S::Status("302 Found", "Location: file:///etc/hostname\r\n")},
       true,
       dbOK,
       "'*",
       false},
      {"NeverAnswers", {S::hbSilent, ""}, true, dbOK, "'Timeout*", false},
      {"HugeAnnounced",
       {S::hbRespond, "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n1.2.3.5"},
       true,
       dbOK,
       "'The answer is larger than 4096 bytes', can not receive*",
       false},
      {"HugeStreamed",
       {S::hbStream, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"},
       true,
       dbOK,
       "'The answer is larger than 4096 bytes', can not receive*",
       false},
      {"Binary",
       {S::hbRespond, S::Ok(std::string("\x7f"
                                        "ELF\x02\x01\x01\0\0\x01",
                                        10))},
       true,
       dbOK,
       "'The answer is no version text', can not receive*",
       false},
      {"Empty", {S::hbRespond, S::Ok("")}, true, dbOK, "'The answer is no version text'*", false},
  };
  for (const TCheckCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new server for each case, so the routes of one case never answer another.
    TLocalHttpServer Server;
    Server.Route("/version.txt", Case.Version);
    // The redirect target is always routed, but only the Redirected case reaches it, and its newer
    // version leads to the question.
    Server.Route("/moved/version.txt", {S::hbRespond, S::Ok("1.2.3.5")});
    Server.Start();
    Opened.clear();
    TScriptedAnswers Script(Case.Answer);
    CheckForUpdateAt(Server.Base(), kOurs, Case.Manual);
    const std::vector<std::string> Texts = Script.Texts();
    if (Case.Message.empty()) {
      // No message at all: an equal version, or any check at start-up that is not about a newer
      // version, stays quiet.
      EXPECT_TRUE(Texts.empty());
    } else {
      ASSERT_EQ(Texts.size(), 1u);
      EXPECT_TRUE(Matches(Texts[0], Case.Message)) << Texts[0];
      // A failure names the version file's address.
      if (Case.Message[0] == '\'') {
        EXPECT_NE(Texts[0].find(Server.Base() + "version.txt"), std::string::npos);
      }
    }
    // Accepting opens the base address plus the project's internal name and ".zip"; every other
    // outcome opens nothing.
    const std::vector<std::string> Download{Server.Base() + GetProjectInfo(piInternalName) + ".zip"};
    EXPECT_EQ(Opened, Case.OpensDownload ? Download : std::vector<std::string>{});
  }
}

// What the check at start-up does not ask goes to the log, naming the address.
TEST_F(WebUpdateCheck, TheCheckAtStartUpLogsWhatItDoesNotAsk) {
  using S = TLocalHttpServer;
  const struct {
    const char* Name;
    TLocalHttpServer::TRoute Version;
    std::string Logged;
  } Cases[] = {
      {"Older",
       {S::hbRespond, S::Ok("1.2.3.3")},
       "W\tYou are using newer version 1.2.3.4 that version 1.2.3.3 on the web!"},
      {"NotFound", {S::hbRespond, S::Status("404 Not Found")}, "W\t'*404*', can not receive project version from *"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TLocalHttpServer Server;
    Server.Route("/version.txt", Case.Version);
    Server.Start();
    TScriptedAnswers Script;
    TCapturedLog Log;
    // A start-up check shows no dialog, but writes one log entry starting with "W" and a tab.
    CheckForUpdateAt(Server.Base(), kOurs, false);
    EXPECT_TRUE(Script.Requests.empty());
    ASSERT_EQ(Log.Entries().size(), 1u);
    EXPECT_TRUE(Matches(Log.Entries()[0], Case.Logged)) << Log.Entries()[0];
  }
}

// The check asks the build's update address, which names a folder.
TEST_F(WebUpdateCheck, CheckForUpdateAsksTheUpdateAddress) {
  TLocalHttpServer Server;
  Server.Route("/updates/version.txt", {TLocalHttpServer::hbRespond, TLocalHttpServer::Ok("0.0.0.1")});
  Server.Start();
  // The address is given without a trailing slash, and UpdateAddress adds one so that
  // "version.txt" is appended to a folder.
  SetUpdateAddress(Server.Base() + "updates");
  EXPECT_EQ(UpdateAddress(), Server.Base() + "updates/");
  TScriptedAnswers Script;
  CheckForUpdate(true);
  // Cleared before the ASSERT, so an early end does not leave the address set for later tests.
  SetUpdateAddress("");
  ASSERT_EQ(Script.Texts().size(), 1u);
  // The running version is matched by "*", so the build's own number does not matter.
  EXPECT_TRUE(Matches(Script.Texts()[0], "You are using newer version * that version 0.0.0.1 on the web!"))
      << Script.Texts()[0];
}

TEST_F(WebUpdateCheck, UnreachableServerWarnsOnceNamingTheAddress) {
  // ClosedPort gives a port with nothing listening on it, so the connection fails.
  const std::string Base = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  TScriptedAnswers Script(dbOK);
  // A failed fetch returns "?" and shows exactly one warning.
  EXPECT_EQ(GetWebVersion(Base), "?");
  ASSERT_EQ(Script.Requests.size(), 1u);
  EXPECT_EQ(Script.Requests[0].Level, mlWarning);
  // The message keeps %1 and %2 in its text and gets the error and the file's address as its
  // arguments.
  EXPECT_EQ(Script.Requests[0].Text, "%1, can not receive project version from %2!");
  ASSERT_EQ(Script.Requests[0].Args.size(), 2u);
  EXPECT_NE(Script.Requests[0].Args[0].find("connect"), std::string::npos) << Script.Requests[0].Args[0];
  EXPECT_EQ(Script.Requests[0].Args[1], Base + "version.txt");
}

// The program's end stops a download from a server that never answers, long
// before its timeout.
TEST_F(WebUpdateCheck, ACancelledDownloadStopsAndSaysSo) {
  TLocalHttpServer Server;
  Server.Route("/slow.txt", {TLocalHttpServer::hbSilent, ""});
  Server.Start();
  // The flag is already set, so the download stops without waiting on the silent server, although
  // the 600 s timeout would let it wait for ten minutes.
  const std::atomic<bool> Cancel{true};
  os::THttpLimits Long;
  Long.TotalTimeout = 600000;
  Long.Cancel = &Cancel;
  SetDownloadLimits(Long);
  std::string Error;
  // A cancelled download leaves no file behind.
  EXPECT_FALSE(DownloadFile(Server.Base() + "slow.txt", AppTempDir + "slow.txt", Error));
  EXPECT_EQ(Error, "The transfer was cancelled");
  EXPECT_FALSE(std::filesystem::exists(AppTempDir + "slow.txt"));
}

TEST_F(WebUpdateCheck, FailedDownloadKeepsTheOldFile) {
  TLocalHttpServer Server;
  Server.Route("/new.txt", {TLocalHttpServer::hbRespond, TLocalHttpServer::Ok("new")});
  Server.Start();
  const std::string Name = AppTempDir + "kept.txt";
  std::string Error;
  // An older file that a failed download must leave as it is.
  ASSERT_TRUE(WriteStringToFile(Name, "old", false, 0));
  EXPECT_FALSE(DownloadFile(Server.Base() + "missing.txt", Name, Error));
  EXPECT_NE(Error.find("404"), std::string::npos) << Error;
  std::string Content;
  ASSERT_TRUE(ReadStringFromFile(Name, Content));
  EXPECT_EQ(Content, "old");
  // A successful download replaces the old content.
  EXPECT_TRUE(DownloadFile(Server.Base() + "new.txt", Name, Error)) << Error;
  ASSERT_TRUE(ReadStringFromFile(Name, Content));
  EXPECT_EQ(Content, "new");
  // The file is removed so that AppTempDir holds nothing from this test.
  EXPECT_TRUE(DeleteFileEx(Name));
}

}  // namespace
