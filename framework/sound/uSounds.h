// The framework's named sound events, played panned to the screen position of
// the control that caused them.
// FIXME: a stand-in that records each request and plays nothing, until the
// events get their wave files, settings and window.
#pragma once

#include <string>
#include <vector>

// Appends one event per name and returns the position of the first.
int RegisterSounds(const std::vector<std::string>& Names, bool Enabled);
// Position of the named event; -1 when none has that name.
int SoundEventIndex(const std::string& Name);

// X is the horizontal centre of the calling control on its monitor's work
// area, Width that work area's width - 1.
void PlaySoundEvent(int Index, int X, int Width);

// What PlaySoundEvent was asked, oldest first, for tests.
struct TSoundRequest {
  int Index;
  int X;
  int Width;
};
const std::vector<TSoundRequest>& SoundRequests();
void ClearSoundRequests();
