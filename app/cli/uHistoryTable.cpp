#include "app/cli/uHistoryTable.h"

#include <array>
#include <ostream>
#include <vector>

#include "app/history/uExport.h"
#include "app/report/uTextTable.h"
#include "framework/files/uEscapes.h"

namespace {

// Columns padded to their widest cell.
void PrintTable(std::ostream& Out, const std::vector<THistoryRun>& Runs) {
  static constexpr std::array<TRunColumn, 8> Columns = {TRunColumn::Date, TRunColumn::Test,  TRunColumn::Device,
                                                        TRunColumn::Size, TRunColumn::Block, TRunColumn::Speed,
                                                        TRunColumn::Iops, TRunColumn::P99};
  std::vector<TTextRow> Rows(1);
  for (TRunColumn Column : Columns) Rows[0].push_back(RunColumnTitle(Column));
  for (const THistoryRun& Run : Runs) {
    Rows.emplace_back();
    // A device or mount point may hold any byte; the table keeps one line per run.
    for (TRunColumn Column : Columns) Rows.back().push_back(EscapeBytes(RunCell(Run, Column)));
  }
  // Figures line up on the right, words on the left.
  Out << TextTable(Rows, {TAlign::Left, TAlign::Left, TAlign::Left, TAlign::Right, TAlign::Right, TAlign::Right,
                          TAlign::Right, TAlign::Right});
}

}  // namespace

int PrintHistory(std::ostream& Out, const THistoryFilter& Filter, bool Json, const std::string& FileName) {
  THistory History;
  if (!History.Open(FileName)) return 1;
  const std::vector<THistoryRun> Runs = History.Runs(Filter);
  if (Json)
    Out << ExportJson(Runs);
  else
    PrintTable(Out, Runs);
  Out.flush();
  return Out ? 0 : 1;
}
