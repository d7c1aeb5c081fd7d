/*
 * Builds each level's display name once, from the spelling of its enumerator, and returns it by
 * level.
 */
#include "framework/messages/uMessageLevel.h"

#include <array>

namespace {

// "mlFatalError" -> "Fatal Error": drop the prefix, a blank before each capital after a lower-case letter.
std::string DisplayName(const std::string& Identifier) {
  std::string Name;
  // Starting at index 2 skips the "ml" prefix, and i > 2 keeps a blank off the front of the name.
  for (std::size_t i = 2; i < Identifier.size(); ++i) {
    char c = Identifier[i];
    if (i > 2 && c >= 'A' && c <= 'Z' && Identifier[i - 1] >= 'a' && Identifier[i - 1] <= 'z') Name += ' ';
    Name += c;
  }
  return Name;
}

}  // namespace

const std::string& MessageLevelStr(TMessageLevel Level) {
  static const std::array<std::string, 7> Names = {DisplayName("mlConfirmation"), DisplayName("mlDebug"),
                                                   DisplayName("mlInformation"),  DisplayName("mlWarning"),
                                                   DisplayName("mlError"),        DisplayName("mlFatalError"),
                                                   DisplayName("mlNone")};
  // A value past mlNone, cast into the enum, gets "None" instead of reading beyond the seven
  // names.
  return Names[Level <= mlNone ? Level : mlNone];
}
