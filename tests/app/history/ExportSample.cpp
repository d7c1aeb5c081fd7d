// Stores runs whose texts hold commas, quotes, line breaks, bytes that are no
// UTF-8 and what a spreadsheet would run as a formula in a fresh history in the
// folder given, then writes them out as runs.csv and runs.json for
// tests/app/history_formats.py to read back.
#include <fstream>
#include <iostream>

#include "app/history/uExport.h"
#include "app/history/uHistory.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: torvane-export-sample FOLDER\n";
    return 2;
  }
  const std::string Folder = std::string(argv[1]) + "/";
  // Kept in step with the names history_formats.py expects.
  const std::vector<std::string> Names = {"/tmp/plain.tmp",
                                          "/tmp/a,b.tmp",
                                          "/tmp/say \"hi\".tmp",
                                          "/tmp/two\nlines.tmp",
                                          "/tmp/all, \"of\"\r\nit \xe2\x82\xac.tmp",
                                          "/tmp/bad\xff.tmp",
                                          "/tmp/bad\xfe.tmp",
                                          "/tmp/back\\slash\\xff.tmp"};
  const std::vector<std::string> Errors = {
      "=HYPERLINK(\"http://example.com\")", "+1", "-2", "@SUM(A1)", "\tx", "plain"};
  THistory History;
  if (!History.Open(Folder + "history.sqlite")) return 1;
  for (std::size_t i = 0; i < Names.size(); ++i) {
    TBenchmarkResult Result;
    Result.Plan.Test = i % 2 ? TBenchmarkTest::Write : TBenchmarkTest::Read;
    Result.Plan.FileName = Names[i];
    Result.Plan.BufferSize = 4096;
    Result.Plan.BlockCount = 256;
    Result.Plan.FileSize = 4096 * 256;
    Result.Bytes = Result.Plan.FileSize;
    Result.Speed = 1000000 * std::int64_t(i + 1);
    Result.Iops = 250 * std::int64_t(i + 1);
    for (int Block = 0; Block < 256; ++Block) Result.Latency.Add(10000 + Block * 10);
    Result.Notes = {"Note " + std::to_string(i) + ", with \"quotes\"."};
    Result.ErrorText = Errors[i % Errors.size()];
    const os::TDeviceFacts Device = {"/", "ext4", "/dev/sda" + std::to_string(i), "Disk, \"Pro\"\nX", 512, 4096, 1};
    std::string Error;
    if (!History.Add(Result, Device, Error)) {
      std::cerr << Error << "\n";
      return 1;
    }
  }
  const std::vector<THistoryRun> Runs = History.Runs();
  std::ofstream(Folder + "runs.csv", std::ios::binary) << ExportCsv(Runs);
  std::ofstream(Folder + "runs.json", std::ios::binary) << ExportJson(Runs);
  return 0;
}
