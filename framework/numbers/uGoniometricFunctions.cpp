/*
 * Registers pi and the circular and hyperbolic functions, with their inverses, as one library
 * group. Each one-argument entry applies a plain long double wrapper of the standard function to
 * the first element of its argument through OfFirstElement; PI takes no arguments.
 */
#include "framework/numbers/uGoniometricFunctions.h"

#include <cmath>

#include "framework/numbers/uNamespace.h"

namespace {

// Written as a long double literal so the constant keeps long double precision.
void Pi(TVector& Result) { Result.assign(1, 3.1415926535897932385L); }

// std::sin and the others are overloaded, so a single named function gives the template one
// address to take; angles are in radians.
long double Sin(long double X) { return std::sin(X); }
long double Cos(long double X) { return std::cos(X); }
long double Tan(long double X) { return std::tan(X); }
// The standard functions return NaN outside -1..1 here, and ArcCosh does so below 1.
long double ArcSin(long double X) { return std::asin(X); }
long double ArcCos(long double X) { return std::acos(X); }
long double Sinh(long double X) { return std::sinh(X); }
long double Cosh(long double X) { return std::cosh(X); }
long double Tanh(long double X) { return std::tanh(X); }
long double ArcSinh(long double X) { return std::asinh(X); }
long double ArcCosh(long double X) { return std::acosh(X); }
long double ArcTanh(long double X) { return std::atanh(X); }

}  // namespace

void AddGoniometricFunctions() {
  // The second field is each entry's fixed argument count.
  const TLibraryFunction Functions[] = {
      {"PI", 0, Pi, ReferenceLink("Pi")},
      {"Sin", 1, OfFirstElement<Sin>, ReferenceLink("Sine_and_cosine")},
      {"Cos", 1, OfFirstElement<Cos>, ReferenceLink("Sine_and_cosine")},
      {"Tan", 1, OfFirstElement<Tan>, ReferenceLink("Trigonometric_functions")},
      {"ArcSin", 1, OfFirstElement<ArcSin>, ReferenceLink("Inverse_trigonometric_functions")},
      {"ArcCos", 1, OfFirstElement<ArcCos>, ReferenceLink("Inverse_trigonometric_functions")},
      {"Sinh", 1, OfFirstElement<Sinh>, ReferenceLink("Hyperbolic_functions")},
      {"Cosh", 1, OfFirstElement<Cosh>, ReferenceLink("Hyperbolic_functions")},
      {"Tanh", 1, OfFirstElement<Tanh>, ReferenceLink("Hyperbolic_functions")},
      {"ArcSinh", 1, OfFirstElement<ArcSinh>, ReferenceLink("Inverse_hyperbolic_functions")},
      {"ArcCosh", 1, OfFirstElement<ArcCosh>, ReferenceLink("Inverse_hyperbolic_functions")},
      {"ArcTanh", 1, OfFirstElement<ArcTanh>, ReferenceLink("Inverse_hyperbolic_functions")},
  };
  AddLibrary("Goniometic", Functions);
}
