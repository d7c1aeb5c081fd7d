/*
 * Keeps one set of user-interface hooks and routes the busy cursor, event pumping and the closing
 * sound through them; each call checks its hook and does nothing when it is empty.
 */
#include "framework/shell/uLongOperation.h"

#include <utility>

namespace {

// The hooks are a function-local static, so they exist at first use whatever the order of static
// initialization.
TLongOperationHooks& Hooks() {
  static TLongOperationHooks Instance;
  return Instance;
}

void SetCursor(TCursor Cursor) {
  if (Hooks().SetCursor) Hooks().SetCursor(Cursor);
}

}  // namespace

TLongOperationHooks SetLongOperationHooks(TLongOperationHooks NewHooks) {
  return std::exchange(Hooks(), std::move(NewHooks));
}

void ProcessMessages() {
  if (Hooks().ProcessMessages) Hooks().ProcessMessages();
}

void BeginLongOperation(bool Background) { SetCursor(Background ? crAppStart : crHourGlass); }

void EndLongOperation(bool Sound) {
  if (Sound && Hooks().PlaySystemSound) Hooks().PlaySystemSound("SystemAsterisk");
  SetCursor(crDefault);
}
