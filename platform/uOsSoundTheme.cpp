#include "platform/uOsSoundTheme.h"

#include <canberra.h>

namespace os {

namespace {

// One context for the process: it keeps its connection to the sound server.
// Never freed, so no sound still playing loses it at exit.
ca_context* Context(int& Error) {
  static ca_context* Shared = nullptr;
  Error = CA_SUCCESS;
  if (Shared) return Shared;
  Error = ca_context_create(&Shared);
  if (Error != CA_SUCCESS) {
    Shared = nullptr;
    return nullptr;
  }
  ca_context_change_props(Shared, CA_PROP_APPLICATION_NAME, "Torvane", CA_PROP_APPLICATION_ID, "torvane", nullptr);
  return Shared;
}

}  // namespace

std::string PlayThemeSound(const std::string& EventId) {
  int Error = CA_SUCCESS;
  ca_context* Ctx = Context(Error);
  if (Ctx) Error = ca_context_play(Ctx, 0, CA_PROP_EVENT_ID, EventId.c_str(), nullptr);
  return Error == CA_SUCCESS ? std::string() : std::string(ca_strerror(Error)) + " (ca_context_play)";
}

}  // namespace os
