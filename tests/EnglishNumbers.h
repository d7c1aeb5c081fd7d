// English number formats for as long as the object lives, so the texts a test
// compares read the same on every machine.
#pragma once

#include "framework/numbers/uOutputFormat.h"

class EnglishNumbers {
 public:
  EnglishNumbers() : Saved(NumberLocale) { NumberLocale = TNumberLocale{".", ",", 3, 0, "-", 1, 1, ";", ":"}; }
  ~EnglishNumbers() { NumberLocale = Saved; }
  EnglishNumbers(const EnglishNumbers&) = delete;
  EnglishNumbers& operator=(const EnglishNumbers&) = delete;

 private:
  TNumberLocale Saved;
};
