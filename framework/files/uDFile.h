// A settings file that saves itself every minute on the window thread and, from
// its first save on, is watched: when it changed outside the program the user
// is asked once, on the application's activation, whether to reload it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/files/uFiles.h"
#include "framework/files/uRWFile.h"

// A repeating timer whose ticks run on the window thread; freeing it stops it.
class TWindowTimer {
 public:
  virtual ~TWindowTimer() = default;
};

using TWindowTimerFactory =
    std::function<std::unique_ptr<TWindowTimer>(std::uint32_t IntervalMs, std::function<void()> Tick)>;

// Installed by the user interface; without one no periodic save happens (the
// command-line program and tests). Returns the previous factory.
TWindowTimerFactory SetWindowTimerFactory(TWindowTimerFactory Factory);

class TDFile : public TRWFile {
 public:
  // Starts the timer through the installed factory.
  TDFile();
  ~TDFile() override;
  TDFile(const TDFile&) = delete;
  TDFile& operator=(const TDFile&) = delete;

  // The periodic save: every handler writes, the file is saved when its text
  // changed, and from then on the file is watched for outside changes.
  void TimerTick();

  const std::uint32_t SaveInterval = 60000;

 private:
  std::unique_ptr<TWindowTimer> Timer;
};

using TWatchCallback = std::function<void(const std::string& FileName)>;

struct TWatchedFile {
  TFileTime LastWrite = 0;  // 0 before the first check
  std::string FileName;
  TWatchCallback Callback;
};

// Remembers the file's present last-write time (0 when it does not exist).
void WatchFile(const std::string& FileName, TWatchCallback Callback);
// Removes the first entry of that name.
void UnwatchFile(const std::string& FileName);
// On the application's activation: every watched file that changed asks once
// whether to reload it. A call while a question is open runs one more pass after it.
void CheckWatchedFiles();

// Holds (true) or releases (false) the periodic saves and the reload question,
// counted so that holds nest: while any hold is in place, TimerTick and
// CheckWatchedFiles do nothing but note that they came due. Releasing the last
// hold runs each save that came due meanwhile once, then one check. A benchmark
// run holds them, so that no save lands inside a measured span.
void HoldSettingsSaves(bool Hold);
