// torvane-mpi's run in every rank: each rank's file or share of one file, the
// common start at a gate, the stop that one rank's failure or a signal raises
// for all, the deletion of what the run made, and rank 0's report and history.
#pragma once

#include "app/cli/uCliArguments.h"
#include "app/mpi/uMpiArguments.h"

class TMpiLink;

// Runs the test in this rank, the log and the clock started; the exit status,
// the same in every rank.
int RunMpiTest(TMpiLink& Link, const TCliOptions& Options, const TMpiOptions& Mpi);
