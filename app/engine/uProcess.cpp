#include "app/engine/uProcess.h"

#include "framework/files/uProjectInfo.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsClock.h"

namespace {

constexpr std::uint32_t PauseWaitMs = 40;

}  // namespace

TProcess::TProcess(TProcessForm* AForm) : UpdateInterval(RoundDiv(PerformanceFrequency, 25)), Form(AForm) {}

bool TProcess::IsBusy() const { return FStatus == psRunning || FStatus == psPaused; }

bool TProcess::Start() {
  switch (FStatus) {
    case psIdle:
      BeginLongOperation(true);
      SetStatus(psRunning);
      return true;
    case psPaused:
      SetStatus(psRunning);
      return false;
    default:
      return false;
  }
}

void TProcess::Finish() {
  EndLongOperation(true);
  SetStatus(psIdle);
}

void TProcess::Pause() {
  if (FStatus == psRunning)
    SetStatus(psPaused);
  else if (FStatus == psPaused)
    SetStatus(psRunning);
}

void TProcess::Abort() {
  if (IsBusy()) SetStatus(psAborted);
}

bool TProcess::Interrupted() {
  if (FStatus == psAborted) return true;
  ProcessMessages();
  const bool Paused = FStatus == psPaused;
  if (Paused && PauseChanged) PauseChanged(true);
  PauseTick = PerformanceCounter();
  while (FStatus == psPaused) {
    os::SleepMs(PauseWaitMs);
    ProcessMessages();
  }
  StartTick += PerformanceCounter() - PauseTick;
  if (Paused && PauseChanged) PauseChanged(false);
  return FStatus != psRunning;
}

bool TProcess::UpdateDue() { return UpdateDue(PerformanceCounter()); }

bool TProcess::UpdateDue(std::int64_t Now) {
  if (Now <= LastUpdateTick + UpdateInterval) return false;
  LastUpdateTick = Now;
  return true;
}

// What the window still has to draw for the run's start (its cleared results,
// the gauge at 0, the buttons of a running test) is drawn now, before the
// measured span begins, not at its first update.
void TProcess::ResetStart() {
  ProcessMessages();
  DialogStartNanoseconds = MessageDialogNanoseconds();
  StartTick = PerformanceCounter();
}

// A question the user takes a minute to answer says nothing about the disk.
std::int64_t TProcess::ElapsedTicks() const {
  const std::int64_t InDialogs = NanosecondsToTicks(MessageDialogNanoseconds() - DialogStartNanoseconds);
  return PerformanceCounter() - StartTick - InDialogs;
}

std::string TProcess::StatusText() const {
  switch (FStatus) {
    case psRunning:
      return Translate("[Running]");
    case psPaused:
      return Translate("[Paused]");
    case psAborted:
      return Translate("[Aborted]");
    default:
      return "";
  }
}

void TProcess::SetStatus(TProcessStatus NewStatus) {
  if (NewStatus == FStatus) return;
  FStatus = NewStatus;
  if (!Form) return;
  Form->SetCaption(GetProjectInfo(piProductName) + " " + StatusText());
  ProcessMessages();
}
