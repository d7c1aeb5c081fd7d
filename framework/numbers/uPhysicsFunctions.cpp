#include "framework/numbers/uPhysicsFunctions.h"

#include "framework/numbers/uNamespace.h"

namespace {

constexpr long double StandardGravity = 9.80665L;  // m/s^2 at the surface
constexpr long double EarthRadius = 6378000;       // m

void SpeedOfLight(TVector& Result) { Result.assign(1, 299792458); }

// At a distance x (m) from the centre of the earth the pull falls with the square of x.
void Gravity(std::span<const TVector> Args, TVector& Result) {
  Result.clear();
  if (Args.empty()) {
    Result.assign(1, StandardGravity);
    return;
  }
  const long double Distance = FirstElement(Args[0]);
  if (Distance > 0) {
    const long double Ratio = EarthRadius / Distance;
    Result.assign(1, StandardGravity * Ratio * Ratio);
  }
}

}  // namespace

void AddPhysicsFunctions() {
  const TLibraryFunction Functions[] = {
      {"C", 0, SpeedOfLight, ReferenceLink("Speed_of_light")},
      {"Gravity", AnyArgCount, Gravity, ReferenceLink("Gravity_of_Earth")},
  };
  AddLibrary("Physics", Functions);
}
