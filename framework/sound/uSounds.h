// The framework's named sound events: each a wave file with an on/off switch,
// played panned to the screen position of the control that caused it; the
// desktop's event sounds of messages and finished runs; the global "Sounds"
// and "Music" switches; all kept in section "Sounds" of the settings file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/messages/uMessageLevel.h"

class TWave;

struct TSound {
  // Loaded on first use; kept also when loading failed, so a bad file is reported once.
  std::unique_ptr<TWave> Wave;
  // 0 or all bits set, as the settings file stores it.
  std::uint8_t Enabled = 0;
  std::string Name;
  // Relative to the program folder when inside it; empty plays the desktop's sound.
  std::string FileName;
  std::string DefaultFileName;
  // The desktop's event ("SystemHand") that this event stands for; empty for the framework's own.
  std::string SystemEvent;
};

// Appends one event per name, with FileName "Sounds/" + Name + ".wav", and
// returns the position of the first.
int RegisterSounds(const std::vector<std::string>& Names, bool Enabled);
// Position of the named event; -1 when none has that name.
int SoundEventIndex(const std::string& Name);
// The events in registration order.
std::vector<TSound>& SoundEvents();

// The global switches; "Music" is kept for programs that play music.
extern bool SoundsEnabled;
extern bool MusicEnabled;

// X is the horizontal centre of the calling control on its monitor's work
// area, Width that work area's width - 1.
void PlaySoundEvent(int Index, int X, int Width);
// The sound of a desktop event ("SystemQuestion", "SystemExclamation",
// "SystemHand" for messages, "SystemAsterisk" at the end of a run): the file
// the user gave its event, else the desktop's own sound.
void PlaySystemSound(const std::string& Event);
// PlaySystemSound of the event of a message level; none for mlNone.
void PlayMessageSound(TMessageLevel Level);

// Reads (Save false) or writes section "Sounds". Event keys are written only
// once the sounds window has changed an event.
void RWSounds(bool Save);
// Registers RWSounds with MainIni (which reads the section) unless done or no MainIni exists.
void RegisterSoundsOptions();
// The window of the events, modal.
void ShowSoundsDialog();
// Marks that the window changed an event, so the event keys are written.
void SetSoundsChanged();
// At shutdown: stops the sound, writes the settings, releases the waves and the audio device.
void FreeSounds();

// What PlaySoundEvent was asked, oldest first, for tests.
struct TSoundRequest {
  int Index;
  int X;
  int Width;
};
const std::vector<TSoundRequest>& SoundRequests();
void ClearSoundRequests();
