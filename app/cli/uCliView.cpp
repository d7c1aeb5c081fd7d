/*
 * Implements the command-line view of a run or suite. The engine calls RunPlanned, then
 * SetGaugeMax and SetGaugePosition for each pass, then CaseRan. The view draws a throttled
 * progress bar on Terminal.Stream, keeps the test files, turns --force into answers, and stores
 * each finished case. Drawn, DrawnWidth and InterruptEnded are shared by DrawProgress and
 * ClearProgress, so each redraw first erases the previous bar or, after an echoed Ctrl+C, ends the
 * line once.
 */
#include "app/cli/uCliView.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "app/report/uResultText.h"
#include "app/report/uSpeedUnit.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsConsole.h"

void StoreUnlessAsked(const TCliOptions& Options, TBenchmarkResult& Result) {
  if (Options.NoHistory) return;
  // Keeps only the default wait length and replaces the stop test with the process-wide stop
  // signal, not Terminal's hook.
  const THistoryWait Wait{THistoryWait().Milliseconds, [] { return os::StopSignal() != 0; }};
  if (StoreRun(Result, Wait) == TStoreOutcome::Interrupted) Result.Outcome = TRunOutcome::Aborted;
}

void TCliView::RunPlanned(const TBenchmarkPlan& Plan) {
  // DrawProgress needs the block size to turn blocks per second into bytes per second.
  BufferSize = Plan.BufferSize;
  ClearProgress();
  // Quiet is set for --json and for a suite, which leaves standard output to the results.
  if (!Quiet) std::cout << HeaderLine(Plan) << std::endl;
}

void TCliView::SetGaugeMax(std::int64_t Max) {
  GaugeMax = Max;
  // Each pass sets the gauge maximum again, so the speed and time-left clock restarts with every
  // pass.
  StartNs = Terminal.Nanoseconds();
}

void TCliView::SetGaugePosition(std::int64_t Position) {
  // A GaugeMax of 0 never draws, which also keeps DrawProgress from dividing by zero.
  if (ShowProgress && GaugeMax > 0 && RedrawDue(Position)) DrawProgress(Position);
}

// A terminal that is redrawn 25 times a second fills a log of the session with
// megabytes of progress lines; four times a second reads as smoothly.
bool TCliView::RedrawDue(std::int64_t Position) {
  const std::int64_t Now = Terminal.Nanoseconds();
  // Reaching GaugeMax or the first draw after a clear is never skipped. With updates every 40 ms,
  // only every seventh update, the one at 280 ms, passes the 250 ms limit.
  if (Drawn && Position < GaugeMax && Now - DrawnNs < RedrawNanoseconds) return false;
  DrawnNs = Now;
  return true;
}

void TCliView::TestFileUsed(const TTestFile& File) {
  TestFiles.push_back(File);
  if (!Options.Keep) os::SetLeftoverFile(File.Path, File.Facts.Device, File.Facts.Inode);
}

bool TCliView::ConfirmOverwrite(const std::string& FileName) {
  // Without --force, the reason is left in Refusal for the caller, and false refuses the file.
  if (!Options.Force)
    Refusal = FileName + " exists and is not a file that a Torvane write left unchanged; use --force to overwrite it";
  return Options.Force;
}

bool TCliView::ConfirmLowSpace(const std::string& FileName, std::int64_t Needed, std::int64_t Free) {
  if (!Options.Force)
    Refusal = "the write needs " + FormatByteSize(Needed, nsPlain) + " but only " + FormatByteSize(Free, nsPlain) +
              " is free for " + FileName + "; use --force to write anyway";
  return Options.Force;
}

void TCliView::CaseStarting(std::size_t Index, std::size_t Count, const TSuiteCase& Case) {
  // Index is zero-based: the third of five cases shows as "(3/5) name ".
  Label = "(" + std::to_string(Index + 1) + "/" + std::to_string(Count) + ") " + SuiteCaseName(Case) + " ";
}

void TCliView::CaseRan(TBenchmarkResult& Result) {
  ClearProgress();
  // The bar is wiped before storing, so whatever follows starts on a clean row.
  StoreUnlessAsked(Options, Result);
}

void TCliView::ClearProgress() {
  if (!InterruptEnded && ShowProgress && Terminal.StopSignal() == os::InterruptSignal && Terminal.EchoesInterrupt()) {
    // The terminal wrote "^C" where the cursor stood: after the progress line,
    // or at the start of an empty row. Wiping would leave part of it.
    InterruptEnded = true;
    std::fputc('\n', Terminal.Stream);
    std::fflush(Terminal.Stream);
  } else if (Drawn) {
    // %*s writes DrawnWidth spaces, the bar's length plus one, then returns to column 0.
    std::fprintf(Terminal.Stream, "\r%*s\r", DrawnWidth, "");
  }
  Drawn = false;
}

std::string TimeLeftText(std::int64_t Milliseconds) {
  // Rounds to the nearest second, and a negative input counts as 0; for example, 150,400 ms gives
  // "2 min 30 s left".
  const std::int64_t Seconds = RoundDiv(std::max<std::int64_t>(Milliseconds, 0), 1000);
  const std::string Left = " left";
  if (Seconds < 60) return std::to_string(Seconds) + " s" + Left;
  if (Seconds < 3600) return std::to_string(Seconds / 60) + " min " + std::to_string(Seconds % 60) + " s" + Left;
  // From an hour up, the seconds are dropped: 4,000 s gives "1 h 6 min left".
  return std::to_string(Seconds / 3600) + " h " + std::to_string(Seconds / 60 % 60) + " min" + Left;
}

// "[####      ] 40%  120.4 MB/s, 3 s left": the speed so far and the time left at that speed.
void TCliView::DrawProgress(std::int64_t Position) {
  constexpr int Width = 30;
  // The 128-bit products keep large block counts from overflowing. With GaugeMax 1000 and Position
  // 400, 12 of the 30 columns are filled and the bar shows 40%.
  const int Done = int(__int128(Position) * Width / GaugeMax);
  const std::int64_t Ns = Terminal.Nanoseconds() - StartNs;
  std::string Figures;
  if (Ns > 0 && Position > 0) {
    const std::int64_t Speed = std::int64_t(__int128(Position) * BufferSize * 1000000000 / Ns);
    // This assumes the rate so far holds: 2 s spent on 400 of 1000 blocks leaves 2e9 × 600 / 400
    // ns, which is 3,000 ms.
    const std::int64_t LeftMs = std::int64_t(__int128(Ns) * (GaugeMax - Position) / Position / 1000000);
    Figures = "  " + SpeedText(Speed, Options.Units) + ", " + TimeLeftText(LeftMs);
  }
  const std::string Bar = Label + "[" + std::string(std::size_t(Done), '#') +
                          std::string(std::size_t(Width - Done), ' ') + "] " +
                          std::to_string(int(__int128(Position) * 100 / GaugeMax)) + "%" + Figures;
  // The old bar is cleared first, since a shorter new bar would otherwise leave the old one's tail
  // visible.
  ClearProgress();
  std::fputs(("\r" + Bar).c_str(), Terminal.Stream);
  std::fflush(Terminal.Stream);
  Drawn = true;
  DrawnWidth = int(Bar.size()) + 1;
}
