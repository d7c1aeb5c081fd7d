// The window in which the user previews, switches and reassigns the sound
// events, and turns all sounds and music on or off.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls/uDForm.h"

class QMenu;
class QTreeWidget;
class TDButton;
class TWave;

// The window's working copy of one event.
struct TDSound {
  std::unique_ptr<TWave> Wave;
  bool Enabled = false;
  bool FileExists = false;
  std::int32_t Length = 0;
  std::string FileName;
};

// The popup menu's commands, by their tags.
enum TSoundCommand : std::uint8_t { scPreview, scEnable, scDisable, scSelect, scSetDefault, scSetBeep };

class TfSounds : public TDForm<QDialog> {
 public:
  explicit TfSounds(QWidget* Parent = nullptr);
  ~TfSounds() override;

  // Copies every event into the rows, with their files' existence and length.
  void LoadRows();
  const std::vector<TDSound>& Rows() const { return FRows; }
  QTreeWidget* View() const { return DViewSounds; }
  TDButton* SoundsButton() const { return ButtonSounds; }
  TDButton* MusicButton() const { return ButtonMusic; }
  QMenu* PopupMenu() const { return PopupMenuSounds; }
  // Acts on every selected row.
  void RunCommand(TSoundCommand Command);
  // The switches and the rows become the events.
  void Apply();

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void CreateControls();
  TDButton* NewButton(const char* Name, const char* Caption, bool Toggle);
  void RWOptions(bool Save);
  void Recompute(TDSound& Row);
  void ShowRow(int Index);
  std::vector<int> SelectedRows() const;
  void SetFile(const std::vector<int>& Rows, const std::string& FileName);
  void SelectFile(const std::vector<int>& Rows);
  void UpdateMenu();

  QTreeWidget* DViewSounds = nullptr;
  TDButton* ButtonSounds = nullptr;
  TDButton* ButtonMusic = nullptr;
  TDButton* ButtonOK = nullptr;
  TDButton* ButtonCancel = nullptr;
  TDButton* ButtonApply = nullptr;
  QMenu* PopupMenuSounds = nullptr;
  std::vector<TDSound> FRows;
};

// Creates the window, shows it modally and frees it.
void ExecuteSoundsDialog();
// The open window, if any, copies the events anew (after the settings were read).
void RefreshSoundsDialog();
// The open window; null while none is.
TfSounds* SoundsDialog();
