#include "app/cli/uHistoryTable.h"

#include <array>
#include <ostream>
#include <vector>

#include "app/history/uExport.h"
#include "app/report/uTextTable.h"
#include "framework/files/uEscapes.h"

namespace {

// Every column but the file, whose device stands for it.
constexpr std::array<TRunColumn, 15> Columns = {
    TRunColumn::Date,   TRunColumn::Test,  TRunColumn::Device,       TRunColumn::Size,       TRunColumn::Block,
    TRunColumn::Access, TRunColumn::Cache, TRunColumn::WriteThrough, TRunColumn::QueueDepth, TRunColumn::Jobs,
    TRunColumn::Passes, TRunColumn::Speed, TRunColumn::Iops,         TRunColumn::P99,        TRunColumn::Outcome};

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
