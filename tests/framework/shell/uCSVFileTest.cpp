// Reading separated-value files: separators, quotes, comments and files that are not text.
#include <gtest/gtest.h>

#include "FileContent.h"
#include "TestSupport.h"
#include "framework/shell/uCSVFile.h"

namespace {

TEST(SplitCSVLine, SeparatorsAndQuotes) {
  struct TCase {
    std::string Line;
    TCSVRow Fields;
  };
  // Comma, semicolon and tab all separate fields. Quotes protect separators, and a doubled quote
  // inside quotes yields one quote. Quotes may open and close mid-field: ab"c,d"e gives "abc,de".
  // Surrounding spaces are kept.
  const TCase Cases[] = {
      {"a,b;c\td", {"a", "b", "c", "d"}},
      {"\"Open, File\",Datei öffnen", {"Open, File", "Datei öffnen"}},
      {"\"say \"\"hi\"\"\";x", {"say \"hi\"", "x"}},
      {"ab\"c,d\"e,f", {"abc,de", "f"}},
      {"single", {"single"}},
      {",", {"", ""}},
      {"\"\"", {""}},
      {" spaced , kept ", {" spaced ", " kept "}},
  };
  for (const TCase& Case : Cases) {
    bool Closed = false;
    EXPECT_EQ(SplitCSVLine(Case.Line, Closed), Case.Fields) << Case.Line;
    EXPECT_TRUE(Closed) << Case.Line;
  }
  // Closed starts true to show that the call itself sets it to false for a quote left open at the
  // end of the line.
  bool Closed = true;
  SplitCSVLine("\"open,end", Closed);
  EXPECT_FALSE(Closed);
}

class CSVFileTest : public testing::Test {
 protected:
  std::string Write(const std::string& Bytes) {
    WriteFileBytes(Folder / "Test.csv", Bytes);
    return Folder / "Test.csv";
  }
  TTempFolder Folder;
  TScriptedAnswers Answers;
  std::vector<TCSVRow> Rows;
};

TEST_F(CSVFileTest, SkipsCommentsAndEmptyLinesAndFixesTheColumns) {
  // The comment line (comma and all) and the empty CRLF line are skipped. A third column is
  // dropped, and a short row is padded with "" up to 2 columns.
  const std::string Name = Write("# comment, with comma\r\n\r\nFile,Datei,extra\nOne\n");
  ASSERT_TRUE(ReadCSVFile(Name, 2, Rows));
  EXPECT_EQ(Rows, (std::vector<TCSVRow>{{"File", "Datei"}, {"One", ""}}));
  EXPECT_TRUE(Answers.Requests.empty());
}

TEST_F(CSVFileTest, ReadsAUtf8FileWithItsMark) {
  // The UTF-8 byte order mark is stripped, so the first field reads "a", not the mark followed by
  // "a".
  ASSERT_TRUE(ReadCSVFile(Write("\xEF\xBB\xBF"
                                "a;b\n"),
                          2, Rows));
  EXPECT_EQ(Rows, (std::vector<TCSVRow>{{"a", "b"}}));
}

// A file that is not text at all is refused whole, however good its first lines.
TEST_F(CSVFileTest, BinaryFilesAreReportedAndGiveNoRows) {
  // The stale row is there to show that a refused file leaves Rows empty.
  Rows = {{"old"}};
  // The explicit length keeps the embedded NUL bytes, which would otherwise end the string.
  const std::string Name = Write(std::string("File,Datei\nELF\0\0,x\nSave,Speichern\n", 35));
  EXPECT_FALSE(ReadCSVFile(Name, 2, Rows));
  EXPECT_TRUE(Rows.empty());
  ASSERT_EQ(Answers.Texts().size(), 1u);
  EXPECT_EQ(Answers.Requests[0].Level, mlError);
  EXPECT_NE(Answers.Texts()[0].find("line '2' holds binary data"), std::string::npos) << Answers.Texts()[0];
  EXPECT_NE(Answers.Texts()[0].find(Name), std::string::npos) << Answers.Texts()[0];
}

// A broken line is skipped and named in one warning for the file; the lines
// before and after it are read.
TEST_F(CSVFileTest, BrokenLinesAreSkippedWithOneWarning) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Said;  // what the one warning says
  };
  const TCase Cases[] = {
      {"UnclosedQuote",
       "File,Datei\n\"Open,File\nSave,Speichern\n",
       {"line '2': a double quote is not closed. The line was skipped."}},
      {"ControlCharacter",
       "File,Datei\nOpen\x1b[0m,x\nSave,Speichern\n",
       {"line '2' holds a control character. The line was skipped."}},
      {"SeveralLines",
       "File,Datei\n# \"comment\n\"a\nb\x01\nSave,Speichern\n\"c\n",
       {"line '3': a double quote is not closed.", "Lines skipped in all: '3'."}},
  };
  for (const TCase& Case : Cases) {
    Answers.Requests.clear();
    const std::string Name = Write(Case.Bytes);
    EXPECT_TRUE(ReadCSVFile(Name, 2, Rows)) << Case.Name;
    EXPECT_EQ(Rows, (std::vector<TCSVRow>{{"File", "Datei"}, {"Save", "Speichern"}})) << Case.Name;
    ASSERT_EQ(Answers.Texts().size(), 1u) << Case.Name;
    EXPECT_EQ(Answers.Requests[0].Level, mlWarning) << Case.Name;
    const std::string Text = Answers.Texts()[0];
    // The warning starts with the quoted file name, followed by the details of each skipped line.
    EXPECT_EQ(Text.find("'" + Name + "', "), 0u) << Text;
    for (const std::string& Said : Case.Said)
      EXPECT_NE(Text.find(Said), std::string::npos) << Case.Name << ": " << Text;
    Answers.Requests.clear();
    // The fourth argument, false, still skips the broken lines but reports nothing.
    EXPECT_TRUE(ReadCSVFile(Name, 2, Rows, false));
    EXPECT_EQ(Rows.size(), 2u) << Case.Name;
    EXPECT_TRUE(Answers.Requests.empty()) << Case.Name << ": skipped lines unreported on request";
  }
}

// A missing file makes the call return false and show a message.
TEST_F(CSVFileTest, AMissingFileIsReported) {
  EXPECT_FALSE(ReadCSVFile(Folder / "missing.csv", 2, Rows));
  EXPECT_TRUE(Rows.empty());
  EXPECT_FALSE(Answers.Requests.empty());
}

}  // namespace
