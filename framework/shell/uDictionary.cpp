/*
 * Passes a text through the installed translator, or returns it unchanged.
 */
#include "framework/shell/uDictionary.h"

TTranslator* Translator = nullptr;

std::string Translate(const std::string& Text) { return Translator ? Translator->TranslateText(Text) : Text; }
