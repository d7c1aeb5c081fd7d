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
  const std::string Name = Write("# comment, with comma\r\n\r\nFile,Datei,extra\nOne\n");
  ASSERT_TRUE(ReadCSVFile(Name, 2, Rows));
  EXPECT_EQ(Rows, (std::vector<TCSVRow>{{"File", "Datei"}, {"One", ""}}));
  EXPECT_TRUE(Answers.Requests.empty());
}

TEST_F(CSVFileTest, ReadsAUtf8FileWithItsMark) {
  ASSERT_TRUE(ReadCSVFile(Write("\xEF\xBB\xBF"
                                "a;b\n"),
                          2, Rows));
  EXPECT_EQ(Rows, (std::vector<TCSVRow>{{"a", "b"}}));
}

TEST_F(CSVFileTest, BrokenFilesAreReportedAndGiveNoRows) {
  struct TCase {
    std::string Bytes;
    std::string Message;
  };
  const TCase Cases[] = {
      {std::string("File,Datei\nELF\0\0,x\n", 19), "holds binary data"},
      {"File,Datei\n\"Open,File\n", "a double quote is not closed"},
  };
  for (const TCase& Case : Cases) {
    Answers.Requests.clear();
    Rows = {{"old"}};
    const std::string Name = Write(Case.Bytes);
    EXPECT_FALSE(ReadCSVFile(Name, 2, Rows)) << Case.Message;
    EXPECT_TRUE(Rows.empty()) << Case.Message;
    ASSERT_EQ(Answers.Texts().size(), 1u) << Case.Message;
    EXPECT_NE(Answers.Texts()[0].find(Case.Message), std::string::npos) << Answers.Texts()[0];
    EXPECT_NE(Answers.Texts()[0].find(Name), std::string::npos) << Answers.Texts()[0];
  }
}

TEST_F(CSVFileTest, AMissingFileIsReported) {
  EXPECT_FALSE(ReadCSVFile(Folder / "missing.csv", 2, Rows));
  EXPECT_TRUE(Rows.empty());
  EXPECT_FALSE(Answers.Requests.empty());
}

}  // namespace
