/*
 * Ties the ranks of an MPI job together through rank 0. Gate arrivals and stops travel to rank 0
 * as two-int messages on Tag, and rank 0 answers each gate with Go and relays every stop. Those
 * messages are received only in Pump, which Wait and Poll call, so a rank learns of a stop only at
 * a gate, at Finish or at a Poll. The clock exchange, Gather and Broadcast are blocking exchanges
 * that every rank must enter.
 */
#include "app/mpi/uMpiLink.h"

#include <mpi.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "framework/numbers/uClock.h"
#include "platform/uOsConsole.h"

namespace {

// Every message is two ints, kind and value, on one tag: arrivals and stops go
// to rank 0, which answers each gate with Go and passes every stop on to all.
constexpr int Tag = 7301;
// The clock exchange has a tag of its own, so Pump, which probes only Tag, never takes a clock
// message.
constexpr int ClockTag = 7302;
enum TKind : int { kArrive, kGo, kStop };
// This number lies outside the gate numbers, which count up from 0, and differs from LastGo's
// starting -1, so a Go for it matches no other gate.
constexpr int FinishGate = -2;
constexpr int ClockRounds = 8;
// A rank that waits looks for messages this often; a spinning wait would take
// the processor from ranks still moving data on a machine with more ranks than cores.
constexpr std::chrono::microseconds WaitStep{50};

std::int64_t LocalNanoseconds() { return TicksToNanoseconds(PerformanceCounter()); }

}  // namespace

TMpiLink::TMpiLink(int& Argc, char**& Argv) {
  MPI_Init(&Argc, &Argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &FRank);
  MPI_Comm_size(MPI_COMM_WORLD, &FSize);
}

TMpiLink::~TMpiLink() { MPI_Finalize(); }

void TMpiLink::SendToRoot(int Kind, int Value) {
  const int Message[2] = {Kind, Value};
  MPI_Send(Message, 2, MPI_INT, 0, Tag, MPI_COMM_WORLD);
}

void TMpiLink::SendToAll(int Kind, int Value) {
  const int Message[2] = {Kind, Value};
  for (int Other = 1; Other < FSize; ++Other) MPI_Send(Message, 2, MPI_INT, Other, Tag, MPI_COMM_WORLD);
}

// Only the first stop counts. Rank 0 relays a stop from another rank to all other ranks, including
// the one that raised it; that rank's Stopped flag is already set, so it ignores the echo.
void TMpiLink::Handle(int Source, const int* Message) {
  if (Message[0] == kArrive) {
    ++Arrived[Message[1]];
  } else if (Message[0] == kGo) {
    LastGo = Message[1];
  } else if (!Stopped) {
    Stopped = true;
    FStoppedBy = Message[1];
    if (FRank == 0 && Source != 0) SendToAll(kStop, Message[1]);
  }
}

void TMpiLink::Pump() {
  for (;;) {
    int Pending = 0;
    MPI_Status Status;
    MPI_Iprobe(MPI_ANY_SOURCE, Tag, MPI_COMM_WORLD, &Pending, &Status);
    if (!Pending) return;
    int Message[2];
    MPI_Recv(Message, 2, MPI_INT, Status.MPI_SOURCE, Tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    Handle(Status.MPI_SOURCE, Message);
  }
}

// Rank 0 opens the gate once it has counted FSize - 1 arrivals. In a job of one rank,
// Arrived[Number] is 0 at once, so the gate passes with no messages. Stopped is checked before
// LastGo, so a stop wins when both arrive in one pump.
bool TMpiLink::Wait(int Number, bool Stoppable) {
  if (FRank != 0) SendToRoot(kArrive, Number);
  for (;;) {
    Pump();
    if (Stoppable && os::StopSignal() != 0) RaiseStop();
    if (Stoppable && Stopped) return false;
    if (FRank != 0 && LastGo == Number) return true;
    if (FRank == 0 && Arrived[Number] == FSize - 1) {
      Arrived.erase(Number);
      SendToAll(kGo, Number);
      return true;
    }
    std::this_thread::sleep_for(WaitStep);
  }
}

bool TMpiLink::Gate() { return Wait(NextGate++, true); }

void TMpiLink::Finish() { Wait(FinishGate, false); }

void TMpiLink::RaiseStop() {
  if (Stopped) return;
  Stopped = true;
  FStoppedBy = FRank;
  if (FRank == 0)
    SendToAll(kStop, 0);
  else
    SendToRoot(kStop, FRank);
}

bool TMpiLink::Poll() {
  Pump();
  return Stopped;
}

void TMpiLink::SynchroniseClock() {
  std::int64_t Times[2];
  if (FRank == 0) {
    for (int Other = 1; Other < FSize; ++Other)
      for (int Round = 0; Round < ClockRounds; ++Round) {
        MPI_Recv(Times, 2, MPI_INT64_T, Other, ClockTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        Times[1] = LocalNanoseconds();
        MPI_Send(Times, 2, MPI_INT64_T, Other, ClockTag, MPI_COMM_WORLD);
      }
    return;
  }
  std::int64_t Shortest = -1;
  for (int Round = 0; Round < ClockRounds; ++Round) {
    Times[0] = LocalNanoseconds();
    MPI_Send(Times, 2, MPI_INT64_T, 0, ClockTag, MPI_COMM_WORLD);
    MPI_Recv(Times, 2, MPI_INT64_T, 0, ClockTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    const std::int64_t Back = LocalNanoseconds();
    // Rank 0 read its clock about half way through the round trip.
    if (Shortest < 0 || Back - Times[0] < Shortest) {
      Shortest = Back - Times[0];
      Offset = Times[1] - (Times[0] + Back) / 2;
    }
  }
}

std::int64_t TMpiLink::CommonNanoseconds() const { return LocalNanoseconds() + Offset; }

std::vector<std::string> TMpiLink::Gather(const std::string& Text) {
  int Length = int(Text.size());
  std::vector<int> Lengths(std::size_t(FRank == 0 ? FSize : 0));
  // Lengths are gathered first so that rank 0 can size the buffer. Lengths 3, 5 and 2 give starts
  // 0, 3 and 8 and a total of 10. On other ranks, Lengths stays empty and an empty vector comes
  // back.
  MPI_Gather(&Length, 1, MPI_INT, Lengths.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
  std::vector<int> Starts(Lengths.size());
  int Total = 0;
  for (std::size_t i = 0; i < Lengths.size(); ++i) {
    Starts[i] = Total;
    Total += Lengths[i];
  }
  std::string All(std::size_t(Total), '\0');
  MPI_Gatherv(Text.data(), Length, MPI_CHAR, All.data(), Lengths.data(), Starts.data(), MPI_CHAR, 0, MPI_COMM_WORLD);
  std::vector<std::string> Texts;
  for (std::size_t i = 0; i < Lengths.size(); ++i)
    Texts.push_back(All.substr(std::size_t(Starts[i]), std::size_t(Lengths[i])));
  return Texts;
}

void TMpiLink::Abort(int Code) {
  MPI_Abort(MPI_COMM_WORLD, Code);
  // This keeps the function from returning if MPI_Abort ever does.
  std::_Exit(Code);
}

int TMpiLink::Broadcast(int Value) {
  MPI_Bcast(&Value, 1, MPI_INT, 0, MPI_COMM_WORLD);
  return Value;
}
