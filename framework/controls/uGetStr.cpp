/*
 * Asks for one line of text in a modal dialog built once and kept in GForm. GetText obtains the
 * form, Prepare loads the caption, text, default and limits, exec runs it, and Text reads the
 * result back. The Cur and Def buttons put the starting or default text back. InputChanged enables
 * each button only while the field differs from its text.
 */
#include "framework/controls/uGetStr.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>

#include "framework/controls/uDButton.h"
#include "framework/controls/uDEdit.h"
#include "framework/controls/uFirstUse.h"
#include "framework/controls/uGetInt.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uDictionary.h"

namespace {

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

QPointer<TfGetStr> GForm;

}  // namespace

TfGetStr::TfGetStr(QWidget* Parent) : TDForm<QDialog>("fGetStr", Parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  auto* Layout = new QVBoxLayout(this);
  EditInput = new TDEdit(this);
  EditInput->setObjectName("EditInput");
  Layout->addWidget(EditInput);
  auto* Buttons = new QHBoxLayout;
  ButtonCur = NewDialogButton(this, "ButtonCur", "&Cur");
  ButtonDef = NewDialogButton(this, "ButtonDef", "&Def");
  ButtonOK = NewDialogButton(this, "ButtonOK", "&OK");
  ButtonOK->setDefault(true);
  ButtonCancel = NewDialogButton(this, "ButtonCancel", "&Cancel");
  ButtonCancel->SetCancel(true);
  Buttons->addWidget(ButtonCur);
  Buttons->addWidget(ButtonDef);
  Buttons->addStretch();
  Buttons->addWidget(ButtonOK);
  Buttons->addWidget(ButtonCancel);
  Layout->addLayout(Buttons);
  // setText fires textChanged, so InputChanged then disables the button just used.
  QObject::connect(ButtonCur, &QPushButton::clicked, this, [this] { EditInput->setText(QStr(FStart)); });
  QObject::connect(ButtonDef, &QPushButton::clicked, this, [this] { EditInput->setText(QStr(FDefault)); });
  QObject::connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  QObject::connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  QObject::connect(EditInput, &QLineEdit::textChanged, this, [this] { InputChanged(); });
  resize(420, 0);
}

void TfGetStr::Prepare(const std::string& Caption, const std::string& Text, const std::string& Default, bool Password,
                       std::int32_t MaxLength) {
  // FStart and FDefault are set before setText, since the setText below triggers InputChanged,
  // which compares against them.
  FStart = Text;
  FDefault = Default;
  setWindowTitle(RemoveAccelerators(QStr(Translate(Caption))));
  // QLineEdit's own default length, 32767, stands for no limit.
  EditInput->setMaxLength(MaxLength > 0 ? MaxLength : 32767);
  EditInput->setEchoMode(Password ? QLineEdit::Password : QLineEdit::Normal);
  EditInput->setText(QStr(Text));
  EditInput->selectAll();
  EditInput->setFocus();
  // Called directly because setText does not report text equal to what the field held before, yet
  // FStart and FDefault may have changed.
  InputChanged();
}

// Read back from the field as UTF-8.
std::string TfGetStr::Text() const { return EditInput->text().toStdString(); }

void TfGetStr::InputChanged() {
  ButtonCur->setEnabled(Text() != FStart);
  ButtonDef->setEnabled(Text() != FDefault);
}

TfGetStr* GetStrDialog() { return GForm; }

bool GetText(const std::string& Caption, std::string& Text, const std::string& Default, bool Password,
             std::int32_t MaxLength) {
  TfGetStr& Form = FormOnFirstUse(GForm, ApplicationMainForm());
  Form.Prepare(Caption, Text, Default, Password, MaxLength);
  // On cancel Text is left as it was.
  if (Form.exec() != QDialog::Accepted) return false;
  Text = Form.Text();
  return true;
}
