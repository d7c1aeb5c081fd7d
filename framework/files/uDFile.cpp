/*
 * Runs each TDFile's RW(true) on a timer and keeps a list of files whose last-write time is
 * compared on demand, offering to reload the ones changed since they were recorded. After each
 * tick's RW(true), the file is watched again, with RW(false) as its reload callback.
 * HoldSettingsSaves nests holds: while one is in place, ticks are queued as due saves and watch
 * checks are flagged rather than run. Releasing the last hold runs them in turn.
 */
#include "framework/files/uDFile.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsFile.h"

namespace {

// Empty until SetWindowTimerFactory sets it; a TDFile built while it is empty gets no timer.
TWindowTimerFactory& TimerFactory() {
  static TWindowTimerFactory Factory;
  return Factory;
}

// The holds of HoldSettingsSaves and what came due while they were in place.
struct THold {
  int Count = 0;
  std::vector<TDFile*> DueSaves;
  bool CheckDue = false;
};

THold& Holds() {
  static THold Instance;
  return Instance;
}

void NoteDueSave(TDFile* File) {
  auto& Due = Holds().DueSaves;
  // A file is queued once, however many ticks fall inside a hold.
  if (std::find(Due.begin(), Due.end(), File) == Due.end()) Due.push_back(File);
}

std::vector<TWatchedFile>& WatchList() {
  static std::vector<TWatchedFile> List;
  return List;
}

TFileTime LastWriteOf(const std::string& FileName) {
  TFileTime LastWrite = 0;
  if (os::FileExists(ExpandDir(FileName))) GetFileModified(FileName, LastWrite);
  return LastWrite;
}

std::string ReloadQuestion(const std::string& FileName, TFileTime LastWrite) {
  return FileName + "\n" + Translate("has been modified ") +
         FormatDateAndTime(FileTimeToDateTime(LastWrite), 0, nsLocale) + Translate(" outside of the application") +
         "\n" + Translate("Reload it?");
}

void Reload(const TWatchedFile& Entry) {
  try {
    if (Entry.Callback) Entry.Callback(Entry.FileName);
  } catch (const std::exception& E) {
    ReportException(E);
  }
}

// One pass over the list; entries are taken by index, as a reload may change it.
void CheckPass() {
  bool YesToAll = false;
  for (std::size_t i = 0; i < WatchList().size(); ++i) {
    const std::string FileName = WatchList()[i].FileName;
    if (!os::FileExists(ExpandDir(FileName))) continue;
    const TFileTime LastWrite = LastWriteOf(FileName);
    TFileTime& Stored = WatchList()[i].LastWrite;
    // A stored 0 means the file was missing when watched, because LastWriteOf gives 0 then. The
    // first time seen becomes the baseline without asking.
    if (Stored == 0 || LastWrite == Stored) {
      Stored = LastWrite;
      continue;
    }
    // Stored before asking, so answering No keeps the new time and the same change is not asked
    // about again.
    Stored = LastWrite;
    TDlgButton Answer = dbYes;
    if (!YesToAll)
      Answer = Confirmation(ReloadQuestion(FileName, LastWrite), DlgButtonSet({dbYes, dbYesToAll, dbNo, dbNoToAll}));
    if (Answer == dbNoToAll) return;
    YesToAll = YesToAll || Answer == dbYesToAll;
    // The index is checked again and the entry copied, as the dialog or the callback may shrink
    // the list.
    if (i < WatchList().size() && (Answer == dbYes || Answer == dbYesToAll)) Reload(TWatchedFile(WatchList()[i]));
  }
}

}  // namespace

TWindowTimerFactory SetWindowTimerFactory(TWindowTimerFactory Factory) {
  return std::exchange(TimerFactory(), std::move(Factory));
}

TDFile::TDFile() {
  if (TimerFactory()) Timer = TimerFactory()(SaveInterval, [this] { TimerTick(); });
}

TDFile::~TDFile() {
  auto& Due = Holds().DueSaves;
  // Without this, releasing a later hold would tick a destroyed file.
  Due.erase(std::remove(Due.begin(), Due.end(), this), Due.end());
  Timer.reset();
  UnwatchFile(FileName);
}

void TDFile::TimerTick() {
  if (Holds().Count > 0) {
    NoteDueSave(this);
    return;
  }
  // Unwatched first, so the new watch records the last-write time left after RW(true) and that
  // write is not offered for reload.
  UnwatchFile(FileName);
  try {
    RW(true);
  } catch (const std::exception& E) {
    // A timer tick has no caller to hand the failure to; the watch starts all the same.
    ReportException(E);
  }
  WatchFile(FileName, [this](const std::string&) { RW(false); });
}

void WatchFile(const std::string& FileName, TWatchCallback Callback) {
  WatchList().push_back({LastWriteOf(FileName), FileName, std::move(Callback)});
}

void UnwatchFile(const std::string& FileName) {
  auto& List = WatchList();
  for (auto Entry = List.begin(); Entry != List.end(); ++Entry)
    if (Entry->FileName == FileName) {
      List.erase(Entry);
      return;
    }
}

void CheckWatchedFiles() {
  if (Holds().Count > 0) {
    Holds().CheckDue = true;
    return;
  }
  static bool Running = false;
  static bool Queued = false;
  // A call made during a pass, for example from a reload, becomes one more pass once the current
  // one ends.
  if (Running) {
    Queued = true;
    return;
  }
  Running = true;
  do {
    Queued = false;
    CheckPass();
  } while (Queued);
  Running = false;
}

void HoldSettingsSaves(bool Hold) {
  THold& State = Holds();
  if (Hold) {
    ++State.Count;
    return;
  }
  // A release with no hold is ignored, and only the last release runs the due work.
  if (State.Count == 0 || --State.Count > 0) return;
  // A save may free a file or start another hold; each is taken off the list before it runs.
  while (State.Count == 0 && !State.DueSaves.empty()) {
    TDFile* File = State.DueSaves.front();
    State.DueSaves.erase(State.DueSaves.begin());
    File->TimerTick();
  }
  if (State.Count == 0 && std::exchange(State.CheckDue, false)) CheckWatchedFiles();
}
