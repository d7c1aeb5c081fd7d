// The memory-status dialog: samples shift to the right, changed values are
// highlighted, and the timer runs only while shown with "Run" down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "QtTestSupport.h"
#include "framework/controls/uDButton.h"
#include "framework/controls/uDTimer.h"
#include "framework/controls/uMemStatus.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

// Sets only the in-use and arena fields; every other field keeps its default.
os::THeapStatus Sample(std::int64_t InUse, std::int64_t Arena) {
  os::THeapStatus Status;
  Status.InUseBytes = InUse;
  Status.Arena = Arena;
  return Status;
}

// Rows: 0 AllocMemSize (in use + mapped), 2 Arena, 3 InUse.
TEST(MemStatus, SamplesShiftAndChangesAreHighlighted) {
  TfMemStatus Dialog;
  ASSERT_EQ(MemStatusRows().size(), 12u);
  Dialog.AddSample(Sample(1000, 5000));
  Dialog.AddSample(Sample(1000, 5000));
  // Newest samples go into column 0, so row 3 reads 2000, 1000, 1000 from the left.
  Dialog.AddSample(Sample(2000, 5000));
  const QString Two = QString::fromStdString(FormatNumber(std::int64_t(2000), 0, nsLocale));
  const QString One = QString::fromStdString(FormatNumber(std::int64_t(1000), 0, nsLocale));
  EXPECT_EQ(Dialog.ValueLabel(3, 0)->text(), Two);
  EXPECT_EQ(Dialog.ValueLabel(3, 1)->text(), One);
  EXPECT_EQ(Dialog.ValueLabel(3, 2)->text(), One);
  EXPECT_FALSE(Dialog.Highlighted(3, 0));
  // Only column 1 of row 3 is highlighted: the change from 1000 to 2000 lies between columns 1 and
  // 0, and row 2 never changed.
  EXPECT_TRUE(Dialog.Highlighted(3, 1));
  EXPECT_FALSE(Dialog.Highlighted(3, 2));
  EXPECT_FALSE(Dialog.Highlighted(2, 1));
  // A highlighted label's window background is clHighlight; every other label keeps clBtnFace.
  EXPECT_EQ(Dialog.ValueLabel(3, 1)->palette().color(QPalette::Window), QColor(ColorToRGB(clHighlight)));
  EXPECT_EQ(Dialog.ValueLabel(2, 1)->palette().color(QPalette::Window), QColor(ColorToRGB(clBtnFace)));
  // Every row must carry a non-empty hint.
  for (const TMemStatusRow& Row : MemStatusRows()) EXPECT_NE(std::string(Row.Hint), "") << Row.Caption;
}

TEST(MemStatus, TimerRunsWhileShownAndRunIsDown) {
  // ShowMemStatus creates the shared dialog, which MemStatusForm returns until FreeMemStatus.
  ShowMemStatus(nullptr);
  TfMemStatus* Dialog = MemStatusForm();
  ASSERT_NE(Dialog, nullptr);
  EXPECT_TRUE(Dialog->ButtonRun->Down());
  EXPECT_TRUE(Dialog->Timer->Enabled());
  Dialog->ButtonRun->click();
  EXPECT_FALSE(Dialog->ButtonRun->Down());
  EXPECT_FALSE(Dialog->Timer->Enabled());
  Dialog->ButtonRun->click();
  EXPECT_TRUE(Dialog->Timer->Enabled());
  // Hiding stops the timer even while Run is down.
  Dialog->hide();
  EXPECT_FALSE(Dialog->Timer->Enabled());
  FreeMemStatus();
  EXPECT_EQ(MemStatusForm(), nullptr);
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
