// The logic library of the function namespace: the truth constants and the
// bitwise operations on values rounded to 64-bit integers.
#pragma once

// Registers the group "Logic".
void AddLogicFunctions();
