// The single-instance guard: a second start of the same program file hands its
// command line to the copy that runs, which comes to the front and applies it.
#pragma once

#include <string>

// False when another copy of this program file runs and has been handed this
// process's command line (the caller then ends with exit code 1). True when
// this is the one copy, which from now on takes the command lines of later starts.
bool InitInstance();
// Takes no more command lines (the framework's shut-down).
void FinalizeInstance();
// The name the copies of one program file share: its path without the slashes.
std::string InstanceName();
