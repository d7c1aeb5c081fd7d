// Sound events as the user meets them: pressed buttons panned across the
// screen, the global switch, missing files, the settings section and the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTreeWidget>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "framework/controls/uDButton.h"
#include "framework/files/uDIniFile.h"
#include "framework/sound/uSounds.h"
#include "framework/sound/uWave.h"
#include "framework/sound/ufSounds.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// What reached the output instead of a sound device.
struct TPlayed {
  TWaveFormat Format;
  // The output as 16-bit values, interleaved by channel when stereo.
  std::vector<std::int16_t> Samples;
};

// Each test gets its sound output replaced by recorders, a fresh INI file as MainIni, and the
// "Test" event switched on with a four-sample file. The destructor frees the sounds before
// deleting MainIni and puts the earlier output back.
class Sounds : public ::testing::Test {
 protected:
  Sounds() {
    // The first callback copies whole 16-bit samples only, Size / 2 of them, so an odd last byte
    // is dropped. The second does nothing, and the third records each desktop sound name asked
    // for.
    Previous = SetWaveOutput({[this](const TWaveFormat& Format, const std::uint8_t* Data, std::size_t Size) {
                                TPlayed P{Format, std::vector<std::int16_t>(Size / 2)};
                                std::memcpy(P.Samples.data(), Data, Size / 2 * 2);
                                Played.push_back(P);
                              },
                              [] {}, [this](const std::string& Id) { Themes.push_back(Id); }});
    MainIni = new TDIniFile(Folder / "t.ini");
    SoundsEnabled = MusicEnabled = true;
    // Registered events outlive a test, so "Test" is looked up first and registered only once.
    Index = SoundEventIndex("Test");
    if (Index < 0) Index = RegisterSounds({"Test"}, true);
    // Undoes whatever an earlier test left: the event is switched on and plays a file of samples
    // equal to 1000.
    Event().Enabled = 0xFF;
    Event().FileName = WriteWave("a.wav", 1000);
    // Requests made during setup are cleared, so each test counts only its own.
    ClearSoundRequests();
  }
  ~Sounds() override {
    // FreeSounds writes the sound switches into MainIni, so it must run while MainIni still
    // exists.
    FreeSounds();
    delete MainIni;
    MainIni = nullptr;
    SetWaveOutput(Previous);
    ClearSoundRequests();
  }

  // A reference into the shared event list at this test's index.
  TSound& Event() { return SoundEvents()[static_cast<std::size_t>(Index)]; }

  // A mono 16-bit file of four equal samples.
  std::string WriteWave(const std::string& Name, std::int16_t Sample) {
    // One channel at 8000 Hz with 16 bits, holding four samples that all equal Sample; the wave's
    // whole image is written to the file.
    TWave Wave(1, 8000, 16);
    Wave.SetSampleCount(4);
    for (int I = 0; I < 4; ++I) std::memcpy(Wave.Data() + 2 * I, &Sample, 2);
    std::ofstream(Folder / Name, std::ios::binary)
        .write(reinterpret_cast<const char*>(Wave.Image.data()), static_cast<std::streamsize>(Wave.Image.size()));
    return Folder / Name;
  }

  TTempFolder Folder;
  TScriptedAnswers Answers;
  std::vector<TPlayed> Played;
  std::vector<std::string> Themes;
  int Index = -1;

 private:
  TWaveOutput Previous;
};

TEST_F(Sounds, AButtonAtAnEdgeSoundsOnThatSideOnly) {
  const struct {
    int X;
    std::int16_t Left, Right;
  } Cases[] = {{0, 1000, 0}, {1920, 0, 1000}, {960, 500, 500}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.X);
    PlaySoundEvent(Index, Case.X, 1920);
    ASSERT_FALSE(Played.empty());
    const TPlayed& Last = Played.back();
    EXPECT_EQ(Last.Format.nChannels, 2);
    // The mono file comes out as stereo, so four frames of two channels make eight samples, left
    // first.
    ASSERT_EQ(Last.Samples.size(), 8u);
    EXPECT_EQ(Last.Samples[0], Case.Left);
    EXPECT_EQ(Last.Samples[1], Case.Right);
  }
  // No message was raised while playing.
  EXPECT_TRUE(Answers.Requests.empty());
}

TEST_F(Sounds, WithSoundsOffNothingPlaysAndNoFileIsRead) {
  SoundsEnabled = false;
  Event().FileName = Folder / "missing.wav";
  PlaySoundEvent(Index, 0, 100);
  PlaySystemSound("SystemHand");
  EXPECT_TRUE(Played.empty());
  EXPECT_TRUE(Themes.empty());
  EXPECT_TRUE(Answers.Requests.empty()) << "no file was opened";
  EXPECT_EQ(SoundRequests().size(), 1u) << "the request is still seen";
}

TEST_F(Sounds, AMissingFileIsReportedOnceAndStaysSilent) {
  Event().FileName = Folder / "missing.wav";
  PlaySoundEvent(Index, 0, 100);
  PlaySoundEvent(Index, 0, 100);
  // The second play of the missing file raises no new message.
  EXPECT_EQ(Answers.Requests.size(), 1u);
  EXPECT_TRUE(Played.empty());
}

TEST_F(Sounds, AnEventSwitchedOffOrWithoutFileBeeps) {
  Event().Enabled = 0;
  PlaySoundEvent(Index, 0, 100);
  // A switched-off event plays nothing and, as the check below shows, rings no bell either.
  EXPECT_TRUE(Played.empty());
  Event().Enabled = 0xFF;
  Event().FileName.clear();
  PlaySoundEvent(Index, 0, 100);
  // An enabled event with no file rings the desktop's bell instead.
  EXPECT_EQ(Themes, std::vector<std::string>{"bell"});
}

TEST_F(Sounds, MessageLevelsAndTheEndOfARunPlayTheDesktopsSoundOrTheUsersFile) {
  PlayMessageSound(mlConfirmation);
  PlayMessageSound(mlWarning);
  PlayMessageSound(mlFatalError);
  PlaySystemSound("SystemAsterisk");
  PlayMessageSound(mlNone);
  // Confirmation, warning and fatal error map to desktop sounds, and SystemAsterisk maps to the
  // information sound. mlNone asks for no sound at all, so five calls give four names.
  EXPECT_EQ(Themes,
            (std::vector<std::string>{"dialog-question", "dialog-warning", "dialog-error", "dialog-information"}));
  TSound& Error = SoundEvents()[static_cast<std::size_t>(SoundEventIndex("Error"))];
  Error.FileName = WriteWave("e.wav", 77);
  // Once the Error event has a file, mlError plays that file instead of a desktop sound.
  PlayMessageSound(mlError);
  ASSERT_EQ(Played.size(), 1u);
  EXPECT_EQ(Played[0].Samples[0], 77);
  Error.Enabled = 0;
  // A switched-off Error event plays neither its file nor a desktop sound.
  PlayMessageSound(mlError);
  EXPECT_EQ(Played.size(), 1u);
  EXPECT_EQ(Themes.size(), 4u);
  // The Error event is put back because events outlive the test.
  Error.Enabled = 0xFF;
  Error.FileName.clear();
  Error.Wave.reset();
}

TEST_F(Sounds, BeforeTheWindowChangesAnythingOnlyTheSwitchesAreWritten) {
  MainIni->WriteString("Sounds", "Test", "kept.wav");
  // Reading the options loads the event's file name from the Sounds section.
  RegisterSoundsOptions();
  EXPECT_EQ(Event().FileName, "kept.wav") << "event keys are read";
  Event().FileName = "changed.wav";
  SoundsEnabled = false;
  // Freeing writes the switches, Enabled as "0" plus Music. The event key keeps the value that was
  // read, and no key is written for BUp.
  FreeSounds();
  EXPECT_EQ(MainIni->ReadString("Sounds", "Enabled", ""), "0");
  EXPECT_TRUE(MainIni->ValueExists("Sounds", "Music"));
  EXPECT_EQ(MainIni->ReadString("Sounds", "Test", ""), "kept.wav");
  EXPECT_FALSE(MainIni->ValueExists("Sounds", "BUp"));
}

TEST_F(Sounds, TheWindowShowsEachEventAndSetBeepLeavesItWithoutAFile) {
  TfSounds Dialog;
  QTreeWidget* View = Dialog.View();
  // There is one row for each event, in event order, so the row at Index is the Test event.
  ASSERT_EQ(View->topLevelItemCount(), static_cast<int>(SoundEvents().size()));
  QTreeWidgetItem* Row = View->topLevelItem(Index);
  EXPECT_EQ(Row->text(0).toStdString(), "Test");
  EXPECT_EQ(Row->text(1).toStdString(), "Yes");
  EXPECT_EQ(Dialog.Rows()[static_cast<std::size_t>(Index)].Length, 1) << "four samples at 8 kHz";
  // The sounds button shows the global switch.
  EXPECT_TRUE(Dialog.SoundsButton()->Down());

  View->setCurrentItem(Row);
  // Commands change only the window's rows until Apply copies them to the events.
  Dialog.RunCommand(scSetBeep);
  EXPECT_TRUE(Dialog.Rows()[static_cast<std::size_t>(Index)].FileName.empty());
  EXPECT_FALSE(Event().FileName.empty()) << "nothing changes before Apply";
  Dialog.RunCommand(scPreview);
  // Previewing a row that has no file rings the bell.
  EXPECT_EQ(Themes, std::vector<std::string>{"bell"});
  Dialog.RunCommand(scDisable);
  EXPECT_EQ(Row->text(1).toStdString(), "No");
  Dialog.SoundsButton()->SetDown(false);
  // Apply copies the rows to the events and the button's state to SoundsEnabled.
  Dialog.Apply();
  EXPECT_TRUE(Event().FileName.empty());
  EXPECT_EQ(Event().Enabled, 0);
  EXPECT_FALSE(SoundsEnabled);

  Dialog.RunCommand(scSetDefault);
  Dialog.RunCommand(scEnable);
  Dialog.Apply();
  // The default file is "Sounds/" plus the event's name and ".wav".
  EXPECT_EQ(Event().FileName, "Sounds/Test.wav");
  RegisterSoundsOptions();
  // Once the window has applied a change, freeing writes the event's key too.
  FreeSounds();
  EXPECT_EQ(MainIni->ReadString("Sounds", "Test", ""), "Sounds/Test.wav") << "the window changed an event";
}

TEST_F(Sounds, EnableAndDisableNeedACurrentRowAndShowItsState) {
  TfSounds Dialog;
  // Finds the popup action whose data equals the command, skipping separators, and gives nullptr
  // if there is none.
  const auto Item = [&Dialog](TSoundCommand Command) {
    for (QAction* Action : Dialog.PopupMenu()->actions())
      if (!Action->isSeparator() && Action->data().toInt() == Command) return Action;
    return static_cast<QAction*>(nullptr);
  };
  Dialog.View()->setCurrentItem(nullptr);
  // The signal is emitted directly, so the menu is set up without a mouse click.
  emit Dialog.View()->customContextMenuRequested(QPoint(1, 1));
  // With no current row, Enable is greyed out.
  EXPECT_FALSE(Item(scEnable)->isEnabled());
  Dialog.PopupMenu()->hide();
  Dialog.View()->setCurrentItem(Dialog.View()->topLevelItem(Index));
  emit Dialog.View()->customContextMenuRequested(QPoint(1, 1));
  EXPECT_TRUE(Item(scEnable)->isEnabled());
  // The check marks show the current row's state, and this event is switched on.
  EXPECT_TRUE(Item(scEnable)->isChecked());
  EXPECT_FALSE(Item(scDisable)->isChecked());
  // The popup is hidden again before the dialog is destroyed.
  Dialog.PopupMenu()->hide();
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
