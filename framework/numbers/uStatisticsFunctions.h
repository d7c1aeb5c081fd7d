// The statistics library of the function namespace: counts, sums, means,
// extremes and spreads over any number of arguments, and random numbers.
#pragma once

// Registers the group "Statistics".
void AddStatisticsFunctions();
