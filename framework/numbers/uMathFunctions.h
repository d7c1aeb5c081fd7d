// The arithmetic library of the function namespace: the variable x, the
// conditional test, comparisons, the operators and the usual scalar functions.
#pragma once

#include "framework/numbers/uVector.h"

// The value of the name "x"; nothing in the program assigns it, so it stays empty.
extern TVector VariableX;

// Registers the groups "Variable", "Conditional Tests" and "Arithmetic".
void AddMathFunctions();

// x!: Gamma(x + 1) for a fractional x; for a whole x >= 0 the product up to x
// (+inf above 1754); 1 for a negative whole x.
long double Factorial(long double X);
// The Gamma function (Cephes approximation).
long double Gamma(long double X);
