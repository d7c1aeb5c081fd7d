// The message dialog: answers, remembered answers, "Never Show", the countdown
// and the order in which waiting messages are offered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "QtTestSupport.h"
#include "framework/controls/uDButton.h"
#include "framework/messages/uMsgDlg.h"

namespace {

class MessageDialogTest : public ::testing::Test {
 protected:
  // ClearMessages runs first, so each test's Ignores() starts at index 0 and nothing remembered by
  // an earlier test answers a question here. The clock lambda captures this, so a handler that
  // assigns Clock changes the time the dialog reads on its next Tick.
  void SetUp() override {
    ClearMessages();
    SetMessageDialogClock([this] { return Clock; });
    SetMessageDialogSound([this](const std::string& Event) { Sounds.push_back(Event); });
  }
  // Both hooks capture this, and the fixture is destroyed after the test, so they are reset to
  // nullptr here rather than left to call into a dead object.
  void TearDown() override {
    ClearMessages();
    SetMessageDialogClock(nullptr);
    SetMessageDialogSound(nullptr);
  }

  // Puts a new line and a %1 reference after the error text and fills %1 with the file. Two
  // requests built here count as the same question only when both the error and the file are
  // equal.
  static TMessageRequest FileError(const std::string& Error, const std::string& File) {
    return {mlError, Error + "\n%1", {File}, DlgButtonSet({dbRetry, dbIgnore}), true};
  }
  // Sends the key straight to Target without a real keyboard. A press carries the Shift modifier
  // and a release carries none.
  static void Press(QWidget* Target, QEvent::Type Type, Qt::Key Key) {
    QKeyEvent Event(Type, Key, Type == QEvent::KeyPress ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(Target, &Event);
  }
  // A move at (5, 5) with no button held. CountdownRestartsOnMouseMovesAndClosesUnanswered uses it
  // as the user activity that restarts the countdown.
  static void MoveMouse(QWidget* Target) {
    QMouseEvent Event(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Event);
  }
  // Both helpers find controls by object name ("ButtonAll", "PanelTimeLeft"), so they depend on
  // those names in the dialog.
  static void PressUseAnswerForAll(TfMsgDlg& Dialog) { Dialog.findChild<TDButton*>("ButtonAll")->click(); }
  static QString TimeLeft(TfMsgDlg& Dialog) { return Dialog.findChild<QLabel*>("PanelTimeLeft")->text(); }

  // Read by the dialog through the clock hook and set by hand inside handlers. The countdown tests
  // treat it as milliseconds against a 15000 limit.
  std::int64_t Clock = 0;
  // Event names in the order the sound hook received them.
  std::vector<std::string> Sounds;
};

// The bold pieces of the text with their colours.
std::vector<std::pair<QString, QColor>> BoldFragments(const QTextDocument& Document) {
  // Walks every block and every fragment in document order and keeps the fragments whose weight is
  // at least Bold, with their foreground colour. A plain document gives an empty vector.
  std::vector<std::pair<QString, QColor>> Bold;
  for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
    for (auto It = Block.begin(); !It.atEnd(); ++It)
      if (It.fragment().charFormat().fontWeight() >= QFont::Bold)
        Bold.emplace_back(It.fragment().text(), It.fragment().charFormat().foreground().color());
  return Bold;
}

// One way of leaving the Retry/Ignore question and the answer ShowMessageBox should return for it.
struct TAnswerCase {
  const char* Click;  // nullptr: the dialog's window is closed
  TDlgButton Answer;
};

class Answers : public MessageDialogTest, public ::testing::WithParamInterface<TAnswerCase> {};

// A plain TEST, so no fixture runs: the clock and sound hooks are not installed and no messages
// are cleared first. The test expects the umlauts and the dash to come through the HTML unbroken
// and %1 to be quoted. "50%" stays as typed because no digit follows the sign.
TEST(MessageText, LettersOfSeveralBytesStayWhole) {
  QString Html;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    Html = Dialog.MessageHtml();
    Dialog.close();
  });
  ShowMessageBox({mlConfirmation, "Überschreiben? %1 – 50% größer", {"Bestätigung.tmp"}, DlgButtonSet({dbOK}), false});
  QTextDocument Document;
  Document.setHtml(Html);
  EXPECT_EQ(Document.toPlainText(), QString::fromUtf8("Überschreiben? 'Bestätigung.tmp' – 50% größer"));
}

// The handler runs in the open dialog while ShowMessageBox is still waiting. It records the title
// and HTML, then answers by the parameter's button, or closes the window when Click is nullptr.
TEST_P(Answers, ShowTheMessageWithItsArgumentsHighlighted) {
  QString Title, Html;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    Title = Dialog.windowTitle();
    Html = Dialog.MessageHtml();
    if (GetParam().Click)
      ClickButton(Dialog, GetParam().Click);
    else
      Dialog.close();
  });
  // There are only two arguments, so %3 has nothing to refer to and stays literal. "100%" is
  // likewise untouched.
  EXPECT_EQ(ShowMessageBox(
                {mlError, "File %1 has %2 bytes, 100% %3", {"a.txt", "12"}, DlgButtonSet({dbRetry, dbIgnore}), true}),
            GetParam().Answer);
  EXPECT_EQ(Title, "Error");
  QTextDocument Document;
  Document.setHtml(Html);
  EXPECT_EQ(Document.toPlainText(), "File 'a.txt' has '12' bytes, 100% %3");
  // Half the window text, half the hue: red for the first argument, 128 steps on for the second.
  const QColor Text = QApplication::palette().color(QPalette::WindowText);
  // Averages a hue with the palette's text colour by integer division. With black text, red (255,
  // 0, 0) gives (127, 0, 0) and (255, 128, 0) gives (127, 64, 0).
  const auto Mix = [&](int R, int G, int B) {
    return QColor((R + Text.red()) / 2, (G + Text.green()) / 2, (B + Text.blue()) / 2);
  };
  EXPECT_EQ(BoldFragments(Document),
            (std::vector<std::pair<QString, QColor>>{{"a.txt", Mix(255, 0, 0)}, {"12", Mix(255, 128, 0)}}));
  // The test expects an error-level message to raise the "SystemHand" sound exactly once.
  EXPECT_EQ(Sounds, std::vector<std::string>{"SystemHand"});
  ASSERT_EQ(Ignores().size(), 1u);
  // The recorded Result is the clicked button's position in the set (Retry 0, Ignore 1), or -1
  // when the window was closed, which ShowMessageBox reports as dbCancel.
  EXPECT_EQ(Ignores()[0].Result, GetParam().Answer == dbCancel ? -1 : GetParam().Answer == dbRetry ? 0 : 1);
}

// The three cases: each button of the Retry/Ignore set, and closing the window.
INSTANTIATE_TEST_SUITE_P(Choices, Answers,
                         ::testing::Values(TAnswerCase{"&Retry", dbRetry}, TAnswerCase{"&Ignore", dbIgnore},
                                           TAnswerCase{nullptr, dbCancel}));

// A text, its arguments, the plain text expected on screen, and the bold pieces expected in
// document order.
struct THighlightCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Args;
  QString Shown;
  std::vector<std::pair<QString, int>> Bold;  // the argument's text and its index
};

class Highlight : public MessageDialogTest, public ::testing::WithParamInterface<THighlightCase> {};

// Every reference is replaced; an argument referred to more than once is bold
// and coloured at its last reference only.
TEST_P(Highlight, MarksEachArgumentOnceAtItsLastReference) {
  // Only the HTML is kept. The check is against its plain text and its bold fragments, not against
  // the markup.
  QString Html;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    Html = Dialog.MessageHtml();
    Dialog.close();
  });
  ShowMessageBox({mlWarning, GetParam().Text, GetParam().Args, DlgButtonSet({dbOK}), false});
  QTextDocument Document;
  Document.setHtml(Html);
  EXPECT_EQ(Document.toPlainText(), GetParam().Shown);
  const QColor Text = QApplication::palette().color(QPalette::WindowText);
  std::vector<std::pair<QString, QColor>> Expected;
  for (const auto& [Arg, Index] : GetParam().Bold) {
    // Index 0 expects red and any other index expects the orange used for the second argument. The
    // cases only use indexes 0 and 1.
    const QColor Hue = Index == 0 ? QColor(255, 0, 0) : QColor(255, 128, 0);
    Expected.emplace_back(
        Arg, QColor((Hue.red() + Text.red()) / 2, (Hue.green() + Text.green()) / 2, (Hue.blue() + Text.blue()) / 2));
  }
  EXPECT_EQ(BoldFragments(Document), Expected);
}

// In TwiceAtTheLast, "b.txt" comes before "a.txt" in the bold list because a.txt is bold only at
// its last reference, after b.txt. "% 1" and "%+1" both name argument 1 while the trailing "50%"
// stays. "%2" stays when only one argument is given.
INSTANTIATE_TEST_SUITE_P(
    Texts, Highlight,
    ::testing::Values(
        THighlightCase{"TwiceAtTheLast",
                       "Copy %1 to %2, then delete %1?",
                       {"a.txt", "b.txt"},
                       "Copy 'a.txt' to 'b.txt', then delete 'a.txt'?",
                       {{"b.txt", 1}, {"a.txt", 0}}},
        THighlightCase{
            "BlanksAndSignsNameTheSameArgument", "%1, % 1 and %+1: 50%", {"x"}, "'x', 'x' and 'x': 50%", {{"x", 0}}},
        THighlightCase{"ReferenceBeyondTheArguments", "%2 of %1", {"x"}, "%2 of 'x'", {{"x", 0}}}),
    [](const ::testing::TestParamInfo<THighlightCase>& Info) { return std::string(Info.param.Name); });

// A remembered answer is an answer to the question as the user saw it: the
// same error on another file is another question.
TEST_F(MessageDialogTest, UseAnswerForAllAnswersOnlyTheSameQuestion) {
  // Presses the toggle with a plain click before answering Ignore. ShiftNeverShowsAnotherDialog
  // holds Shift instead, and IgnoreAll() then reads 2 rather than 1.
  auto Timer = OnNextDialog([](TfMsgDlg& Dialog) {
    PressUseAnswerForAll(Dialog);
    ClickButton(Dialog, "Ignore");
  });
  EXPECT_EQ(ShowMessageBox(FileError("Error Code 5 - Access denied", "/a")), dbIgnore);
  EXPECT_EQ(IgnoreAll(), 1);
  // No dialog opens for the same question again: the timer would answer it.
  int Shown = 0;
  // The handler would answer Retry, so a dbIgnore result together with Shown still 0 proves the
  // remembered answer was used without opening a dialog.
  Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    ++Shown;
    ClickButton(Dialog, "Retry");
  });
  EXPECT_EQ(ShowMessageBox(FileError("Error Code 5 - Access denied", "/a")), dbIgnore);
  // The remembered answer adds no entry, so Ignores() still holds only the first question.
  EXPECT_EQ(Ignores().size(), 1u);
  EXPECT_EQ(Shown, 0);
  // One variant changes only the file and one changes only the error. Each must open a dialog and
  // add an entry, which brings the count to 3.
  for (const TMessageRequest& Other :
       {FileError("Error Code 5 - Access denied", "/b"), FileError("Error Code 28 - No space left", "/a")}) {
    Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
      ++Shown;
      ClickButton(Dialog, "Retry");
    });
    // Streams the text and file so a failure names the variant that was answered silently.
    EXPECT_EQ(ShowMessageBox(Other), dbRetry) << Other.Text << " " << Other.Args[0];
  }
  EXPECT_EQ(Shown, 2);
  EXPECT_EQ(Ignores().size(), 3u);
}

// How the user leaves a question that would empty a file, and what it answers.
struct TDestructiveCase {
  const char* Name;
  std::function<void(TfMsgDlg&)> Leave;
  // The chosen caption's index, or -1 when the window was closed.
  std::int32_t Answer;
};

// Lets gtest print a case by its name. Without it, the std::function member would be printed as
// raw bytes.
void PrintTo(const TDestructiveCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DestructiveQuestion : public MessageDialogTest, public ::testing::WithParamInterface<TDestructiveCase> {};

// The handler reads whether the toggle is visible, then jumps the clock to 60000 and ticks. With a
// countdown that would long have run out, so an empty time-left panel shows there is none. Only
// then does it leave the dialog the parameter's way.
TEST_P(DestructiveQuestion, KeepsTheFileUnlessTheUserChoosesTheAction) {
  bool AllOffered = true, Countdown = true;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    AllOffered = Dialog.findChild<TDButton*>("ButtonAll")->isVisible();
    // 60000 ms is four times the 15000 ms countdown that the other tests close on.
    Clock = 60000;
    Dialog.Tick();
    Countdown = !TimeLeft(Dialog).isEmpty();
    GetParam().Leave(Dialog);
  });
  EXPECT_EQ(
      ShowDestructiveQuestion("%1 is not a test file. Overwrite it?", {"/home/u/thesis.txt"}, {"Overwrite", "Cancel"}),
      GetParam().Answer);
  EXPECT_FALSE(AllOffered) << "an answer that destroys data is never to be reused";
  ASSERT_EQ(Ignores().size(), 1u);
  // A zero Ignore field records that this answer is not to be reused, even when the toggle was
  // down.
  EXPECT_EQ(Ignores()[0].Ignore, 0);
  EXPECT_FALSE(Countdown) << "only the user answers it";
}

// Enter and Escape both expect 1, the Cancel caption. Closing expects -1. Only an explicit
// Overwrite click gives 0.
INSTANTIATE_TEST_SUITE_P(
    Ways, DestructiveQuestion,
    ::testing::Values(TDestructiveCase{"Enter", [](TfMsgDlg& Dialog) { TypeKey(Dialog, Qt::Key_Return); }, 1},
                      TDestructiveCase{"Escape", [](TfMsgDlg& Dialog) { TypeKey(Dialog, Qt::Key_Escape); }, 1},
                      TDestructiveCase{"CloseBox", [](TfMsgDlg& Dialog) { Dialog.close(); }, -1},
                      TDestructiveCase{"Cancel", [](TfMsgDlg& Dialog) { ClickButton(Dialog, "Cancel"); }, 1},
                      // The toggle pressed anyway (by a stray accelerator) reuses nothing.
                      TDestructiveCase{"OverwriteWithUseAnswerForAllDown",
                                       [](TfMsgDlg& Dialog) {
                                         // SetDown forces the pressed state directly, unlike
                                         // PressUseAnswerForAll, which clicks the button.
                                         Dialog.findChild<TDButton*>("ButtonAll")->SetDown(true);
                                         ClickButton(Dialog, "Overwrite");
                                       },
                                       0}),
    [](const testing::TestParamInfo<TDestructiveCase>& Info) { return std::string(Info.param.Name); });

// The reporting routines' destructive questions come to the dialog as such.
TEST_F(MessageDialogTest, ADestructiveRequestKeepsOnEnter) {
  // The request goes through ShowMessageBox with the Destructive flag. Enter is expected to give
  // dbNo, the second button, and the toggle must be hidden.
  bool AllOffered = true;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    AllOffered = Dialog.findChild<TDButton*>("ButtonAll")->isVisible();
    TypeKey(Dialog, Qt::Key_Return);
  });
  TMessageRequest Request{mlConfirmation, "Delete %1?", {"12 runs"}, DlgButtonSet({dbYes, dbNo}), false};
  // Set after the aggregate initialisation, since the braced list only fills the leading fields.
  Request.Destructive = true;
  EXPECT_EQ(ShowMessageBox(Request), dbNo);
  EXPECT_FALSE(AllOffered);
}

// No answer given before, to the same words or with "Use Answer for All", answers a question that empties a file.
TEST_F(MessageDialogTest, DestructiveQuestionIsAlwaysAsked) {
  // The first asking goes through ShowMessageDialog and is remembered (IgnoreAll() reads 1). The
  // two later askings of the same words through ShowDestructiveQuestion must each open a dialog
  // regardless.
  auto Timer = OnNextDialog([](TfMsgDlg& Dialog) {
    PressUseAnswerForAll(Dialog);
    ClickButton(Dialog, "Overwrite");
  });
  const std::vector<std::string> Captions{"Overwrite", "Cancel"};
  EXPECT_EQ(ShowMessageDialog("Overwrite %1?", {"/a"}, false, mlConfirmation, Captions, 0), 0);
  EXPECT_EQ(IgnoreAll(), 1);
  int Shown = 0;
  // Two rounds, so that the first destructive answer is not remembered for the second either.
  for (int Time = 0; Time < 2; ++Time) {
    Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
      ++Shown;
      ClickButton(Dialog, "Overwrite");
    });
    EXPECT_EQ(ShowDestructiveQuestion("Overwrite %1?", {"/a"}, Captions), 0);
  }
  EXPECT_EQ(Shown, 2);
}

// After an answer the dialog offers the next waiting question with the focus
// on that question's default: Enter pressed twice never empties a file.
TEST_F(MessageDialogTest, EnterOnAWaitingDestructiveQuestionKeeps) {
  // -2 is a sentinel that differs from every index and from -1, so the assertion can tell that the
  // call actually returned.
  std::int32_t Queued = -2;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    // Raised while "Go on?" is open, so the test expects -1 at once with the question left
    // waiting. The first Enter answers "Go on?" with Yes. The second lands on the waiting
    // question's default, Cancel, which is recorded as Result 1.
    Queued = ShowDestructiveQuestion("Overwrite %1?", {"/a"}, {"Overwrite", "Cancel"});
    TypeKey(Dialog, Qt::Key_Return);
    TypeKey(Dialog, Qt::Key_Return);
  });
  EXPECT_EQ(ShowMessageButtons("Go on?", mlConfirmation, DlgButtonSet({dbYes, dbNo})), dbYes);
  EXPECT_EQ(Queued, -1) << "raised while the dialog was open";
  ASSERT_EQ(Ignores().size(), 2u);
  EXPECT_EQ(Ignores()[1].Result, 1);
}

// A line too wide for the screen, a long file name without a blank, wraps:
// every character stays readable inside the text box.
TEST_F(MessageDialogTest, ALongFileNameIsShownWhole) {
  // "/home/u/" (8) + 40 d + "/" + 250 f + ".txt" gives a 303-character name with no blank to break
  // at.
  const std::string Name = "/home/u/" + std::string(40, 'd') + "/" + std::string(250, 'f') + ".txt";
  QSize Document, Box;
  bool Scrolls = false;
  int Width = 0, Room = 0;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    const auto* Memo = Dialog.findChild<QTextEdit*>("MemoMsg");
    // The document width must fit the viewport width. Height may overflow only if the vertical
    // scroll bar is visible.
    Document = Memo->document()->size().toSize();
    Box = Memo->viewport()->size();
    Scrolls = Memo->verticalScrollBar()->isVisible();
    Width = Dialog.width();
    // The dialog's width is compared with the available width of the screen it is on.
    Room = Dialog.screen()->availableGeometry().width();
    ClickButton(Dialog, "Cancel");
  });
  ShowDestructiveQuestion("%1 is not a test file. Overwrite it?", {Name}, {"Overwrite", "Cancel"});
  EXPECT_LE(Width, Room);
  EXPECT_LE(Document.width(), Box.width());
  EXPECT_TRUE(Document.height() <= Box.height() || Scrolls) << Document.height() << " > " << Box.height();
}

// The parameter table as the help shows it: a run of tabs after each name.
const std::string ParameterTable =
    "Parameter\tDescription\n" + std::string(78, '-') +
    "\n"
    "Log\t\tLogging level: Log[Confirmation|Debug|Information|Warning|Error|Fatal Error|None]\n"
    "Help\t\tDisplays this help dialog\n"
    "Minimized\t\tMinimizes application\n"
    "Exit\t\tExits program\n"
    ".";

// A table's columns line up, and blanks in a row stay as they were typed.
TEST_F(MessageDialogTest, TabbedTextLinesUpItsColumns) {
  // Measures the x position at which each second-column word starts. All five must equal the x of
  // "Description", even though the header has one tab and the rows have two.
  std::vector<int> Columns;
  QString Shown;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    auto* Memo = Dialog.findChild<QTextEdit*>("MemoMsg");
    Shown = Memo->document()->toPlainText();
    for (const char* Cell : {"Description", "Logging", "Displays", "Minimizes", "Exits"}) {
      QTextCursor At(Memo->document());
      // indexOf takes the first occurrence. Each word differs from its row's name, for example
      // "Minimized" does not match "Minimizes", so the word found is the cell itself.
      At.setPosition(int(Shown.indexOf(Cell)));
      Columns.push_back(Memo->cursorRect(At).x());
    }
    Dialog.close();
  });
  ShowMessageBox({mlInformation, ParameterTable + "\nkeep   three blanks", {}, DlgButtonSet({dbOK}), false});
  ASSERT_EQ(Columns.size(), 5u);
  for (const int X : Columns) EXPECT_EQ(X, Columns[0]) << Shown.toStdString();
  // Three blanks in a row must survive the conversion to HTML.
  EXPECT_TRUE(Shown.contains("keep   three blanks")) << Shown.toStdString();
}

struct TWholeTextCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Args;
};

class WholeText : public MessageDialogTest, public ::testing::WithParamInterface<TWholeTextCase> {};

// Every character of the text is in view or behind a scroll bar the user sees,
// and the dialog lies on the screen.
TEST_P(WholeText, EveryCharacterCanBeReached) {
  // One flag per direction: sideways, then downwards.
  bool Reachable[2] = {false, false};
  QRect Frame, Area;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    auto* Memo = Dialog.findChild<QTextEdit*>("MemoMsg");
    const QScrollBar* Bars[2] = {Memo->horizontalScrollBar(), Memo->verticalScrollBar()};
    // A maximum of 0 means there is nothing to scroll. Otherwise the bar must be visible for the
    // hidden part to be reachable.
    for (int i = 0; i < 2; ++i) Reachable[i] = Bars[i]->maximum() == 0 || Bars[i]->isVisible();
    Frame = Dialog.frameGeometry();
    Area = Dialog.screen()->availableGeometry();
    Dialog.close();
  });
  ShowMessageBox({mlWarning, GetParam().Text, GetParam().Args, DlgButtonSet({dbOK}), false});
  EXPECT_TRUE(Reachable[0]) << "sideways";
  EXPECT_TRUE(Reachable[1]) << "downwards";
  // The whole frame, title bar included, must lie inside the screen's available area.
  EXPECT_TRUE(Area.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x" << Frame.height();
}

std::string ManyLines(int Count) {
  std::string Text;
  for (int Line = 1; Line <= Count; ++Line) Text += "Line " + std::to_string(Line) + "\n";
  return Text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WholeText,
    ::testing::Values(TWholeTextCase{"BoldArgument", "%1 was not found.", {std::string(40, 'W') + ".dat"}},
                      TWholeTextCase{"ParameterTable", ParameterTable, {}},
                      TWholeTextCase{"TwoHundredLines", ManyLines(200), {}}),
    [](const ::testing::TestParamInfo<TWholeTextCase>& Info) { return std::string(Info.param.Name); });

// Answering a small message in a corner moves the dialog to an older, larger
// one: it grows back into the screen's work area instead of past its edge.
TEST_F(MessageDialogTest, StaysOnTheScreenWhenItMovesToALargerMessage) {
  // Ticking at 16000, past the 15000 ms countdown, closes the large message unanswered, so it
  // stays waiting to be offered again.
  auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    Clock = 16000;
    Dialog.Tick();
  });
  // Sixty lines plus a 120-character line make a message far larger than "Small".
  ShowMessageButtons(ManyLines(60) + std::string(120, 'x'), mlWarning, DlgButtonSet({dbOK}));
  QRect Frame, Area;
  Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    Area = Dialog.screen()->availableGeometry();
    // Places the frame flush with the bottom-right corner. QRect::right() is left + width - 1,
    // hence the +1.
    Dialog.move(Area.right() + 1 - Dialog.frameGeometry().width(), Area.bottom() + 1 - Dialog.frameGeometry().height());
    // The first OK answers "Small" and brings the older, larger message into the same dialog. Its
    // frame is read before the second OK answers it.
    ClickButton(Dialog, "OK");
    Frame = Dialog.frameGeometry();
    ClickButton(Dialog, "OK");
  });
  ShowMessageButtons("Small", mlInformation, DlgButtonSet({dbOK}));
  EXPECT_EQ(Ignores()[0].Result, 0) << "the older message was offered";
  // A height above 200 shows the dialog really grew to the larger message.
  EXPECT_GT(Frame.height(), 200);
  EXPECT_TRUE(Area.contains(Frame)) << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x" << Frame.height();
}

// Holding Shift turns the toggle into "Never Show" and the exit button into "Terminate". After
// that, any confirmation, new or repeated, returns -1 without a dialog but is still recorded,
// taking Ignores() to 3.
TEST_F(MessageDialogTest, ShiftNeverShowsAnotherDialog) {
  QString AllCaption, ExitCaption;
  auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    PressUseAnswerForAll(Dialog);
    Press(&Dialog, QEvent::KeyPress, Qt::Key_Shift);
    AllCaption = Dialog.findChild<TDButton*>("ButtonAll")->text();
    ExitCaption = Dialog.findChild<TDButton*>("ButtonExit")->text();
    ClickButton(Dialog, "Yes");
  });
  EXPECT_EQ(ShowMessageButtons("Go on?", mlConfirmation, DlgButtonSet({dbYes, dbNo})), dbYes);
  EXPECT_EQ(AllCaption, "&Never Show");
  EXPECT_EQ(ExitCaption, "&Terminate");
  EXPECT_EQ(IgnoreAll(), 2);
  bool Shown = false;
  Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    Shown = true;
    Dialog.close();
  });
  EXPECT_EQ(ShowMessageDialog("Other question?", {}, false, mlConfirmation, {"&Yes", "&No"}, 15), -1);
  EXPECT_EQ(ShowMessageDialog("Go on?", {}, false, mlConfirmation, {"&Yes", "&No"}, 15), -1);
  EXPECT_FALSE(Shown);
  EXPECT_EQ(Ignores().size(), 3u);
}

// Trace: the dialog opens at 0. At 1000 the panel reads "0:13". A move at 14000 restarts the
// countdown, so at 29000 the dialog is still open and reads "0:00". At 29001 it closes, giving
// dbCancel and Result -1.
TEST_F(MessageDialogTest, CountdownRestartsOnMouseMovesAndClosesUnanswered) {
  std::vector<QString> Shown;
  bool OpenAtTheLimit = false;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    Clock = 1000;
    Dialog.Tick();
    Shown.push_back(TimeLeft(Dialog));
    Clock = 14000;
    MoveMouse(Dialog.findChild<QWidget*>("MemoMsg"));
    Clock = 29000;
    Dialog.Tick();
    OpenAtTheLimit = Dialog.isVisible();
    Shown.push_back(TimeLeft(Dialog));
    Clock = 29001;
    Dialog.Tick();
  });
  EXPECT_EQ(ShowMessageButtons("Wait", mlInformation, DlgButtonSet({dbOK})), dbCancel);
  EXPECT_EQ(Shown, (std::vector<QString>{"0:13", "0:00"}));
  EXPECT_TRUE(OpenAtTheLimit);
  EXPECT_EQ(Ignores()[0].Result, -1);
}

// A left press at (2, 2) on the dialog itself is expected to drop the countdown, so a tick at
// 60000 leaves it open until OK.
TEST_F(MessageDialogTest, ClickingTheBackgroundRemovesTheCountdown) {
  bool Open = false;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    QMouseEvent Click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&Dialog, &Click);
    Clock = 60000;
    Dialog.Tick();
    Open = Dialog.isVisible();
    ClickButton(Dialog, "OK");
  });
  EXPECT_EQ(ShowMessageButtons("Stay", mlWarning, DlgButtonSet({dbOK})), dbOK);
  EXPECT_TRUE(Open);
}

class TimeToCloseClick : public MessageDialogTest, public ::testing::WithParamInterface<const char*> {};

// A click on "Time to Close:" or its value stops the countdown of this showing;
// the message keeps its countdown for the next.
TEST_P(TimeToCloseClick, StopsTheCountdownForThisShowingOnly) {
  bool Running = true;
  std::uint16_t Kept = 0;
  auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    QMouseEvent Click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(Dialog.findChild<QWidget*>(GetParam()), &Click);
    // The countdown timer is found by its object name, Timer1.
    Running = Dialog.findChild<QTimer*>("Timer1")->isActive();
    Kept = Ignores()[0].TimeLeft;
    ClickButton(Dialog, "OK");
  });
  EXPECT_EQ(ShowMessageButtons("Stay", mlWarning, DlgButtonSet({dbOK})), dbOK);
  EXPECT_FALSE(Running);
  EXPECT_EQ(Kept, 15) << "the click reached the background";
  Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    Running = Dialog.findChild<QTimer*>("Timer1")->isActive();
    ClickButton(Dialog, "OK");
  });
  ShowMessageButtons("Next", mlWarning, DlgButtonSet({dbOK}));
  EXPECT_TRUE(Running);
}

INSTANTIATE_TEST_SUITE_P(Labels, TimeToCloseClick, ::testing::Values("LabelTimeLeft", "PanelTimeLeft"));

struct TViewerKeyCase {
  const char* Name;
  Qt::Key Key;
  const char* Focus;  // the control that has the focus, or none
};

class ViewerKey : public MessageDialogTest, public ::testing::WithParamInterface<TViewerKeyCase> {};

// The viewer shows answered messages: Escape and Enter close it, and Enter
// never presses "Close Program" (which would end the program).
TEST_P(ViewerKey, ClosesTheViewerAndKeepsTheProgram) {
  // One answered message gives the viewer something to show.
  const auto Timer = OnNextDialog([](TfMsgDlg& Dialog) { ClickButton(Dialog, "OK"); });
  ShowMessageButtons("Done", mlInformation, DlgButtonSet({dbOK}));
  // The viewer opens without blocking here, so the test reaches it through MessageDialog() and
  // types the key itself.
  ViewMessages();
  TfMsgDlg* Dialog = MessageDialog();
  ASSERT_NE(Dialog, nullptr);
  ASSERT_TRUE(Dialog->isVisible());
  // When Focus is set, the key goes to that control. This covers Enter on "ButtonExit" and Escape
  // inside "EditIndex".
  if (GetParam().Focus) Dialog->findChild<QWidget*>(GetParam().Focus)->setFocus();
  TypeKey(*Dialog, GetParam().Key);
  EXPECT_FALSE(Dialog->isVisible());
  // The earlier answer, Result 0, must be left unchanged by closing the viewer.
  EXPECT_EQ(Ignores()[0].Result, 0);
}

// Each key with no focus set, then Enter on the exit button and Escape in the index field.
INSTANTIATE_TEST_SUITE_P(Keys, ViewerKey,
                         ::testing::Values(TViewerKeyCase{"Escape", Qt::Key_Escape, nullptr},
                                           TViewerKeyCase{"Enter", Qt::Key_Return, nullptr},
                                           TViewerKeyCase{"EnterOnCloseProgram", Qt::Key_Return, "ButtonExit"},
                                           TViewerKeyCase{"EscapeInTheIndex", Qt::Key_Escape, "EditIndex"}),
                         [](const ::testing::TestParamInfo<TViewerKeyCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// Sets up the order: "Timed out" is entry 0 and left unanswered, "New" is entry 1, and "Raised
// meanwhile", entry 2, queues with -1. The expected offering order is 1, 0, 2: the new message,
// then the older unanswered one, then the one raised while the dialog was open.
TEST_F(MessageDialogTest, OffersTheNewMessageFirstThenTheOlderUnansweredOnes) {
  auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    Clock = 16000;
    Dialog.Tick();
  });
  EXPECT_EQ(ShowMessageButtons("Timed out", mlConfirmation, DlgButtonSet({dbYes, dbNo})), dbCancel);
  std::vector<int> Offered;
  std::int32_t Queued = 0;
  Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    Offered.push_back(Dialog.Current());
    Queued = ShowMessageDialog("Raised meanwhile", {}, false, mlWarning, {"OK"}, 15);
    // "No" answers "New", which is what ShowMessageBox returns. "Yes" (index 0) answers "Timed
    // out", and "OK" (index 0) answers entry 2.
    ClickButton(Dialog, "No");
    Offered.push_back(Dialog.Current());
    ClickButton(Dialog, "Yes");
    Offered.push_back(Dialog.Current());
    ClickButton(Dialog, "OK");
  });
  EXPECT_EQ(ShowMessageButtons("New", mlConfirmation, DlgButtonSet({dbYes, dbNo})), dbNo);
  EXPECT_EQ(Offered, (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(Queued, -1);
  EXPECT_EQ(Ignores()[0].Result, 0);
  EXPECT_EQ(Ignores()[2].Result, 0);
}

// With nothing recorded, the test expects a single entry whose text is "No message found." and
// answers its OK.
TEST_F(MessageDialogTest, ViewMessagesWithoutMessagesSaysSo) {
  const auto Timer = OnNextDialog([](TfMsgDlg& Dialog) { ClickButton(Dialog, "OK"); });
  ViewMessages();
  ASSERT_EQ(Ignores().size(), 1u);
  EXPECT_EQ(Ignores()[0].Msg, "No message found.");
}

// The labels above the message hold their whole texts side by side, whatever
// the font and the date form make of them.
TEST_F(MessageDialogTest, HeaderLabelsShowTheirWholeText) {
  // For each label, its width on screen and the advance its text needs in its own font.
  std::vector<QRect> Places;
  std::vector<int> Needed;
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    for (const char* Name : {"LabelTimeLeft", "LabelCreated", "PanelCreated"}) {
      const auto* Label = Dialog.findChild<QLabel*>(Name);
      Places.push_back(Label->geometry());
      Needed.push_back(Label->fontMetrics().horizontalAdvance(Label->text()));
    }
    Dialog.close();
  });
  ShowMessageBox({mlInformation, "Text", {}, DlgButtonSet({dbOK}), false});
  ASSERT_EQ(Places.size(), 3u);
  for (std::size_t i = 0; i < Places.size(); ++i) EXPECT_GE(Places[i].width(), Needed[i]) << i;
  // "Time to Close:" must end left of "Created:", so the two do not overlap.
  EXPECT_LT(Places[0].right(), Places[1].left());
}

// The box around the pixels that a drawing of Label covers.
QRect Inked(QLabel& Label) {
  QImage Image(Label.size(), QImage::Format_ARGB32);
  Image.fill(Qt::transparent);
  Label.render(&Image, {}, {}, QWidget::DrawChildren);
  QRect Box;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (Image.pixelColor(X, Y).alpha() > 0) Box |= QRect(X, Y, 1, 1);
  return Box;
}

// The navigation group lies in a sunken frame; the captions above the groups
// have a shadow one pixel right of and below their letters.
TEST_F(MessageDialogTest, FramesTheNavigationAndShadowsTheCaptions) {
  // The exact geometry of the navigation frame, in dialog coordinates.
  QRect Bevel;
  bool Sunken = false;
  std::vector<std::pair<QRect, QRect>> Boxes;  // shadowed, plain
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    const auto* Frame = Dialog.findChild<QFrame*>("Bevel1");
    Bevel = Frame->geometry();
    Sunken = Frame->frameShadow() == QFrame::Sunken && Frame->frameShape() != QFrame::NoFrame;
    for (const char* Name : {"LabelMessage", "LabelTimeLeft", "LabelCreated"}) {
      auto* Label = Dialog.findChild<QLabel*>(Name);
      // Parented to the dialog so it takes the dialog's font and palette. Being on the stack, it
      // is destroyed at the end of each iteration and leaves the dialog.
      QLabel Plain(Label->text(), &Dialog);
      Plain.setGeometry(Label->geometry());
      Plain.setAlignment(Label->alignment());
      Boxes.emplace_back(Inked(*Label), Inked(Plain));
    }
    Dialog.close();
  });
  ShowMessageBox({mlInformation, "Text", {}, DlgButtonSet({dbOK}), false});
  EXPECT_EQ(Bevel, QRect(8, 4, 145, 93));
  EXPECT_TRUE(Sunken);
  ASSERT_EQ(Boxes.size(), 3u);
  for (const auto& [Shadowed, Plain] : Boxes) {
    ASSERT_FALSE(Plain.isEmpty());
    // A one-pixel shadow right and below widens the inked box by exactly one pixel on those two
    // sides and leaves the top-left corner unchanged.
    EXPECT_EQ(Shadowed, Plain.adjusted(0, 0, 1, 1));
  }
}

}  // namespace

// Uses the offscreen platform unless QT_QPA_PLATFORM is already set.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  // Without this, closing the last dialog could make the application quit while later tests still
  // have dialogs to show.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
