/*
 * Builds the sounds window: a tree with one row per sound event, a popup menu of commands, two
 * switches for sounds and music, and OK, Cancel and Apply buttons. The rows are a working copy of
 * SoundEvents(), kept in FRows at the same index as the tree's top-level items. Commands change
 * FRows and redraw only the rows they touch. Only Apply writes the rows and the switches back to
 * the events. While the window exists, its position and column layout are read and written through
 * MainIni, and ExecuteSoundsDialog records the open window so RefreshSoundsDialog can reload its
 * rows.
 */
#include "framework/sound/ufSounds.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <QResizeEvent>
#include <QTreeWidget>
#include <algorithm>

#include "framework/controls/uDButton.h"
#include "framework/controls/uIniControls.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uFileDialogs.h"
#include "framework/shell/uTranslateForm.h"
#include "framework/sound/uSounds.h"
#include "framework/sound/uWave.h"

namespace {

enum TColumn { coEvent, coEnabled, coFileName, coLength };

constexpr int ButtonWidth = 76;
constexpr int ButtonHeight = 24;
constexpr int ButtonStep = 84;
constexpr int Gap = 8;

// The window that ExecuteSoundsDialog is running; null at any other time.
TfSounds* OpenDialog = nullptr;

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

}  // namespace

TfSounds::TfSounds(QWidget* Parent) : TDForm<QDialog>("fSounds", Parent) {
  setWindowTitle("Sounds");
  setMinimumSize(458, 160);
  resize(458, 298);
  SetBackground(baGradient);
  CreateControls();
  TranslateForm(this);
  TranslateMenu(PopupMenuSounds);
  // The window registers only when MainIni exists; without it, RWOptions is never called and the
  // window keeps its default layout.
  if (MainIni) MainIni->RegisterRW({this, [this](bool Save) { RWOptions(Save); }});
  LoadRows();
}

TfSounds::~TfSounds() {
  if (MainIni) MainIni->UnregisterRW({this, [this](bool Save) { RWOptions(Save); }});
}

TDButton* TfSounds::NewButton(const char* Name, const char* Caption, bool Toggle) {
  auto* Button = new TDButton(this);
  Button->setObjectName(Name);
  Button->setText(Caption);
  Button->SetAutoChange(Toggle);
  Button->resize(ButtonWidth, ButtonHeight);
  return Button;
}

void TfSounds::CreateControls() {
  DViewSounds = new QTreeWidget(this);
  DViewSounds->setObjectName("DViewSounds");
  DViewSounds->setRootIsDecorated(false);
  DViewSounds->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QStringList Headers;
  for (const char* Header : {"Event", "Enabled", "File Name", "Length"}) Headers << QStr(Translate(Header));
  DViewSounds->setHeaderLabels(Headers);
  DViewSounds->setContextMenuPolicy(Qt::CustomContextMenu);
  DViewSounds->header()->setStretchLastSection(false);
  DViewSounds->setColumnWidth(coEvent, 114);
  DViewSounds->setColumnWidth(coEnabled, 56);
  DViewSounds->setColumnWidth(coLength, 64);
  // The file name takes what the other columns leave, so no scroll bar appears across.
  DViewSounds->header()->setSectionResizeMode(coFileName, QHeaderView::Stretch);
  // Double-clicking previews the whole selection, not only the row that was clicked.
  connect(DViewSounds, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand(scPreview); });

  PopupMenuSounds = new QMenu(this);
  PopupMenuSounds->setObjectName("PopupMenuSounds");
  const std::pair<TSoundCommand, const char*> Items[] = {{scPreview, "Preview"},        {scEnable, "Enable"},
                                                         {scDisable, "Disable"},        {scSelect, "Select..."},
                                                         {scSetDefault, "Set Default"}, {scSetBeep, "Set Beep"}};
  for (const auto& [Command, Caption] : Items) {
    // Separators split the menu into Preview, then Enable and Disable, then the three file
    // commands, so the first action is still Preview and becomes the default.
    if (Command == scEnable || Command == scSelect) PopupMenuSounds->addSeparator();
    QAction* Action = PopupMenuSounds->addAction(Caption, this, [this, Command = Command] { RunCommand(Command); });
    // The tag is how UpdateMenu finds the Enable and Disable actions.
    Action->setData(Command);
    Action->setCheckable(Command == scEnable || Command == scDisable);
  }
  PopupMenuSounds->setDefaultAction(PopupMenuSounds->actions().first());
  connect(DViewSounds, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    // The checks are refreshed just before each popup, so they match the current row.
    UpdateMenu();
    PopupMenuSounds->popup(DViewSounds->viewport()->mapToGlobal(At));
  });

  ButtonSounds = NewButton("ButtonSounds", "&Sounds", true);
  ButtonMusic = NewButton("ButtonMusic", "&Music", true);
  ButtonOK = NewButton("ButtonOK", "&OK", false);
  ButtonCancel = NewButton("ButtonCancel", "&Cancel", false);
  ButtonApply = NewButton("ButtonApply", "&Apply", false);
  ButtonOK->setDefault(true);
  ButtonCancel->SetCancel(true);
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonApply, &QPushButton::clicked, this, [this] { Apply(); });
}

void TfSounds::RWOptions(bool Save) {
  RWFormPos(*MainIni, this, Save);
  // On saving this is the state to write; on reading it is replaced by the stored text, and an
  // empty result keeps the default columns.
  std::string Columns = DViewSounds->header()->saveState().toBase64().toStdString();
  MainIni->RWString(objectName().toStdString(), "Columns", Save, Columns);
  if (!Save && !Columns.empty())
    DViewSounds->header()->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(Columns)));
}

void TfSounds::resizeEvent(QResizeEvent* Event) {
  TDForm<QDialog>::resizeEvent(Event);
  // The buttons are laid out from the right. At the initial size of 458 by 298, Top is 266, Apply
  // sits at x 374, Cancel at 290 and OK at 206, and the tree fills 442 by 250 from (8, 8).
  const int Top = height() - 32;
  int Left = width() - Gap - ButtonWidth;
  for (TDButton* Button : {ButtonApply, ButtonCancel, ButtonOK}) {
    Button->move(Left, Top);
    Left -= ButtonStep;
  }
  ButtonSounds->move(Gap, Top);
  ButtonMusic->move(Gap + ButtonWidth + Gap, Top);
  DViewSounds->setGeometry(Gap, Gap, width() - 2 * Gap, Top - 2 * Gap);
}

void TfSounds::Recompute(TDSound& Row) {
  // An empty name stands for the beep, so no file is looked for and the length stays 0.
  Row.FileExists = !Row.FileName.empty() && FileExistsEx(Row.FileName);
  Row.Length = Row.FileExists ? GetWaveLength(Row.FileName) : 0;
}

void TfSounds::LoadRows() {
  ButtonSounds->SetDown(SoundsEnabled);
  ButtonMusic->SetDown(MusicEnabled);
  FRows.clear();
  DViewSounds->clear();
  for (const TSound& Sound : SoundEvents()) {
    TDSound Row;
    Row.Enabled = Sound.Enabled != 0;
    Row.FileName = Sound.FileName;
    Recompute(Row);
    FRows.push_back(std::move(Row));
    new QTreeWidgetItem(DViewSounds);
  }
  // Rows are shown only once every item exists.
  for (int I = 0; I < static_cast<int>(FRows.size()); ++I) ShowRow(I);
}

void TfSounds::ShowRow(int Index) {
  const TDSound& Row = FRows[static_cast<std::size_t>(Index)];
  QTreeWidgetItem* Item = DViewSounds->topLevelItem(Index);
  // Disabled events and missing files are drawn in the palette's disabled text colour.
  const QBrush Grey = palette().brush(QPalette::Disabled, QPalette::Text);
  const QBrush Normal = palette().brush(QPalette::Active, QPalette::Text);
  Item->setText(coEvent, QStr(Translate(SoundEvents()[static_cast<std::size_t>(Index)].Name)));
  Item->setForeground(coEvent, Row.Enabled ? Normal : Grey);
  Item->setText(coEnabled, QStr(Translate(Row.Enabled ? "Yes" : "No")));
  Item->setText(coFileName, QStr(Row.FileName));
  Item->setForeground(coFileName, Row.FileExists ? Normal : Grey);
  Item->setText(coLength, QStr(FormatDuration(Row.Length, dfSeconds, 3, false, nsLocale)));
  Item->setTextAlignment(coLength, Qt::AlignRight | Qt::AlignVCenter);
}

std::vector<int> TfSounds::SelectedRows() const {
  std::vector<int> Rows;
  for (QTreeWidgetItem* Item : DViewSounds->selectedItems()) Rows.push_back(DViewSounds->indexOfTopLevelItem(Item));
  // The rows are sorted by index whatever the order of selection, so Rows.front() in SelectFile is
  // the topmost selected row.
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

void TfSounds::UpdateMenu() {
  QTreeWidgetItem* Current = DViewSounds->currentItem();
  // Enable and Disable follow the current item, not the whole selection. With no current item both
  // are greyed and unchecked; otherwise exactly one of them is checked.
  const int Index = Current ? DViewSounds->indexOfTopLevelItem(Current) : -1;
  for (QAction* Action : PopupMenuSounds->actions()) {
    const int Command = Action->data().toInt();
    if (Action->isSeparator() || (Command != scEnable && Command != scDisable)) continue;
    Action->setEnabled(Index >= 0);
    const bool On = Index >= 0 && FRows[static_cast<std::size_t>(Index)].Enabled;
    Action->setChecked(Index >= 0 && (Command == scEnable ? On : !On));
  }
}

void TfSounds::SetFile(const std::vector<int>& Rows, const std::string& FileName) {
  for (int Index : Rows) {
    TDSound& Row = FRows[static_cast<std::size_t>(Index)];
    Row.FileName = FileName;
    // Dropping a wave loaded for the previous file means Apply decides by the name alone.
    Row.Wave.reset();
    Recompute(Row);
  }
}

void TfSounds::SelectFile(const std::vector<int>& Rows) {
  std::string FileName = FRows[static_cast<std::size_t>(Rows.front())].FileName;
  // The dialog starts at the topmost selected row's file; cancelling it leaves every row as it
  // was.
  if (!ExecuteFileDialog(FileName, Translate("Select..."), WaveFilesFilter() + "|" + AllFilesFilter(), false)) return;
  SetFile(Rows, FileName);
  // Each row gets its own TWave, because each row owns its wave and Apply moves that wave to one
  // event.
  for (int Index : Rows) {
    TDSound& Row = FRows[static_cast<std::size_t>(Index)];
    Row.Wave = std::make_unique<TWave>();
    Row.Wave->LoadFromFile(FileName);
  }
}

void TfSounds::RunCommand(TSoundCommand Command) {
  const std::vector<int> Rows = SelectedRows();
  // With nothing selected, no command runs, not even a redraw.
  if (Rows.empty()) return;
  switch (Command) {
    case scPreview:
      for (int Index : Rows) {
        const std::string& FileName = FRows[static_cast<std::size_t>(Index)].FileName;
        // A row without a file previews the desktop's default event sound.
        if (FileName.empty())
          PlayWindowsSound(".Default");
        else
          PlaySoundFile(FileName);
      }
      // Previewing changes no row, so it skips the redraw and the change notice below.
      return;
    case scEnable:
    case scDisable:
      for (int Index : Rows) FRows[static_cast<std::size_t>(Index)].Enabled = Command == scEnable;
      break;
    case scSelect:
      SelectFile(Rows);
      break;
    case scSetDefault:
      // Each row takes its own event's default file, so rows of different events can get different
      // files.
      for (int Index : Rows) SetFile({Index}, SoundEvents()[static_cast<std::size_t>(Index)].DefaultFileName);
      break;
    case scSetBeep:
      // The empty name is the beep, which Preview plays as the desktop's default sound.
      SetFile(Rows, "");
      break;
  }
  // Only the rows the command touched are redrawn.
  for (int Index : Rows) ShowRow(Index);
  SetSoundsChanged();
}

void TfSounds::Apply() {
  SoundsEnabled = ButtonSounds->Down();
  MusicEnabled = ButtonMusic->Down();
  std::vector<TSound>& Events = SoundEvents();
  // The loop is bounded by both lists, so rows beyond the current event list are ignored.
  for (std::size_t I = 0; I < FRows.size() && I < Events.size(); ++I) {
    TDSound& Row = FRows[I];
    TSound& Sound = Events[I];
    // The event stores its switch as 0xFF or 0, and LoadRows treats any nonzero value as on.
    Sound.Enabled = Row.Enabled ? 0xFF : 0;
    // An unchanged file keeps the wave loaded already; another is loaded at its next use.
    if (Row.Wave)
      Sound.Wave = std::move(Row.Wave);
    else if (Sound.FileName != Row.FileName)
      Sound.Wave.reset();
    Sound.FileName = Row.FileName;
  }
}

void ExecuteSoundsDialog() {
  // The window is parented to the active window and freed when this function returns.
  TfSounds Dialog(QApplication::activeWindow());
  // OpenDialog is set only while exec runs, so RefreshSoundsDialog reaches the window only while
  // it is shown.
  OpenDialog = &Dialog;
  Dialog.exec();
  OpenDialog = nullptr;
}

void RefreshSoundsDialog() {
  if (OpenDialog) OpenDialog->LoadRows();
}

TfSounds* SoundsDialog() { return OpenDialog; }
