// The desktop's event sounds: a freedesktop sound-theme event played through
// libcanberra, which finds the theme's file and plays it on its own thread.
#pragma once

#include <string>

namespace os {

// Starts the theme's sound for EventId ("dialog-information", "bell") and
// returns at once. Empty on success, else libcanberra's text of the failure
// (no sound device, no such sound in the theme).
std::string PlayThemeSound(const std::string& EventId);

}  // namespace os
