// A dialog made when it is first asked for and kept for the later calls; it
// goes when the application quits, while its parent and Qt are still there.
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

// Form, made with Parent when it does not exist yet (again after it was deleted).
template <typename TForm>
TForm& FormOnFirstUse(QPointer<TForm>& Form, QWidget* Parent) {
  if (!Form) {
    Form = new TForm(Parent);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, Form.data(), [&Form] { delete Form.data(); });
  }
  return *Form;
}
