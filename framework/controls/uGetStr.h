// The text dialog (GetText): one line of text, with buttons that bring back
// the starting and the default text.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "framework/controls/uDButton.h"
#include "framework/controls/uDForm.h"

class TDEdit;

class TfGetStr : public TDForm<QDialog> {
 public:
  explicit TfGetStr(QWidget* Parent = nullptr);

  // Shows Text, all selected; MaxLength 0 is no limit; Password hides the letters.
  void Prepare(const std::string& Caption, const std::string& Text, const std::string& Default, bool Password,
               std::int32_t MaxLength);
  std::string Text() const;

  TDEdit* EditInput = nullptr;
  TDButton* ButtonCur = nullptr;
  TDButton* ButtonDef = nullptr;
  TDButton* ButtonOK = nullptr;
  TDButton* ButtonCancel = nullptr;

 private:
  void InputChanged();

  std::string FStart;
  std::string FDefault;
};

// Modal; on OK Text becomes the field's text and the result is true.
bool GetText(const std::string& Caption, std::string& Text, const std::string& Default, bool Password = false,
             std::int32_t MaxLength = 0);
// The dialog while it exists, else null.
TfGetStr* GetStrDialog();
