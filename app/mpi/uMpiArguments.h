// torvane-mpi's command line: its own options (a file shared by the ranks,
// the stonewall) taken out before torvane-cli's test options are read, and
// what each rank makes of them: its file name and where its blocks lie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/cli/uCliArguments.h"

struct TMpiOptions {
  bool SharedFile = false;       // all ranks use one file, each its own blocks
  bool Interleaved = false;      // with SharedFile: block i of the file belongs to rank i mod N
  std::int64_t StonewallMs = 0;  // 0: every rank moves all its blocks
  bool Help = false;
  bool Version = false;
  bool FileGiven = false;
  // The arguments left for torvane-cli's reader, the program's name first.
  std::vector<std::string> Rest;
};

// Takes torvane-mpi's own options out of Args (the program's name first); false
// with Error for a bad value.
bool SplitArguments(const std::vector<std::string>& Args, TMpiOptions& Mpi, std::string& Error);

// What the test options and the options of torvane-mpi refuse together; empty when they fit.
std::string MpiContradiction(const TCliOptions& Options, const TMpiOptions& Mpi);

// Name with "%r" made the rank, "%h" the host name and "%%" a single "%".
std::string RankFileName(const std::string& Name, int Rank, const std::string& Host);

// Where rank Rank of Ranks puts its blocks of a plan of BlockCount blocks of
// BufferSize bytes: a segment of its own, or every Ranks-th block from its own.
TFileShare RankShare(const TMpiOptions& Mpi, int Rank, int Ranks, std::int64_t BlockCount, std::int64_t BufferSize);

// Says Message and how to get help on stderr; the status for it (ExitUsage).
int RefuseArguments(const std::string& Message);

// torvane-mpi's help: how it is started, its own options, then torvane-cli's
// help for the test options (CliHelp as torvane-cli prints it).
std::string MpiHelp(const std::string& CliHelp);
