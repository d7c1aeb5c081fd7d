// Translation of user-interface texts through the installed translator (the
// language dictionary installs itself at start-up); without one every text is
// returned unchanged.
#pragma once

#include <string>

class TTranslator {
 public:
  virtual ~TTranslator() = default;
  virtual std::string TranslateText(const std::string& Text) = 0;

 protected:
  TTranslator() = default;
  TTranslator(const TTranslator&) = default;
  TTranslator& operator=(const TTranslator&) = default;
};

// The application's translator, or none.
extern TTranslator* Translator;

std::string Translate(const std::string& Text);
