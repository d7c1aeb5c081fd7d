// torvane-history-shot: fills a history of its own with sample runs, shows the
// History window over it with two runs selected and saves a picture of it, for
// scripts/screenshot-history.sh.
//   torvane-history-shot SCRATCH_FOLDER OUTPUT.png
#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/window/uHistoryWindow.h"
#include "framework/shell/uCommon.h"

namespace {

// A run whose speed wavers around Speed (bytes per second) over ten updates.
TBenchmarkResult SampleRun(TBenchmarkTest Test, std::int64_t Block, std::int64_t Speed, bool Random) {
  TBenchmarkResult R;
  R.Plan.Test = Test;
  R.Plan.FileName = Test == TBenchmarkTest::Memory ? "" : "/home/user/Test.tmp";
  R.Plan.BufferSize = Block;
  R.Plan.FileSize = std::int64_t(1) << 30;
  R.Plan.BlockCount = R.Plan.FileSize / Block;
  R.Plan.Random = Random;
  R.Blocks = R.Plan.BlockCount;
  R.Bytes = R.Plan.FileSize;
  R.Speed = Speed;
  R.ElapsedNanoseconds = std::int64_t(double(R.Bytes) / double(Speed) * 1e9);
  R.Milliseconds = R.ElapsedNanoseconds / 1000000;
  R.Iops = std::int64_t(double(R.Blocks) * 1e9 / double(R.ElapsedNanoseconds));
  const double BlockNs = double(Block) / double(Speed) * 1e9;
  for (int i = 0; i < 4000; ++i) R.Latency.Add(std::int64_t(BlockNs * (0.6 + 0.8 * ((i * 37) % 100) / 100.0)));
  // Ten updates over the run, each moving a tenth of the bytes give or take 15 %.
  const std::int64_t Interval = R.ElapsedNanoseconds / 10;
  std::int64_t Bytes = 0;
  for (int Step = 1; Step <= 10; ++Step) {
    Bytes = Step == 10 ? R.Bytes : Bytes + std::int64_t(double(R.Bytes) * 0.1 * (1 + 0.15 * std::sin(Step)));
    R.Series.push_back({Step * Interval, Bytes});
  }
  return R;
}

bool FillHistory(const std::string& File) {
  THistory History;
  if (!History.Open(File)) return false;
  const os::TDeviceFacts Nvme = {"/", "ext4", "/dev/nvme0n1p2", "Fast NVMe 1TB", 512, 512, 0};
  const os::TDeviceFacts Disk = {"/media/archive", "xfs", "/dev/sda1", "Archive HDD 4TB", 512, 4096, 1};
  const std::vector<std::pair<TBenchmarkResult, os::TDeviceFacts>> Runs = {
      {SampleRun(TBenchmarkTest::Write, 1 << 20, 1850000000, false), Nvme},
      {SampleRun(TBenchmarkTest::Read, 1 << 20, 2950000000, false), Nvme},
      {SampleRun(TBenchmarkTest::Read, 4096, 61000000, true), Nvme},
      {SampleRun(TBenchmarkTest::Write, 1 << 20, 182000000, false), Disk},
      {SampleRun(TBenchmarkTest::Read, 1 << 20, 205000000, false), Disk},
      {SampleRun(TBenchmarkTest::Memory, 1 << 20, 9800000000, false), {}}};
  std::string Error;
  for (const auto& [Result, Device] : Runs)
    if (!History.Add(Result, Device, Error)) return false;
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  QApplication::setApplicationName("Torvane");
  if (argc != 3) {
    std::fprintf(stderr, "usage: torvane-history-shot SCRATCH_FOLDER OUTPUT.png\n");
    return 2;
  }
  InitializeFramework(true);
  const std::string File = std::string(argv[1]) + "/history.sqlite";
  if (!FillHistory(File)) return 1;
  auto* Form = new TfHistory(nullptr, File);
  auto* Table = Form->findChild<QTableWidget*>("TableRuns");
  // The two reads of 1 MiB blocks, one from each disk.
  for (int Row : {1, 4})
    Table->selectionModel()->select(Table->model()->index(Row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  Form->show();
  Form->activateWindow();
  const QString Output = QString::fromLocal8Bit(argv[2]);
  int ExitCode = 1;
  QTimer::singleShot(1500, [&] {
    ExitCode = Form->grab().save(Output) ? 0 : 1;
    QApplication::quit();
  });
  QApplication::exec();
  delete Form;
  FinalizeFramework();
  return ExitCode;
}
