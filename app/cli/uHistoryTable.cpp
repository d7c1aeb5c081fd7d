#include "app/cli/uHistoryTable.h"

#include <array>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "app/cli/uCliOutput.h"
#include "app/history/uExport.h"
#include "app/history/uImport.h"
#include "app/report/uTextTable.h"
#include "framework/files/uEscapes.h"

namespace {

// Every column but the file, whose device stands for it.
constexpr std::array<TRunColumn, 16> Columns = {
    TRunColumn::Date,       TRunColumn::Test,   TRunColumn::Device,  TRunColumn::Size,
    TRunColumn::Block,      TRunColumn::Access, TRunColumn::Cache,   TRunColumn::WriteThrough,
    TRunColumn::QueueDepth, TRunColumn::Jobs,   TRunColumn::Passes,  TRunColumn::Speed,
    TRunColumn::Iops,       TRunColumn::P99,    TRunColumn::Outcome, TRunColumn::Ranks};

// Columns padded to their widest cell; figures line up on the right, words on the left.
void PrintTable(std::ostream& Out, const std::vector<THistoryRun>& Runs, TSpeedUnit Unit) {
  std::vector<TTextRow> Rows(1);
  std::vector<TAlign> Align;
  for (TRunColumn Column : Columns) {
    Rows[0].push_back(RunColumnTitle(Column, Unit));
    Align.push_back(IsFigureColumn(Column) ? TAlign::Right : TAlign::Left);
  }
  for (const THistoryRun& Run : Runs) {
    Rows.emplace_back();
    // A device or mount point may hold any byte; the table keeps one line per run.
    for (TRunColumn Column : Columns) Rows.back().push_back(EscapeBytes(RunCell(Run, Column, Unit)));
  }
  Out << TextTable(Rows, Align);
}

// One file's runs into the history; false after saying on stderr why not.
bool ImportFile(std::ostream& Out, THistory& History, const std::string& File) {
  std::ifstream Stream(File, std::ios::binary);
  if (!Stream) {
    Say(File + ": it cannot be read");
    return false;
  }
  const std::string Text(std::istreambuf_iterator<char>(Stream), {});
  std::vector<THistoryRun> Runs;
  std::string Error;
  if (!ReadImportedRuns(Text, Runs, Error)) {
    Say(File + ": " + Error);
    return false;
  }
  TImportCount Count;
  const bool Done = ImportRuns(History, Runs, Count, Error);
  Out << EscapeBytes(File) << ": " << Count.Added << (Count.Added == 1 ? " run" : " runs") << " added, "
      << Count.Skipped << " already held\n";
  if (!Done) Say(File + ": " + Error);
  return Done;
}

}  // namespace

int PrintHistory(std::ostream& Out, const THistoryFilter& Filter, bool Json, TSpeedUnit Unit,
                 const std::string& FileName) {
  THistory History;
  if (!History.Open(FileName)) return 1;
  const std::vector<THistoryRun> Runs = History.Runs(Filter);
  if (Json)
    Out << ExportJson(Runs);
  else
    PrintTable(Out, Runs, Unit);
  Out.flush();
  return Out ? 0 : 1;
}

int ImportHistory(std::ostream& Out, const std::vector<std::string>& Files, const std::string& FileName) {
  THistory History;
  if (!History.Open(FileName)) return 1;
  bool All = true;
  for (const std::string& File : Files) All = ImportFile(Out, History, File) && All;
  Out.flush();
  return All && Out ? 0 : 1;
}
