/*
 * Keeps the list of named sound events and plays them. The four desktop events come first,
 * RegisterSounds appends the program's own events, and each play looks up the event, honours the
 * global and per-event switches, and plays either the event's wave, panned by screen position, or
 * the desktop's theme sound. The settings are read when RegisterSoundsOptions registers RWSounds
 * with MainIni, which the dialog and each play that passes the global switch call first; the event
 * keys are written only after SetSoundsChanged. State lives in function statics so that other
 * units can register during start-up.
 */
#include "framework/sound/uSounds.h"

#include <utility>

#include "framework/files/uDIniFile.h"
#include "framework/sound/uSoundOutput.h"
#include "framework/sound/uWave.h"
#include "framework/sound/ufSounds.h"

bool SoundsEnabled = true;
bool MusicEnabled = true;

namespace {

const char* const Section = "Sounds";

struct TSoundsState {
  // The last stereo copy played: the output may still read it.
  std::unique_ptr<TWave> LastPlayed;
  // Registered means RWSounds is registered with MainIni; Changed, set through SetSoundsChanged,
  // lets RWSounds write the event keys.
  bool Registered = false;
  bool Changed = false;
  // Every PlaySoundEvent call, kept until ClearSoundRequests.
  std::vector<TSoundRequest> Requests;
};

// Function statics: controls register their events from their units' start-up.
TSoundsState& State() {
  static TSoundsState Value;
  return Value;
}

// The events that the desktop has sounds for: messages by level and the end of
// a run. Their default is the desktop's sound, so they have no default file.
const std::pair<const char*, const char*> kSystemSounds[] = {{"Question", "SystemQuestion"},
                                                             {"Warning", "SystemExclamation"},
                                                             {"Error", "SystemHand"},
                                                             {"Run Finished", "SystemAsterisk"}};

std::vector<TSound> SystemSounds() {
  std::vector<TSound> List;
  // All bits of Enabled set and no file, so each plays the desktop's sound until the user names a
  // file.
  for (const auto& [Name, Event] : kSystemSounds) List.push_back({nullptr, 0xFF, Name, "", "", Event});
  return List;
}

const TRWOptions& Handler() {
  // Built once, so FreeSounds hands UnregisterRW the same object that RegisterRW got.
  static const TRWOptions Value{&State(), RWSounds};
  return Value;
}

// Loads the event's wave on first use; false when there is nothing to play.
bool LoadEventWave(TSound& Sound) {
  if (!Sound.Wave) {
    Sound.Wave = std::make_unique<TWave>();
    Sound.Wave->LoadFromFile(Sound.FileName);
  }
  // A wave that failed to load stays as an empty object, so later plays return false without
  // reading the file again.
  return !Sound.Wave->Empty();
}

void PlayPanned(const TWave& Wave, int X, int Width) {
  std::int32_t GainL = 0, GainR = 0;
  // A Width of 1000 and X 250 give GainL 49152 and GainR 16384, three quarters to the left.
  PanGains(X, Width, GainL, GainR);
  // The output may still read the previous copy, so it is stopped before LastPlayed is replaced.
  StopSound();
  State().LastPlayed = ToStereo(Wave, GainL, GainR);
  State().LastPlayed->Play();
}

// The desktop's sounds go through the sound theme; everything else to the audio device.
const bool OutputInstalled = (InstallSoundOutput(), true);

}  // namespace

std::vector<TSound>& SoundEvents() {
  // The desktop events take positions 0 to 3, so the first RegisterSounds returns 4.
  static std::vector<TSound> List = SystemSounds();
  return List;
}

int RegisterSounds(const std::vector<std::string>& Names, bool Enabled) {
  const int First = static_cast<int>(SoundEvents().size());
  for (const std::string& Name : Names) {
    const std::string File = "Sounds/" + Name + ".wav";
    // A first call RegisterSounds({"Click", "Drop"}, true) puts "Click" at 4 with
    // "Sounds/Click.wav" as both its file and its default file, and "Drop" at 5.
    SoundEvents().push_back({nullptr, static_cast<std::uint8_t>(Enabled ? 0xFF : 0), Name, File, File, ""});
  }
  return First;
}

// Linear search, so the first match wins when names repeat.
int SoundEventIndex(const std::string& Name) {
  for (std::size_t I = 0; I < SoundEvents().size(); ++I)
    if (SoundEvents()[I].Name == Name) return static_cast<int>(I);
  return -1;
}

void PlaySoundEvent(int Index, int X, int Width) {
  // OutputInstalled was initialised during this unit's static initialisation, which called
  // InstallSoundOutput.
  static_cast<void>(OutputInstalled);
  // Recorded before any check, so tests see the request even with sounds off or a bad index.
  State().Requests.push_back({Index, X, Width});
  if (!SoundsEnabled) return;
  // The settings are read before the event's switch and file are consulted.
  RegisterSoundsOptions();
  if (Index < 0 || Index >= static_cast<int>(SoundEvents().size())) return;
  TSound& Sound = SoundEvents()[static_cast<std::size_t>(Index)];
  if (!Sound.Enabled) return;
  // An event without a file plays the desktop's default sound, unpanned.
  if (Sound.FileName.empty())
    PlayWindowsSound(".Default");
  else if (LoadEventWave(Sound))
    PlayPanned(*Sound.Wave, X, Width);
}

void PlaySystemSound(const std::string& Event) {
  if (!SoundsEnabled) return;
  RegisterSoundsOptions();
  for (TSound& Sound : SoundEvents()) {
    // The first event that stands for Event decides.
    if (Sound.SystemEvent != Event) continue;
    if (!Sound.Enabled) return;
    // With no file given, the loop is left and the desktop's own sound plays below, as it does for
    // an Event that no entry stands for.
    if (Sound.FileName.empty()) break;
    StopSound();
    // A user's file for a desktop event plays unpanned; a file that fails to load plays nothing,
    // not the desktop's sound.
    if (LoadEventWave(Sound)) Sound.Wave->Play();
    return;
  }
  PlayWindowsSound(Event);
}

void PlayMessageSound(TMessageLevel Level) {
  switch (Level) {
    case mlConfirmation:
      return PlaySystemSound("SystemQuestion");
    case mlDebug:
    case mlInformation:
    // Debug and information messages share the warning's sound.
    case mlWarning:
      return PlaySystemSound("SystemExclamation");
    case mlError:
    case mlFatalError:
      return PlaySystemSound("SystemHand");
    default:
      return;
  }
}

void RWSounds(bool Save) {
  if (!MainIni) return;
  MainIni->RWBoolean(Section, "Enabled", Save, SoundsEnabled);
  MainIni->RWBoolean(Section, "Music", Save, MusicEnabled);
  // The two switches are always written; the event keys only after the window has changed one, so
  // untouched events leave no keys in the file.
  if (Save && !State().Changed) return;
  for (TSound& Sound : SoundEvents()) {
    const std::string Before = Sound.FileName;
    MainIni->RWString(Section, Sound.Name, Save, Sound.FileName);
    MainIni->RWByteBool(Section, Sound.Name + " Enabled", Save, Sound.Enabled);
    // A file named anew is loaded at its next use.
    if (Sound.FileName != Before) Sound.Wave.reset();
  }
  // After a read, RefreshSoundsDialog brings the window up to date.
  if (!Save) RefreshSoundsDialog();
}

void RegisterSoundsOptions() {
  // Done once, or again after FreeSounds cleared the flag; without MainIni the flag stays clear,
  // so a later call can still register.
  if (State().Registered || !MainIni) return;
  State().Registered = true;
  MainIni->RegisterRW(Handler());
}

void SetSoundsChanged() { State().Changed = true; }

void ShowSoundsDialog() {
  RegisterSoundsOptions();
  ExecuteSoundsDialog();
}

void FreeSounds() {
  // The sound stops first, because the output may be reading LastPlayed or an event's wave.
  StopSound();
  if (State().Registered && MainIni) MainIni->UnregisterRW(Handler());
  State().Registered = false;
  State().Changed = false;
  State().LastPlayed.reset();
  for (TSound& Sound : SoundEvents()) Sound.Wave.reset();
  FreeSoundOutput();
}

const std::vector<TSoundRequest>& SoundRequests() { return State().Requests; }

void ClearSoundRequests() { State().Requests.clear(); }
