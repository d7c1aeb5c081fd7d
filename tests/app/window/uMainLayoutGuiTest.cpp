// The main window's layout: even button columns, whole captions and the same
// right margin for everything that follows the window's width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <vector>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "app/window/uMain.h"
#include "framework/controls/uDButton.h"

namespace {

constexpr int RightMargin = 8;

class MainLayout : public ::testing::Test {
 protected:
  MainLayout() { Form.show(); }

  QWidget* Find(const char* Name) {
    auto* Control = Form.findChild<QWidget*>(Name);
    EXPECT_NE(Control, nullptr) << Name;
    return Control;
  }
  QRect InForm(const QWidget* Control) const { return {Control->mapTo(&Form, QPoint(0, 0)), Control->size()}; }

  TTempFolder Folder;
  TfMain Form;
};

// The buttons stand in two columns: within a column they share left edge and
// width, and the two buttons of a row share top and height. Write Through only
// works with Buffer down: it stands indented under Buffer.
TEST_F(MainLayout, ButtonsFormEvenColumnsAndRows) {
  const std::vector<std::vector<const char*>> Columns = {
      {"ButtonRead", "ButtonWrite", "ButtonDelete", "ButtonPause", "ButtonSuite"},
      {"ButtonBuffer", "ButtonMemWrite", "ButtonAbort"}};
  for (const auto& Column : Columns) {
    const QRect First = Find(Column[0])->geometry();
    for (const char* Name : Column) {
      const QRect Button = Find(Name)->geometry();
      EXPECT_EQ(std::pair(Button.left(), Button.width()), std::pair(First.left(), First.width())) << Name;
    }
  }
  const QRect Buffer = Find("ButtonBuffer")->geometry(), WriteThrough = Find("ButtonWriteThrough")->geometry();
  EXPECT_EQ(std::pair(WriteThrough.left(), WriteThrough.width()), std::pair(Buffer.left() + 5, Buffer.width()));
  const std::vector<std::pair<const char*, const char*>> Rows = {{"ButtonRead", "ButtonBuffer"},
                                                                 {"ButtonWrite", "ButtonWriteThrough"},
                                                                 {"ButtonDelete", "ButtonMemWrite"},
                                                                 {"ButtonPause", "ButtonAbort"}};
  for (const auto& [LeftName, RightName] : Rows) {
    const QRect Left = Find(LeftName)->geometry(), Right = Find(RightName)->geometry();
    EXPECT_EQ(std::pair(Right.top(), Right.height()), std::pair(Left.top(), Left.height())) << RightName;
    EXPECT_GT(Right.left(), Left.right()) << RightName;
  }
}

// A caption too long for its button is drawn shortened and becomes the
// button's tooltip.
TEST_F(MainLayout, EveryButtonShowsItsWholeCaption) {
  Form.grab();
  const QList<TDButton*> Buttons = Form.findChildren<TDButton*>();
  ASSERT_FALSE(Buttons.isEmpty());
  for (const TDButton* Button : Buttons)
    EXPECT_EQ(Button->toolTip().toStdString(), "") << Button->objectName().toStdString() << " " << Button->width();
}

// The panel, the gauge, the live figures, the device line and the charts end
// the same distance from the window's right edge, at the start and after any
// change of width.
TEST_F(MainLayout, RightEdgesKeepTheMarginAtEveryWidth) {
  const char* const Stretched[] = {"MemoInfo", "Gauge", "LabelLive", "LabelDevice", "ThroughputPlot"};
  for (const int Width : {0, 800, 292, 1500}) {
    if (Width > 0) Form.resize(Width, Form.height());
    for (const char* Name : Stretched)
      EXPECT_EQ(InForm(Find(Name)).right() + 1, Form.width() - RightMargin) << Name << " at " << Form.width();
  }
}

// A run's lines below the panel's edge and beyond its width are reached by
// its scroll bars, down to the last line.
TEST_F(MainLayout, PanelScrollsToEveryLine) {
  auto* Memo = Form.findChild<QPlainTextEdit*>("MemoInfo");
  ASSERT_NE(Memo, nullptr);
  QStringList Lines;
  for (int Line = 1; Line <= 10; ++Line) Lines << QString("Result %1").arg(Line);
  for (int Pass = 1; Pass <= 10; ++Pass) Lines << QString("Pass %1: ").arg(Pass) + QString(120, 'x');
  Lines << "Note: the last line";
  Memo->setPlainText(Lines.join('\n'));
  QApplication::processEvents();
  EXPECT_TRUE(Memo->verticalScrollBar()->isVisible());
  EXPECT_TRUE(Memo->horizontalScrollBar()->isVisible());
  Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
  QTextCursor End(Memo->document());
  End.movePosition(QTextCursor::End);
  EXPECT_TRUE(Memo->viewport()->rect().contains(Memo->cursorRect(End)));
}

// At any size the user gives the window (a small screen, a large scale),
// each control can be scrolled into sight whole; the charts take the height
// beyond the controls.
TEST_F(MainLayout, EveryControlIsReachableAtEverySize) {
  auto* Scroll = Form.findChild<QScrollArea*>("ScrollClient");
  ASSERT_NE(Scroll, nullptr);
  QWidget* Client = Scroll->widget();
  for (const QSize Size : {QSize(292, 260), QSize(637, 320), QSize(900, 800)}) {
    Form.resize(Size);
    QApplication::processEvents();
    EXPECT_EQ(Form.size(), Size);
    for (QWidget* Control : Client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // The line under the menu bar only decorates.
      if (Control->objectName() == "Bevel1") continue;
      const QRect Place = Control->geometry();
      const QSize Half((Place.width() + 1) / 2, (Place.height() + 1) / 2);
      Scroll->ensureVisible(Place.x() + Place.width() / 2, Place.y() + Place.height() / 2, Half.width(), Half.height());
      const QRect Shown(Control->mapTo(Scroll->viewport(), QPoint(0, 0)), Control->size());
      EXPECT_TRUE(Scroll->viewport()->rect().contains(Shown))
          << Control->objectName().toStdString() << " at " << Size.width() << " x " << Size.height();
    }
    EXPECT_EQ(Find("ThroughputPlot")->geometry().bottom() + 1, Client->height() - RightMargin);
  }
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
