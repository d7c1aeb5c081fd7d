// A hook for measuring scripts: the window runs one test by itself, prints the
// panel's lines to standard output and closes. Set TORVANE_AUTORUN to
//   Read|Write|Memory;FILE;SIZE;UNIT;BUFFER[;Buffer][;Random][;WriteThrough]
// (UNIT one of bytes, KiB, MiB, GiB, TiB; the words after BUFFER press those toggles).
#pragma once

class TfMain;

// Schedules the run for when the message loop starts; false when the variable is
// unset or malformed (then the window behaves as usual).
bool ScheduleAutoRun(TfMain& Form);
