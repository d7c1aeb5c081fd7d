// The options dialog built at run time from an option table: a row of label,
// editing control, "..." value dialog and "<<" default button per option,
// with value templates, Apply, OK and Cancel.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "framework/controls/uDButton.h"
#include "framework/controls/uDForm.h"
#include "framework/controls/uOptions.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;

// A named set of values for every option of the table.
struct TOptionTemplate {
  std::string Name;
  std::vector<TParam> Params;
};

// Told the index of a button option when it is clicked, and of every option
// whose value changed when the changes are applied.
using TOptionChanged = std::function<void(int Option)>;

class TfOptions : public TDForm<QDialog> {
 public:
  // Raises EInvalidOption for a style above vsColor.
  TfOptions(const std::string& Caption, std::span<const TOption> Options, std::span<TParam> Params,
            TOptionChanged Changed, const std::vector<TOptionTemplate>& Templates, QWidget* Parent = nullptr);
  ~TfOptions() override;

  int Columns() const { return FGrid.Columns; }
  int RowsPerColumn() const { return FGrid.Rows; }
  // The row's editing control, its label, "..." and "<<" buttons (null when the row has none).
  QWidget* Control(int Option) const { return FRows[size_t(Option)].Control; }
  QLabel* Label(int Option) const { return FRows[size_t(Option)].Label; }
  TDButton* DotsButton(int Option) const { return FRows[size_t(Option)].Dots; }
  TDButton* DefaultButton(int Option) const { return FRows[size_t(Option)].Default; }
  // The value the row's control holds.
  const TParam& ControlValue(int Option) const { return FRows[size_t(Option)].Value; }

  // Stores every changed value and tells the notification of each.
  void Apply();
  // 0: the stored values, 1: the defaults, 2 and on: the templates.
  void ShowTemplate(int Index);

  QComboBox* ComboBoxTemplate = nullptr;
  QFrame* Bevel1 = nullptr;
  QFrame* Bevel2 = nullptr;
  TDButton* ButtonOK = nullptr;
  TDButton* ButtonCancel = nullptr;
  TDButton* ButtonApply = nullptr;
  TDButton* ButtonAdd = nullptr;
  TDButton* ButtonDelete = nullptr;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  struct TRow {
    QLabel* Label = nullptr;
    QWidget* Control = nullptr;
    TDButton* Dots = nullptr;
    TDButton* Default = nullptr;
    // A colour option's picture of its colour, inside its edit.
    QAction* Swatch = nullptr;
    TParam Value;
  };

  void CreateFrame(const std::string& Caption);
  void CreateRows();
  void CreateRow(int Index, int X, int Y);
  QWidget* CreateControl(int Index);
  void AddSwatch(int Index);
  void ConnectControl(int Index);
  int RowsRight() const;
  void LayOut();
  void RegisterPlacement();
  // Shows Value in the control with change handling off, then validates it.
  void ShowValue(int Index, const TParam& Value);
  // Reads the control into Value; true when that changed it.
  bool ReadControl(int Index, TParam& Value);
  bool ReadNumber(int Index, TParam& Value);
  bool ReadColorControl(int Index, TParam& Value);
  void ControlChanged(int Index);
  void Refresh();
  void SetHint(int Index, const QString& Hint);
  // The option's hint above its default, or why it cannot be changed now.
  QString DefaultHint(int Index) const;
  QString DefaultValueHint(int Index) const;
  void DotsClick(int Index);
  void DefaultClick(int Index);
  std::string LabelText(int Index) const;
  std::string ControlText(int Index) const;
  void SetControlText(int Index, const std::string& Text);

  std::span<const TOption> FOptions;
  std::span<TParam> FParams;
  TOptionChanged FChanged;
  std::vector<TOptionTemplate> FTemplates;
  std::vector<TRow> FRows;
  TOptionGrid FGrid;
  int FTop = 0;
  QString FHintPrefix;
  bool FHandling = false;
  bool FPlacementRegistered = false;
};

// Builds and shows the options dialog modally; true when closed with OK. An
// invalid table is reported and gives false.
bool ShowOptionsDialog(const std::string& Caption, std::span<const TOption> Options, std::span<TParam> Params,
                       TOptionChanged Changed, const std::vector<TOptionTemplate>& Templates = {});

// From the last button to the first, each shown one gets 76 x 24 pixels on a
// line 32 pixels above the bottom, 84 pixels left of the one before; the
// first placed ends 8 pixels before the right edge.
void ArrangeButtons(std::span<QWidget* const> Buttons, int ClientWidth, int ClientHeight);

// A colour option's text: a readable name ("Red", the theme's "Button Face
// (theme)"), else "#rrggbb", else the number in hexadecimal ("$FF000030").
std::string ColorText(std::int32_t Color);
// Reads a name ColorText gives (also translated), a framework colour name
// ("clBtnFace"), a colour name Qt knows ("navy", "#0080ff") or a number; false
// with the reason in Error when the text is none of them.
bool ReadColor(const std::string& Text, std::int32_t& Color, std::string& Error);
