// The message dialog shows a request and answers with the button the user chose.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "QtTestSupport.h"
#include "framework/messages/uMsgDlg.h"

namespace {

struct TBoxCase {
  const char* Click;  // nullptr: the box's window is closed
  TDlgButton Answer;
};

class MessageBox : public ::testing::TestWithParam<TBoxCase> {};

TEST_P(MessageBox, ShowsTheRequestAndReturnsTheChoice) {
  QString Title, Text;
  const auto Timer = OnNextBox([&](QMessageBox& Box) {
    Title = Box.windowTitle();
    Text = Box.text();
    if (GetParam().Click)
      ClickButton(Box, GetParam().Click);
    else
      Box.close();
  });
  const TMessageRequest Request{mlError, "Cannot open %1", {"/x/Test.tmp"}, DlgButtonSet({dbRetry, dbIgnore}), true};
  EXPECT_EQ(ShowMessageBox(Request), GetParam().Answer);
  EXPECT_EQ(Title, "Error");
  EXPECT_EQ(Text, "Cannot open '/x/Test.tmp'");
}

INSTANTIATE_TEST_SUITE_P(Choices, MessageBox,
                         ::testing::Values(TBoxCase{"&Retry", dbRetry}, TBoxCase{"&Ignore", dbIgnore},
                                           TBoxCase{nullptr, dbCancel}));

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
