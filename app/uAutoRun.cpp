/*
 * Runs one benchmark unattended when an environment variable is set. ScheduleAutoRun splits the
 * variable into semicolon-separated fields and queues Run on the form's event loop. Run fills in
 * the form's inputs, switches on the named toggles, clicks the start button, prints the info memo
 * to standard output and closes the form.
 */
#include "app/uAutoRun.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/uMain.h"

namespace {

QPushButton* StartButton(TfMain& Form, const QString& Test) {
  if (Test == "Read") return Form.ButtonRead;
  if (Test == "Write") return Form.ButtonWrite;
  if (Test == "Memory") return Form.ButtonMemWrite;
  return nullptr;
}

QPushButton* Toggle(TfMain& Form, const QString& Name) {
  if (Name == "Buffer") return Form.ButtonBuffer;
  if (Name == "Random") return Form.ButtonRandom;
  if (Name == "WriteThrough") return Form.ButtonWriteThrough;
  return nullptr;
}

void Run(TfMain& Form, const QStringList& Fields, QPushButton* Start) {
  Form.ComboBoxFileName->setEditText(Fields[1]);
  Form.ComboBoxFileSize->setEditText(Fields[2]);
  Form.ComboBoxXB->setCurrentText(Fields[3]);
  Form.ComboBoxBufferSize->setEditText(Fields[4]);
  // Fields from the sixth on name toggles. Unknown names are ignored, and toggles are only
  // switched on, never off.
  for (const QString& Name : Fields.mid(5))
    if (QPushButton* Button = Toggle(Form, Name)) Button->setChecked(true);
  Form.UpdateButtons();
  Start->click();
  std::fputs(Form.MemoInfo->toPlainText().toStdString().c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  Form.close();
}

}  // namespace

bool ScheduleAutoRun(TfMain& Form) {
  const char* Value = std::getenv("TORVANE_AUTORUN");
  if (!Value) return false;
  const QStringList Fields = QString::fromLocal8Bit(Value).split(';');
  // At least five fields are needed because Run reads indexes 1 to 4. Too few fields or an unknown
  // test name gives no button, and the caller gets false.
  QPushButton* Start = Fields.size() >= 5 ? StartButton(Form, Fields[0]) : nullptr;
  if (!Start) return false;
  // A zero-delay single shot calls Run once the event loop runs. Fields and Start are copied into
  // the lambda, while Form is captured by reference and is also the timer's context object.
  QTimer::singleShot(0, &Form, [&Form, Fields, Start] { Run(Form, Fields, Start); });
  return true;
}
