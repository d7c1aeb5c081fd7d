// torvane-cli's sizes as storage benchmarks are typed: a number or formula with
// an optional unit suffix (4k, 1.5GiB), read as a run reads them, refused with a
// line that names the option, the text and what is expected.
#pragma once

#include <string>

#include "app/engine/uRunPlan.h"

// A size text with its unit suffix read off.
struct TCliSize {
  std::string Number;  // what is left: the number or formula
  int UnitIndex = -1;  // into SizeUnitNames; -1 when no suffix was read off
};

// A trailing k, M, G or T, with or without "iB", in any letter case, is the
// unit of the whole text before it ("2*512k" is (2*512) KiB), read off only
// when the text does not parse as it stands and what is left does. The words
// min and max take no unit.
TCliSize ReadUnitSuffix(const std::string& Text);

// The option names as typed, for the messages.
struct TSizeOptionNames {
  std::string Size = "--size";
  std::string Buffer = "--buffer";
};

// Reads the suffixes of the file size and block size into Settings: the file
// size's becomes its unit, the block size's a factor of its formula. UnitTyped:
// --unit was given, which a file size with a unit of its own refuses. Then
// checks both as a run reads them. The error line, or empty when a run takes both.
std::string ReadCliSizes(TBenchmarkSettings& Settings, bool UnitTyped, const TSizeOptionNames& Names = {});
