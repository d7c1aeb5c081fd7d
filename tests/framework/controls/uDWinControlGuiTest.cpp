// The painted-control base: its bitmap follows the control's size at the next
// paint, focus shows in IsFocused with a repaint, and the qualified name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>

#include "framework/controls/uDWinControl.h"

namespace {

// Counts the paints that reach the control.
class TProbe : public TDWinControl {
 public:
  using TDWinControl::TDWinControl;
  // Cleared by the focus test after the form's first paints, so only paints caused by the focus
  // event are counted.
  int Paints = 0;

 protected:
  void PaintBuffer(TDBitmap&) override { ++Paints; }
};

void Settle() {
  // Three rounds of event processing let queued update requests and the paints they post be
  // delivered before the test checks anything.
  for (int I = 0; I < 3; ++I) QApplication::processEvents();
}

TEST(DWinControl, TheBitmapTakesTheControlsSizeAndBackgroundAtTheNextPaint) {
  TProbe Control;
  QPalette Palette = Control.palette();
  Palette.setColor(Control.backgroundRole(), QColor(1, 2, 3));
  Control.setPalette(Palette);
  Control.resize(30, 20);
  // grab renders the control, and that paint is where the bitmap takes the control's size.
  Control.grab();
  EXPECT_EQ(Control.Bitmap().ClientRect(), QRect(0, 0, 30, 20));
  Control.resize(50, 10);
  // The control is now 50 wide, but the bitmap keeps width 30 until the next paint.
  EXPECT_EQ(Control.Bitmap().Width(), 30) << "resized at the paint, not before";
  const QImage Image = Control.grab().toImage();
  EXPECT_EQ(Control.Bitmap().ClientRect(), QRect(0, 0, 50, 10));
  // The bottom-right pixel (49, 9) of the new 50 by 10 area shows the palette background 1, 2, 3
  // as 0x010203; the mask drops the alpha byte.
  EXPECT_EQ(Image.pixel(49, 9) & 0xFFFFFF, 0x010203u);
}

TEST(DWinControl, FocusShowsInIsFocusedAndRepaints) {
  QWidget Form;
  auto* Control = new TProbe(&Form);
  Control->resize(20, 20);
  Form.show();
  Settle();
  // Resets the count after the paints caused by showing the form.
  Control->Paints = 0;
  QFocusEvent In(QEvent::FocusIn);
  // sendEvent delivers the event directly, so no real window focus is needed on the offscreen
  // platform.
  QApplication::sendEvent(Control, &In);
  Settle();
  EXPECT_TRUE(Control->IsFocused());
  EXPECT_GT(Control->Paints, 0);
  QFocusEvent Out(QEvent::FocusOut);
  QApplication::sendEvent(Control, &Out);
  // Checked without processing events: IsFocused changes when the event arrives.
  EXPECT_FALSE(Control->IsFocused());
}

TEST(DWinControl, QualifiedNameLeadsWithTheParentsName) {
  QWidget Form;
  Form.setObjectName("fMain");
  auto* Control = new TDWinControl(&Form);
  Control->setObjectName("Gauge");
  EXPECT_EQ(Control->QualifiedName(), "fMain.Gauge");
  // A control with no parent gives only its own name.
  TDWinControl Alone;
  Alone.setObjectName("Gauge");
  EXPECT_EQ(Alone.QualifiedName(), "Gauge");
}

}  // namespace

int main(int argc, char** argv) {
  // Chooses the offscreen platform unless one is already set; this has to happen before
  // QApplication is constructed so the tests run without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
