#include "framework/messages/uMsgDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "framework/shell/uDictionary.h"

namespace {

QMessageBox::Icon LevelIcon(TMessageLevel Level) {
  switch (Level) {
    case mlConfirmation:
      return QMessageBox::Question;
    case mlWarning:
      return QMessageBox::Warning;
    case mlError:
    case mlFatalError:
      return QMessageBox::Critical;
    case mlNone:
      return QMessageBox::NoIcon;
    default:
      return QMessageBox::Information;
  }
}

QMessageBox::ButtonRole ButtonRole(TDlgButton Button) {
  switch (Button) {
    case dbNo:
    case dbNoToAll:
      return QMessageBox::NoRole;
    case dbCancel:
    case dbIgnore:
    case dbAbort:
      return QMessageBox::RejectRole;
    case dbYes:
    case dbYesToAll:
      return QMessageBox::YesRole;
    default:
      return QMessageBox::AcceptRole;
  }
}

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

}  // namespace

TDlgButton ShowMessageBox(const TMessageRequest& Request) {
  QMessageBox Box(LevelIcon(Request.Level), QStr(Translate(MessageLevelStr(Request.Level))),
                  QStr(ReplaceParam(Translate(Request.Text), Request.Args)), QMessageBox::NoButton,
                  QApplication::activeWindow());
  std::map<QAbstractButton*, TDlgButton> Buttons;
  for (int Bit = dbOK; Bit <= dbCancel; ++Bit) {
    const auto Button = static_cast<TDlgButton>(Bit);
    if (Request.Buttons & DlgButtonSet({Button}))
      Buttons[Box.addButton(QStr(Translate(DlgButtonCaption(Button))), ButtonRole(Button))] = Button;
  }
  if (Buttons.empty()) Buttons[Box.addButton(QStr(Translate(DlgButtonCaption(dbOK))), QMessageBox::AcceptRole)] = dbOK;
  // Escape clicks the box's escape button; closing the box's window clicks nothing.
  TDlgButton Chosen = dbCancel;
  QObject::connect(&Box, &QMessageBox::buttonClicked, [&](QAbstractButton* Button) { Chosen = Buttons[Button]; });
  Box.exec();
  return Chosen;
}
