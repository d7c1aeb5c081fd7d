// The ranks of an MPI job as torvane-mpi uses them: who this process is, the
// gates at which all ranks start together, the stop that one rank raises for
// all, a clock common to the ranks, and the gathering of each rank's record.
// The only unit besides the program's main file that speaks MPI.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TMpiLink {
 public:
  // Starts MPI (a program started without mpirun is a job of one rank).
  TMpiLink(int& Argc, char**& Argv);
  ~TMpiLink();
  TMpiLink(const TMpiLink&) = delete;
  TMpiLink& operator=(const TMpiLink&) = delete;

  int Rank() const { return FRank; }
  int Size() const { return FSize; }

  // Every rank waits here until all have come, then all go on together: true.
  // False at once when a rank has stopped the run (before or while waiting);
  // a stop signal while waiting stops it.
  // Every rank passes the same gates unless the run stops.
  bool Gate();
  // The last meeting: waits for every rank however its run ended, passing on
  // stops meanwhile. After it the ranks gather.
  void Finish();
  // This rank ends the run for all: the others learn it at their next Poll or gate.
  void RaiseStop();
  // True once any rank has stopped the run.
  bool Poll();
  // The rank that stopped the run first as rank 0 learnt it, -1 when none did.
  int StoppedBy() const { return FStoppedBy; }

  // Measures this rank's clock against rank 0's with a few round trips each
  // (the shortest taken): after it, CommonNanoseconds is on rank 0's clock.
  // Every rank calls it once, before the first gate.
  void SynchroniseClock();
  // The monotonic clock of this process, in nanoseconds on rank 0's clock.
  std::int64_t CommonNanoseconds() const;

  // On rank 0 every rank's Text in rank order; on the others nothing. Every
  // rank calls it once, after Finish.
  std::vector<std::string> Gather(const std::string& Text);
  // Rank 0's Value on every rank.
  int Broadcast(int Value);
  // Ends every rank of the job at once with Code, for a failure before the
  // ranks can meet (nothing of the run exists yet).
  [[noreturn]] void Abort(int Code);

 private:
  void Pump();
  void Handle(int Source, const int* Message);
  void SendToRoot(int Kind, int Value);
  void SendToAll(int Kind, int Value);
  bool Wait(int Gate, bool Stoppable);

  int FRank = 0;
  int FSize = 1;
  int NextGate = 0;
  bool Stopped = false;
  int FStoppedBy = -1;
  int LastGo = -1;
  std::map<int, int> Arrived;  // on rank 0: of each gate, the other ranks that came
  std::int64_t Offset = 0;     // rank 0's clock less this rank's
};
