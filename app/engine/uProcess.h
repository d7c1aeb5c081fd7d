// Control of one long operation on the window thread: idle, running, paused or
// aborted; the status in the window caption; the busy cursor; elapsed time
// without pauses; and bounded pumping of window events from the operation's loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/shell/uLongOperation.h"

enum TProcessStatus : std::uint8_t { psIdle, psRunning, psPaused, psAborted };

// The window whose caption shows the status of a TProcess.
class TProcessForm {
 public:
  virtual ~TProcessForm() = default;
  virtual void SetCaption(const std::string& Caption) = 0;
};

class TProcess {
 public:
  explicit TProcess(TProcessForm* Form = nullptr);

  TProcessStatus Status() const { return FStatus; }
  bool IsBusy() const;
  // True only when a new operation begins; a paused one continues and gives false.
  bool Start();
  void Finish();
  void Pause();
  void Abort();
  // Pumps events and waits out a pause; true when the loop must stop.
  bool Interrupted();
  // True at most once per UpdateInterval.
  bool UpdateDue();
  // The same for a loop that has just read PerformanceCounter itself.
  bool UpdateDue(std::int64_t Now);
  void ResetStart();
  // Since ResetStart, without the waits of a pause and the time message dialogs were open.
  std::int64_t ElapsedTicks() const;
  std::string StatusText() const;
  void SetStatus(TProcessStatus NewStatus);

  std::int64_t UpdateInterval;
  // Called with true when Interrupted begins to wait out a pause and with
  // false when it ends, so that transfers on other threads can hold meanwhile.
  std::function<void(bool Paused)> PauseChanged;

 private:
  TProcessStatus FStatus = psIdle;
  TProcessForm* Form;
  std::int64_t StartTick = 0;
  std::int64_t PauseTick = 0;
  std::int64_t LastUpdateTick = 0;
  std::int64_t DialogStartNanoseconds = 0;
};
