// The settings file's operations on Qt windows and controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "framework/controls/uIniControls.h"
#include "framework/files/uDIniFile.h"

namespace {

// Each form is named "fTest", so every key lands in section "fTest". A fixed-size form gets
// setFixedSize before its geometry.
std::unique_ptr<QWidget> NewForm(bool Resizable) {
  auto Form = std::make_unique<QWidget>();
  Form->setObjectName("fTest");
  if (!Resizable) Form->setFixedSize(300, 200);
  Form->setGeometry(40, 50, 300, 200);
  return Form;
}

TEST(IniControls, MaximizedWindowKeepsItsLastNormalPlacement) {
  TTempFolder Folder;
  TDIniFile Ini(Folder / "a.ini");
  auto Form = NewForm(true);
  // true writes the placement to the file, and false reads it back.
  RWFormPos(Ini, Form.get(), true);
  EXPECT_EQ(Ini.ReadString("fTest", "WindowState", ""), "wsNormal");
  EXPECT_EQ(Ini.ReadInteger("fTest", "Left", 0), 40);
  EXPECT_EQ(Ini.ReadInteger("fTest", "Width", 0), 300);
  Form->setGeometry(10, 10, 500, 400);
  Form->setWindowState(Qt::WindowMaximized);
  // The maximised write keeps Left 40 and Width 300 from the earlier normal placement, not the 10,
  // 10, 500 by 400 geometry set just before maximising.
  RWFormPos(Ini, Form.get(), true);
  EXPECT_EQ(Ini.ReadString("fTest", "WindowState", ""), "wsMaximized");
  EXPECT_EQ(Ini.ReadInteger("fTest", "Left", 0), 40);
  EXPECT_EQ(Ini.ReadInteger("fTest", "Width", 0), 300);

  auto Restored = NewForm(true);
  Restored->setGeometry(0, 0, 100, 100);
  // Reading restores wsMaximized together with the normal geometry underneath it, which shows once
  // the state is cleared.
  RWFormPos(Ini, Restored.get(), false);
  EXPECT_TRUE(Restored->windowState() & Qt::WindowMaximized);
  Restored->setWindowState(Qt::WindowNoState);
  EXPECT_EQ(Restored->geometry(), QRect(40, 50, 300, 200));
}

// Screens change between runs: a stored placement comes back within the work
// area of the screen it lands on, or centred when it lands on none.
TEST(IniControls, StoredPlacementComesBackOnTheScreen) {
  // A is the primary screen's work area; every expectation is written relative to it, so the cases
  // hold for any screen size.
  const QRect A = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* Name;
    QRect Stored, Expected;
  } Cases[] = {
      {"Fits", QRect(A.x() + 40, A.y() + 50, 300, 200), QRect(A.x() + 40, A.y() + 50, 300, 200)},
      {"OverhangsRightAndBottom", QRect(A.right() - 199, A.bottom() - 149, 300, 200),
       QRect(A.right() - 299, A.bottom() - 199, 300, 200)},
      {"OverhangsLeftAndTop", QRect(A.x() - 100, A.y() - 50, 300, 200), QRect(A.x(), A.y(), 300, 200)},
      {"LargerThanTheScreen", QRect(A.x() - A.width(), A.y() - A.height(), 3 * A.width(), 3 * A.height()), A},
      {"OffEveryScreen", QRect(A.x() - 5000, A.y() - 5000, 300, 200),
       QRect(A.x() + (A.width() - 300) / 2, A.y() + (A.height() - 200) / 2, 300, 200)},
      {"OffEveryScreenAndLarger", QRect(A.right() + 5000, A.y(), 2 * A.width(), 2 * A.height()), A},
  };
  // Each case gets a fresh file holding only the four integer keys, with no WindowState.
  for (const auto& Case : Cases) {
    TTempFolder Folder;
    TDIniFile Ini(Folder / "a.ini");
    Ini.WriteInteger("fTest", "Left", Case.Stored.x());
    Ini.WriteInteger("fTest", "Top", Case.Stored.y());
    Ini.WriteInteger("fTest", "Width", Case.Stored.width());
    Ini.WriteInteger("fTest", "Height", Case.Stored.height());
    auto Form = NewForm(true);
    RWFormPos(Ini, Form.get(), false);
    EXPECT_EQ(Form->geometry(), Case.Expected) << Case.Name;
  }
}

TEST(IniControls, FixedSizeWindowKeepsOnlyItsPosition) {
  TTempFolder Folder;
  TDIniFile Ini(Folder / "a.ini");
  auto Form = NewForm(false);
  RWFormPos(Ini, Form.get(), true);
  // For a fixed-size form neither the state nor the size is written, only the position, such as
  // Top 50.
  EXPECT_FALSE(Ini.ValueExists("fTest", "WindowState"));
  EXPECT_FALSE(Ini.ValueExists("fTest", "Width"));
  EXPECT_EQ(Ini.ReadInteger("fTest", "Top", 0), 50);
}

TEST(IniControls, ComboBoxesAndButtonsWithoutChangeSignals) {
  TTempFolder Folder;
  TDIniFile Ini(Folder / "a.ini");
  QComboBox List, Editable;
  // The key is the object name without its "ComboBox" or "Button" prefix, so "ComboBoxXB" is
  // stored as "XB".
  List.setObjectName("ComboBoxXB");
  List.addItems({"bytes", "KiB", "MiB"});
  List.setCurrentIndex(2);
  Editable.setObjectName("ComboBoxFileSize");
  Editable.setEditable(true);
  Editable.addItems({"1", "2"});
  Editable.setEditText("2*16");
  QPushButton Button;
  Button.setObjectName("ButtonRandom");
  Button.setCheckable(true);
  Button.setChecked(true);
  RWComboBox(Ini, "Options", &List, true);
  RWComboBox(Ini, "Options", &Editable, true);
  RWButton(Ini, "Options", &Button, true);
  // A plain combo box stores its index, an editable one its text, and a checked button "1".
  EXPECT_EQ(Ini.ReadString("Options", "XB", ""), "2");
  EXPECT_EQ(Ini.ReadString("Options", "FileSize", ""), "2*16");
  EXPECT_EQ(Ini.ReadString("Options", "Random", ""), "1");

  int Changes = 0;
  // Counts index-change signals from the reads below; the setCurrentIndex(0) just after it is
  // hidden from the counter by blockSignals.
  QObject::connect(&List, &QComboBox::currentIndexChanged, [&] { ++Changes; });
  List.blockSignals(true);
  List.setCurrentIndex(0);
  List.blockSignals(false);
  Editable.setEditText("");
  Button.setChecked(false);
  Ini.WriteString("Options", "XB", "7");  // out of range: the control keeps its state
  RWComboBox(Ini, "Options", &List, false);
  EXPECT_EQ(List.currentIndex(), 0);
  Ini.WriteString("Options", "XB", "1");
  RWComboBox(Ini, "Options", &List, false);
  RWComboBox(Ini, "Options", &Editable, false);
  RWButton(Ini, "Options", &Button, false);
  EXPECT_EQ(List.currentIndex(), 1);
  // Reading set index 1 without a currentIndexChanged signal reaching the counter.
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Editable.currentText().toStdString(), "2*16");
  EXPECT_TRUE(Button.isChecked());
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
