#include "framework/sound/uSounds.h"

namespace {

struct TSound {
  std::string Name;
  bool Enabled;
};

// Function statics: controls register their events from their units' start-up.
std::vector<TSound>& Sounds() {
  static std::vector<TSound> List;
  return List;
}

std::vector<TSoundRequest>& Requests() {
  static std::vector<TSoundRequest> List;
  return List;
}

}  // namespace

int RegisterSounds(const std::vector<std::string>& Names, bool Enabled) {
  const int First = static_cast<int>(Sounds().size());
  for (const std::string& Name : Names) Sounds().push_back({Name, Enabled});
  return First;
}

int SoundEventIndex(const std::string& Name) {
  for (std::size_t I = 0; I < Sounds().size(); ++I)
    if (Sounds()[I].Name == Name) return static_cast<int>(I);
  return -1;
}

// FIXME: plays the event's wave panned by X within Width once wave playback exists.
void PlaySoundEvent(int Index, int X, int Width) { Requests().push_back({Index, X, Width}); }

const std::vector<TSoundRequest>& SoundRequests() { return Requests(); }

void ClearSoundRequests() { Requests().clear(); }
