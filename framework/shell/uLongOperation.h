// What a long operation on the window thread asks of the user interface: the
// busy cursor, pumping pending window events and the closing sound. The
// framework's Qt half installs the hooks; without them nothing happens.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum TCursor : std::int8_t { crDefault = 0, crHourGlass = -11, crAppStart = -19 };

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
