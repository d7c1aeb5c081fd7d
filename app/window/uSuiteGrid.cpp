/*
 * Shows one row per suite case in a table and rebuilds rows from the kept results whenever they
 * may change. Start clears the results and lists every case. SetRunning moves a bold, shaded mark
 * between rows, and AddResult appends a finished case and redraws from its row down. Result k
 * fills row k, and each row's texts and note markers are recomputed from all results, so the
 * markers stay numbered consistently. Export, Picture and Save render the same results; SaveAs
 * asks for a file and remembers its folder.
 */
#include "app/window/uSuiteGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QSaveFile>
#include <QStyle>
#include <algorithm>
#include <numeric>
#include <utility>

#include "app/engine/uSuite.h"
#include "app/history/uExport.h"
#include "app/report/uResultText.h"
#include "app/report/uSuiteTable.h"
#include "framework/files/uFiles.h"
#include "framework/files/uUserFolders.h"
#include "framework/messages/uMsg.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uFileDialogs.h"

namespace {

// Column indices; they also index the suite's headings, as in Titles[colNotes].
enum TColumn : int { colCase, colSpeed, colIops, colP99, colNotes, ColumnCount };

// The picture: logical pixels drawn at twice the density, so that it stays
// sharp where it is shown enlarged.
constexpr qreal PictureScale = 2;
// Picture sizes are in logical pixels and are doubled in the image.
constexpr int PictureMargin = 16;
constexpr int PictureFontPixels = 13;
constexpr int PictureCellPadding = 8;
constexpr int PictureMinWidth = 640;
// Opacity, out of 255, of the highlight colour that shades the running row.
constexpr int RunningAlpha = 70;
// What Save writes, by the file's extension; a name without one becomes a picture.
constexpr const char* SaveExtensions[] = {".png", ".txt", ".md", ".csv"};

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

QString Joined(const std::vector<std::string>& Lines) {
  QStringList List;
  for (const std::string& Line : Lines) List << QStr(Line);
  return List.join('\n');
}

// Cells are enabled but neither selectable nor editable; case names sit left, notes centred and
// figures right.
QTableWidgetItem* NewItem(const QString& Text, int Column) {
  auto* Item = new QTableWidgetItem(Text);
  Item->setFlags(Qt::ItemIsEnabled);
  const Qt::Alignment Side = Column == colCase ? Qt::AlignLeft : Column == colNotes ? Qt::AlignHCenter : Qt::AlignRight;
  Item->setTextAlignment(Side | Qt::AlignVCenter);
  return Item;
}

// The cells of the picture's table, heading first, the notes as their markers.
std::vector<std::vector<QString>> PictureCells(const std::vector<TSuiteRow>& Rows,
                                               const std::vector<std::string>& Markers, TSpeedUnit Unit) {
  std::vector<std::vector<QString>> Cells;
  std::vector<QString> Heading;
  for (const std::string& Title : SuiteHeadings(Unit)) Heading.push_back(QStr(Title));
  Cells.push_back(Heading);
  // Markers is indexed like Rows, one marker per row.
  for (std::size_t k = 0; k < Rows.size(); ++k)
    Cells.push_back({QStr(Rows[k].Case), QStr(Rows[k].Speed), QStr(Rows[k].Iops), QStr(Rows[k].P99), QStr(Markers[k])});
  return Cells;
}

// Every cell is measured in bold so that the bold heading fits; a 100-pixel text gives a 116-pixel
// column.
std::vector<int> ColumnWidths(const std::vector<std::vector<QString>>& Cells, const QFontMetrics& Bold) {
  std::vector<int> Widths(ColumnCount, 0);
  for (const std::vector<QString>& Row : Cells)
    for (std::size_t Column = 0; Column < Row.size(); ++Column)
      Widths[Column] = std::max(Widths[Column], Bold.horizontalAdvance(Row[Column]) + 2 * PictureCellPadding);
  return Widths;
}

void DrawTable(QPainter& Painter, const std::vector<std::vector<QString>>& Cells, const std::vector<int>& Widths,
               QPoint At, int RowHeight, const QFont& Font, const QFont& Bold) {
  const int Width = std::accumulate(Widths.begin(), Widths.end(), 0);
  for (std::size_t Row = 0; Row < Cells.size(); ++Row) {
    const int Top = At.y() + int(Row) * RowHeight;
    // The heading gets a darker fill and even rows get a light stripe; odd rows stay white, so
    // rows 2 and 4 are shaded and 1 and 3 are not.
    if (Row == 0 || Row % 2 == 0)
      Painter.fillRect(At.x(), Top, Width, RowHeight, Row == 0 ? QColor(0xDD, 0xE3, 0xEA) : QColor(0xF3, 0xF5, 0xF8));
    Painter.setFont(Row == 0 ? Bold : Font);
    int Left = At.x();
    for (std::size_t Column = 0; Column < Cells[Row].size(); ++Column) {
      const QRect Cell(Left + PictureCellPadding, Top, Widths[Column] - 2 * PictureCellPadding, RowHeight);
      // Unlike the grid, the picture sets the notes' markers on the left.
      const int Side = Column == colCase || Column == colNotes ? Qt::AlignLeft : Qt::AlignRight;
      Painter.drawText(Cell, Side | Qt::AlignVCenter, Cells[Row][Column]);
      Left += Widths[Column];
    }
  }
  // The border is drawn after the rows so that the fills do not cover it.
  Painter.setPen(QColor(0xB0, 0xB8, 0xC2));
  Painter.drawRect(At.x(), At.y(), Width, int(Cells.size()) * RowHeight);
}

}  // namespace

// Rows have a fixed height of one text line plus 6 pixels; the case column takes the spare width
// and the others fit their contents.
TSuiteGrid::TSuiteGrid(QWidget* Parent) : QTableWidget(Parent) {
  setObjectName("GridSuite");
  setColumnCount(ColumnCount);
  setEditTriggers(NoEditTriggers);
  setSelectionMode(NoSelection);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  horizontalHeader()->setSectionResizeMode(colCase, QHeaderView::Stretch);
  horizontalHeader()->setHighlightSections(false);
  // Lists every case at once, before any suite has run.
  Start(DefaultSpeedUnit);
}

void TSuiteGrid::Start(TSpeedUnit Unit) {
  FResults.clear();
  FUnit = Unit;
  Started = QDateTime::currentDateTime();
  // SIZE_MAX is never a row, so no row is marked.
  Running = SIZE_MAX;
  SetSpeedUnit(Unit);
}

void TSuiteGrid::SetSpeedUnit(TSpeedUnit Unit) {
  FUnit = Unit;
  QStringList Titles;
  for (const std::string& Title : SuiteHeadings(Unit)) Titles << QStr(Title);
  Titles[colNotes] = "";  // the markers speak for themselves
  setHorizontalHeaderLabels(Titles);
  const std::size_t Cases = SuiteCases().size();
  // There is always one row per case, whether or not it has run.
  setRowCount(int(Cases));
  for (std::size_t Row = 0; Row < Cases; ++Row) ShowRow(Row);
}

void TSuiteGrid::SetRunning(std::size_t Index) {
  // Both the old and the new row are redrawn, so the mark moves; SIZE_MAX fails the bounds checks
  // and is skipped.
  const std::size_t Before = std::exchange(Running, Index);
  if (Before < std::size_t(rowCount())) ShowRow(Before);
  if (Index < std::size_t(rowCount())) ShowRow(Index);
  if (Index < std::size_t(rowCount())) scrollToItem(item(int(Index), colCase));
}

void TSuiteGrid::AddResult(const TBenchmarkResult& Result) {
  FResults.push_back(Result);
  // A result for the marked row ends its mark.
  if (Running == FResults.size() - 1) Running = SIZE_MAX;
  // A new note moves the markers of the rows after it.
  for (std::size_t Row = FResults.size() - 1; Row < std::size_t(rowCount()); ++Row) ShowRow(Row);
}

void TSuiteGrid::Stop() { SetRunning(SIZE_MAX); }

void TSuiteGrid::ShowRow(std::size_t Row) {
  // A row without a result shows only the case name, plus "running…" when it is the marked row.
  const std::vector<TSuiteCase> Cases = SuiteCases();
  TSuiteRow Cells;
  std::string Marker;
  if (Row < FResults.size()) {
    // The rows and notes are built over all results, since a marker's number depends on the rows
    // before it.
    const std::vector<TSuiteRow> Rows = SuiteRows(FResults, FUnit);
    Cells = Rows[Row];
    Marker = SuiteNotes(Rows).Markers[Row];
  } else {
    Cells.Case = SuiteCaseName(Cases[Row]);
    if (Row == Running) Cells.Speed = Translate("running") + "…";
  }
  const QString Texts[ColumnCount] = {QStr(Cells.Case), QStr(Cells.Speed), QStr(Cells.Iops), QStr(Cells.P99), ""};
  for (int Column = 0; Column < ColumnCount; ++Column) setItem(int(Row), Column, NewItem(Texts[Column], Column));
  // Notes are filled only in the result branch, so here FResults[Row] exists.
  if (!Cells.Notes.empty()) {
    // A warning icon for any outcome other than Done, otherwise an information icon; the marker
    // goes to accessible text because the cell itself shows no text.
    const bool Failed = FResults[Row].Outcome != TRunOutcome::Done;
    QTableWidgetItem* Notes = item(int(Row), colNotes);
    Notes->setIcon(style()->standardIcon(Failed ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation));
    Notes->setToolTip(Joined(Cells.Notes));
    Notes->setData(Qt::AccessibleTextRole, QStr(Marker));
    item(int(Row), colSpeed)->setToolTip(Joined(Cells.Notes));
  }
  // Every redraw sets the mark again, so a rebuilt row keeps or loses it correctly.
  MarkRow(Row, Row == Running);
}

void TSuiteGrid::MarkRow(std::size_t Row, bool IsRunning) {
  QColor Shade = palette().color(QPalette::Highlight);
  Shade.setAlpha(RunningAlpha);
  for (int Column = 0; Column < ColumnCount; ++Column) {
    QTableWidgetItem* Cell = item(int(Row), Column);
    // The font starts from the widget's font each time, and an empty brush restores the default
    // background, so unmarking undoes everything.
    QFont Font = font();
    Font.setBold(IsRunning);
    Cell->setFont(Font);
    Cell->setBackground(IsRunning ? QBrush(Shade) : QBrush());
  }
}

std::vector<std::string> TSuiteGrid::Context(const std::string& Device) const {
  if (FResults.empty()) return {};
  // The plan comes from the first result and the date from the time Start was called.
  return SuiteContext(FResults.front().Plan, Device, Started.toString("yyyy-MM-dd HH:mm").toStdString());
}

std::string TSuiteGrid::Export(TExportFormat Format, const std::vector<std::string>& Context) const {
  switch (Format) {
    case TExportFormat::Markdown:
      return SuiteMarkdown(Context, FResults, FUnit);
    case TExportFormat::Csv:
      return SuiteCsv(FResults, FUnit);
    // Any format other than Markdown and CSV gives plain text; CSV carries no context lines.
    default:
      return SuiteText(Context, FResults, FUnit);
  }
}

QImage TSuiteGrid::Picture(const std::vector<std::string>& Context) const {
  QFont Font = QApplication::font();
  Font.setPixelSize(PictureFontPixels);
  QFont Bold = Font;
  Bold.setBold(true);
  QFont Title = Bold;
  // The title is one and a half times the body size: 13 * 3 / 2 = 19 pixels in integer arithmetic.
  Title.setPixelSize(PictureFontPixels * 3 / 2);
  const QFontMetrics Metrics(Font), BoldMetrics(Bold), TitleMetrics(Title);
  const std::vector<TSuiteRow> Rows = SuiteRows(FResults, FUnit);
  const TSuiteNotes Listed = SuiteNotes(Rows);
  const std::vector<std::vector<QString>> Cells = PictureCells(Rows, Listed.Markers, FUnit);
  const std::vector<int> Widths = ColumnWidths(Cells, BoldMetrics);
  const int TableWidth = std::accumulate(Widths.begin(), Widths.end(), 0);
  int Width = std::max(PictureMinWidth, TableWidth);
  for (std::size_t k = 0; k < Context.size(); ++k)
    Width = std::max(Width, (k == 0 ? TitleMetrics : Metrics).horizontalAdvance(QStr(Context[k])));
  const int RowHeight = Metrics.height() + PictureCellPadding;
  const QString Notes = Joined(Listed.Lines);
  // The notes are wrapped to that width inside a box tall enough never to cut them, which gives
  // their height.
  const QRect NotesBox = Metrics.boundingRect(QRect(0, 0, Width, 100000), Qt::TextWordWrap, Notes);
  // With no context, the table starts at two margins, 32 pixels.
  const int ContextHeight = Context.empty() ? 0 : TitleMetrics.height() + int(Context.size() - 1) * Metrics.height();
  const int TableTop = PictureMargin + ContextHeight + PictureMargin;
  const int TableHeight = int(Cells.size()) * RowHeight;
  const int Height = TableTop + TableHeight + (Notes.isEmpty() ? 0 : PictureMargin + NotesBox.height()) + PictureMargin;

  // The size in logical pixels is doubled to physical pixels, and the device pixel ratio lets
  // painting use logical coordinates; only the width adds the side margins, since Height already
  // holds the top and bottom ones.
  QImage Image(QSize(Width + 2 * PictureMargin, Height) * PictureScale, QImage::Format_ARGB32);
  Image.setDevicePixelRatio(PictureScale);
  // A white fill and black text keep the picture light whatever the palette.
  Image.fill(Qt::white);
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::TextAntialiasing);
  Painter.setPen(Qt::black);
  int Top = PictureMargin;
  for (std::size_t k = 0; k < Context.size(); ++k) {
    Painter.setFont(k == 0 ? Title : Font);
    const QFontMetrics& Line = k == 0 ? TitleMetrics : Metrics;
    Painter.drawText(PictureMargin, Top + Line.ascent(), QStr(Context[k]));
    Top += Line.height();
  }
  DrawTable(Painter, Cells, Widths, {PictureMargin, TableTop}, RowHeight, Font, Bold);
  // DrawTable leaves its border colour on the pen.
  Painter.setPen(Qt::black);
  Painter.setFont(Font);
  // With no notes this draws nothing.
  Painter.drawText(QRect(PictureMargin, TableTop + TableHeight + PictureMargin, Width, NotesBox.height()),
                   Qt::TextWordWrap, Notes);
  return Image;
}

bool TSuiteGrid::Save(const std::string& FileName, const std::vector<std::string>& Context) const {
  const QString Name = QStr(FileName);
  // QSaveFile replaces the target only on commit, so a failed write leaves any old file as it was.
  QSaveFile File(Name);
  bool Written = File.open(QIODevice::WriteOnly);
  if (Written && Name.endsWith(".png", Qt::CaseInsensitive)) {
    Written = Picture(Context).save(&File, "PNG");
  } else if (Written) {
    // The checks ignore case, so "A.CSV" gives CSV, and any other extension gives plain text.
    const TExportFormat Format = Name.endsWith(".md", Qt::CaseInsensitive)    ? TExportFormat::Markdown
                                 : Name.endsWith(".csv", Qt::CaseInsensitive) ? TExportFormat::Csv
                                                                              : TExportFormat::Text;
    const std::string Text = Export(Format, Context);
    Written = File.write(Text.data(), qint64(Text.size())) == qint64(Text.size());
  }
  if (Written && File.commit()) return true;
  // When the file reports no error, the failure is put down to drawing or encoding the picture.
  File.cancelWriting();
  const QString Reason =
      File.errorString().isEmpty() ? QStr(Translate("the picture could not be drawn")) : File.errorString();
  IOErrorMessage(FileName, Reason.toStdString());
  return false;
}

void TSuiteGrid::SaveAs(const std::vector<std::string>& Context) {
  // The first save proposes the user's pictures folder, or the home folder when that is not known.
  if (SaveFolder.empty()) SaveFolder = UserDirsFolder("PICTURES", HomeFolder());
  std::string FileName = SaveFolder + "Suite.png";
  const std::string Filter =
      "PNG (*.png)|*.png|" + Translate("Text") + " (*.txt)|*.txt|Markdown (*.md)|*.md|CSV (*.csv)|*.csv";
  if (!ExecuteFileDialog(FileName, Translate("Save Results"), Filter, true)) return;
  FileName = ExpandDir(FileName);
  const QString Name = QStr(FileName);
  // Names without one of the four extensions get ".png": "results" becomes "results.png" and
  // "results.pdf" becomes "results.pdf.png".
  if (std::none_of(std::begin(SaveExtensions), std::end(SaveExtensions),
                   [&Name](const char* Extension) { return Name.endsWith(Extension, Qt::CaseInsensitive); }))
    FileName += SaveExtensions[0];
  // The folder is remembered even if the save then fails; Save reports any failure itself.
  SaveFolder = FolderOf(FileName);
  Save(FileName, Context);
}
