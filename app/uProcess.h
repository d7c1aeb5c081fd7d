// Control of one long operation on the window thread: idle, running, paused or
// aborted; the status in the window caption; the busy cursor; elapsed time
// without pauses; and bounded pumping of window events from the operation's loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum TProcessStatus : std::uint8_t { psIdle, psRunning, psPaused, psAborted };

enum TCursor : std::int8_t { crDefault = 0, crHourGlass = -11, crAppStart = -19 };

// The window whose caption shows the status of a TProcess.
class TProcessForm {
 public:
  virtual ~TProcessForm() = default;
  virtual void SetCaption(const std::string& Caption) = 0;
};

// What the user interface lends to long operations. Without hooks (a test, the
// command line) nothing is drawn, no event is pumped and no sound is played.
struct TLongOperationHooks {
  std::function<void(TCursor)> SetCursor;
  // Process all pending window events once.
  std::function<void()> ProcessMessages;
  // Play the user's sound for a system event such as "SystemAsterisk".
  std::function<void(const std::string&)> PlaySystemSound;
};

// Installs the hooks and returns the previous ones.
TLongOperationHooks SetLongOperationHooks(TLongOperationHooks Hooks);
// Lets the application process all pending window events once.
void ProcessMessages();
// Busy cursor: crAppStart when Background, else crHourGlass.
void BeginLongOperation(bool Background);
// With Sound, plays "SystemAsterisk" first; then the default cursor.
void EndLongOperation(bool Sound);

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
  void ResetStart();
  // Since ResetStart, without the waits of a pause and the time message dialogs were open.
  std::int64_t ElapsedTicks() const;
  std::string StatusText() const;
  void SetStatus(TProcessStatus NewStatus);

  std::int64_t UpdateInterval;

 private:
  TProcessStatus FStatus = psIdle;
  TProcessForm* Form;
  std::int64_t StartTick = 0;
  std::int64_t PauseTick = 0;
  std::int64_t LastUpdateTick = 0;
  std::int64_t DialogStartNanoseconds = 0;
};
