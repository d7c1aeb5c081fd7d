#include "bench/uAutoRun.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/uMain.h"

namespace {

template <class TControl>
TControl* Control(TfMain& Form, const QString& Name) {
  return Form.findChild<TControl*>(Name);
}

QPushButton* StartButton(TfMain& Form, const QString& Test) {
  if (Test == "Read") return Control<QPushButton>(Form, "ButtonRead");
  if (Test == "Write") return Control<QPushButton>(Form, "ButtonWrite");
  if (Test == "Memory") return Control<QPushButton>(Form, "ButtonMemWrite");
  return nullptr;
}

// "Buffer", "Random" and "WriteThrough" name the toggles ButtonBuffer and so on.
QPushButton* Toggle(TfMain& Form, const QString& Name) {
  QPushButton* Button = Control<QPushButton>(Form, "Button" + Name);
  return Button && Button->isCheckable() ? Button : nullptr;
}

void Run(TfMain& Form, const QStringList& Fields, QPushButton* Start) {
  Control<QComboBox>(Form, "ComboBoxFileName")->setEditText(Fields[1]);
  Control<QComboBox>(Form, "ComboBoxFileSize")->setEditText(Fields[2]);
  Control<QComboBox>(Form, "ComboBoxXB")->setCurrentText(Fields[3]);
  Control<QComboBox>(Form, "ComboBoxBufferSize")->setEditText(Fields[4]);
  for (const QString& Name : Fields.mid(5))
    if (QPushButton* Button = Toggle(Form, Name)) Button->setChecked(true);
  Form.UpdateButtons();
  Start->click();
  std::fputs(Control<QPlainTextEdit>(Form, "MemoInfo")->toPlainText().toStdString().c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  Form.close();
}

}  // namespace

bool ScheduleAutoRun(TfMain& Form) {
  const char* Value = std::getenv("TORVANE_AUTORUN");
  if (!Value) return false;
  const QStringList Fields = QString::fromLocal8Bit(Value).split(';');
  QPushButton* Start = Fields.size() >= 5 ? StartButton(Form, Fields[0]) : nullptr;
  if (!Start) return false;
  QTimer::singleShot(0, &Form, [&Form, Fields, Start] { Run(Form, Fields, Start); });
  return true;
}
