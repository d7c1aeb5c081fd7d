// The suite's eight cases as a grid beside the window's controls, filled row by
// row as the cases finish with the running case marked; copied and saved whole,
// as text, Markdown, CSV or one picture that carries its context.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QTableWidget>
#include <cstddef>
#include <string>
#include <vector>

#include "app/engine/uRunPlan.h"
#include "app/report/uSpeedUnit.h"

enum class TExportFormat : std::uint8_t;

class TSuiteGrid : public QTableWidget {
 public:
  explicit TSuiteGrid(QWidget* Parent = nullptr);

  // Every case listed and none run; speeds in Unit. The suite's date is now.
  void Start(TSpeedUnit Unit);
  // Case Index (from 0) runs now; the case that ran before is no longer marked.
  void SetRunning(std::size_t Index);
  // The running case ended with Result: its row shows the figures and notes.
  void AddResult(const TBenchmarkResult& Result);
  // No case runs any more: the suite ended, or was aborted or refused.
  void Stop();
  // The rows again in Unit, from the results kept.
  void SetSpeedUnit(TSpeedUnit Unit);

  const std::vector<TBenchmarkResult>& Results() const { return FResults; }
  // What ran on which file, the Device line, the date and the program's version; empty before a case ran.
  std::vector<std::string> Context(const std::string& Device) const;
  // Every case that ran as Format (text, Markdown or CSV), the text formats under Context.
  std::string Export(TExportFormat Format, const std::vector<std::string>& Context) const;
  // The grid under Context as one picture to post, in a light look whatever the desktop's.
  QImage Picture(const std::vector<std::string>& Context) const;
  // By the name's extension: a picture for ".png", else text, Markdown or CSV;
  // written whole or not at all, a failure reported. False when not written.
  bool Save(const std::string& FileName, const std::vector<std::string>& Context) const;
  // Asks for a file name (a picture unless another extension is typed) and saves.
  void SaveAs(const std::vector<std::string>& Context);

 private:
  void ShowRow(std::size_t Row);
  void MarkRow(std::size_t Row, bool Running);

  std::vector<TBenchmarkResult> FResults;
  TSpeedUnit FUnit = DefaultSpeedUnit;
  QDateTime Started;
  std::size_t Running = SIZE_MAX;
  std::string SaveFolder;
};
