#include "framework/shell/uDictionary.h"

// FIXME: dictionaries are not loaded yet, so every text stays as written.
std::string Translate(const std::string& Text) { return Text; }
