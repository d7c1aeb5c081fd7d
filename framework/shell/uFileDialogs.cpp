/*
 * Shows Qt's folder and file dialogs for the framework's paths and filters. QtFilter turns a
 * "Description|pattern;pattern" filter into Qt's "Description (pattern pattern)" form, joined by
 * ";;". Both dialogs start in the nearest existing folder, belong to the active window and carry a
 * translated caption. Chosen folders go back through CorrectDir and files through ShortDir.
 */
#include "framework/shell/uFileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "framework/files/uFiles.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsFile.h"

namespace {

// The folder itself when it exists, else its nearest existing parent.
std::string NearestExistingFolder(std::string Dir) {
  CorrectDir(Dir);
  // The walk climbs one parent at a time; when no parent is left it falls back to WorkDir.
  while (!os::DirectoryExists(Dir))
    if (!ParentDir(Dir)) return WorkDir;
  return Dir;
}

}  // namespace

std::string QtFilter(const std::string& Filter) {
  QStringList Entries;
  const QStringList Parts = QString::fromStdString(Filter).split('|');
  // Pairs are read two parts at a time, so a trailing description without patterns is dropped;
  // "Text (*.txt)|*.txt;*.log" gives "Text (*.txt *.log)".
  for (qsizetype i = 0; i + 1 < Parts.size(); i += 2) {
    QString Patterns = Parts[i + 1];
    Patterns.replace(';', ' ');
    QString Description = Parts[i];
    // An existing " (...)" is cut off so the patterns are not listed twice.
    const qsizetype Open = Description.lastIndexOf(" (");
    if (Open >= 0) Description.truncate(Open);
    Entries << Description + " (" + Patterns + ")";
  }
  return Entries.join(";;").toStdString();
}

bool SelectFolder(std::string& Dir, const std::string& Title) {
  // An empty title gives an empty caption, not a translated "Select .".
  const std::string Caption = Title.empty() ? std::string() : Translate("Select " + Title) + ".";
  const QString Chosen = QFileDialog::getExistingDirectory(
      QApplication::activeWindow(), QString::fromStdString(Caption),
      QString::fromStdString(NearestExistingFolder(ExpandDir(Dir))), QFileDialog::ShowDirsOnly);
  if (Chosen.isEmpty()) return false;
  Dir = Chosen.toStdString();
  CorrectDir(Dir);
  return true;
}

bool ExecuteFileDialog(std::string& FileName, const std::string& Title, const std::string& Filter, bool Save) {
  const std::string Expanded = ExpandDir(FileName);
  const QString Start = QString::fromStdString(NearestExistingFolder(FolderOf(Expanded)) + FilePartOf(Expanded));
  const QString Filters = QString::fromStdString(QtFilter(Filter.empty() ? AllFilesFilter() : Filter));
  QWidget* Owner = QApplication::activeWindow();
  const QString Caption = QString::fromStdString(Translate(Title));
  // Qt's dialogs ask before overwriting and, for opening, accept existing files only.
  const QString Chosen = Save ? QFileDialog::getSaveFileName(Owner, Caption, Start, Filters)
                              : QFileDialog::getOpenFileName(Owner, Caption, Start, Filters);
  if (Chosen.isEmpty()) return false;
  FileName = ShortDir(Chosen.toStdString());
  return true;
}
