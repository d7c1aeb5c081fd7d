/*
 * Registers the statistics functions under the group "Statistics", each one a function of all
 * argument vectors adapted by Routine to the library's signature. Means and spreads are built from
 * the element-wise vector arithmetic, where a second operand counts by its element sum. Every
 * spread goes through DeviationsOf, which subtracts the arithmetic mean, so they all give an empty
 * result for fewer than two arguments.
 */
#include "framework/numbers/uStatisticsFunctions.h"

#include <cmath>

#include "framework/numbers/uClock.h"
#include "framework/numbers/uNamespace.h"

namespace {

using TArgs = std::span<const TVector>;

TVector Scalar(long double Value) { return TVector(1, Value); }
// The number of arguments, not of their elements.
TVector CountOf(TArgs Args) { return Scalar(static_cast<long double>(Args.size())); }

TVector SumOf(TArgs Args) {
  TVector Sum;
  // Starts empty and VectorAdd pads to the longer length, so [1;2] and [3] sum to [4;2], and no
  // arguments give an empty vector.
  for (const TVector& A : Args) Sum = VectorAdd(Sum, A);
  return Sum;
}

// With no arguments the sum is empty and the count 0, and VectorDiv of an empty vector stays
// empty.
TVector AverageOf(TArgs Args) { return VectorDiv(SumOf(Args), CountOf(Args)); }

TVector GeometricMeanOf(TArgs Args) {
  if (Args.empty()) return {};
  TVector Product = Args[0];
  for (std::size_t i = 1; i < Args.size(); ++i) Product = VectorMul(Product, Args[i]);
  // VectorMul scales by the element sum of each further argument, so [2] and [8] give [16], whose
  // square root is 4. Only element 0 enters the root.
  return Scalar(std::pow(FirstElement(Product), 1.0L / Args.size()));
}

TVector HarmonicMeanOf(TArgs Args) {
  if (Args.empty()) return {};
  TVector Inverses;
  // A zero-sum argument gives an infinite inverse, which drives the mean to 0. For 1, 2 and 4 the
  // inverses sum to 1.75, and the result is 3 / 1.75 ≈ 1.714.
  for (const TVector& A : Args) Inverses = VectorAdd(Inverses, VectorDiv(Scalar(1), A));
  return VectorDiv(CountOf(Args), Inverses);
}

// The argument with the smallest (Sign 1) or largest (Sign -1) element sum; the first of equal ones.
template <int Sign>
TVector ExtremeOf(TArgs Args) {
  const TVector* Best = nullptr;
  for (const TVector& A : Args)
    if (!Best || Sign * ElementSum(A) < Sign * ElementSum(*Best)) Best = &A;
  return Best ? *Best : TVector();
}

// Deviations from the mean; none for fewer than two arguments.
std::vector<TVector> DeviationsOf(TArgs Args) {
  std::vector<TVector> Deviations;
  if (Args.size() < 2) return Deviations;
  const TVector Average = AverageOf(Args);
  for (const TVector& A : Args) Deviations.push_back(VectorSub(A, Average));
  return Deviations;
}

// Mean of F over the deviations' first elements; empty for fewer than two arguments.
template <long double (*F)(long double)>
TVector MeanDeviationOf(TArgs Args) {
  if (Args.size() < 2) return {};
  long double Sum = 0;
  for (const TVector& D : DeviationsOf(Args)) Sum += F(FirstElement(D));
  // The sum is divided by n, not n - 1.
  return Scalar(Sum / Args.size());
}

long double Absolute(long double X) { return std::fabs(X); }
long double Cube(long double X) { return X * X * X; }

TVector VarianceOf(TArgs Args) {
  if (Args.size() < 2) return {};
  TVector Sum;
  for (const TVector& D : DeviationsOf(Args)) Sum = VectorAdd(Sum, VectorSqr(D));
  // For 1 and 3 the mean is 2, the squared deviations are 1 and 1, and the result is 2 / 2 = 1.
  return VectorDiv(Sum, CountOf(Args));
}

TVector StandardDeviationOf(TArgs Args) { return VectorSqrt(VarianceOf(Args)); }
// The square root of variance over mean: for 1 and 3 that is sqrt(1 / 2) ≈ 0.707.
TVector VariationCoefficientOf(TArgs Args) { return VectorSqrt(VectorDiv(VarianceOf(Args), AverageOf(Args))); }

// Population skewness: the third central moment over the cube of the standard deviation.
TVector SkewnessOf(TArgs Args) {
  if (Args.size() < 2) return {};
  // Only element 0 of the variance and of the third moment is used.
  const long double Deviation = std::sqrt(FirstElement(VarianceOf(Args)));
  return Scalar(FirstElement(MeanDeviationOf<Cube>(Args)) / (Deviation * Deviation * Deviation));
}

TVector RandomOf(TArgs Args) {
  constexpr std::int32_t Largest = 2147483647;
  // With no argument, the value of Random for 2147483647 is scaled by that same number. With one,
  // the first element is rounded and passed as the limit.
  if (Args.empty()) return Scalar(static_cast<long double>(Random(Largest)) / Largest);
  return Scalar(Random(RoundToInt(FirstElement(Args[0]))));
}

template <TVector (*F)(TArgs)>
void Routine(TArgs Args, TVector& Result) {
  // Adapts a function that returns its vector to the library's form, which fills Result.
  Result = F(Args);
}

}  // namespace

void AddStatisticsFunctions() {
  const TLibraryFunction Functions[] = {
      {"Count", AnyArgCount, Routine<CountOf>, ReferenceLink("Counting")},
      {"Sum", AnyArgCount, Routine<SumOf>, ReferenceLink("Summation")},
      {"Avg", AnyArgCount, Routine<AverageOf>, ReferenceLink("Arithmetic_mean")},
      {"AvgG", AnyArgCount, Routine<GeometricMeanOf>, ReferenceLink("Geometric_mean")},
      {"AvgH", AnyArgCount, Routine<HarmonicMeanOf>, ReferenceLink("Harmonic_mean")},
      {"Min", AnyArgCount, Routine<ExtremeOf<1>>, ReferenceLink("Maximum_and_minimum")},
      {"Max", AnyArgCount, Routine<ExtremeOf<-1>>, ReferenceLink("Maximum_and_minimum")},
      {"dx", AnyArgCount, Routine<MeanDeviationOf<Absolute>>, ReferenceLink("Average_absolute_deviation")},
      {"Variance0", AnyArgCount, Routine<VarianceOf>, ReferenceLink("Variance")},
      {"ex", AnyArgCount, Routine<StandardDeviationOf>, ReferenceLink("Standard_deviation")},
      {"VarianceCoef", AnyArgCount, Routine<VariationCoefficientOf>, ""},
      {"Skew", AnyArgCount, Routine<SkewnessOf>, ReferenceLink("Skewness")},
      {"Random", AnyArgCount, Routine<RandomOf>, ReferenceLink("Random_number_generation")},
  };
  AddLibrary("Statistics", Functions);
}
