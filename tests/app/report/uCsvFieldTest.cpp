/*
 * Checks the two CSV field writers. CsvField wraps a field in double quotes only when it holds a
 * comma, a double quote, a line feed or a carriage return, and doubles each quote inside.
 * CsvTextField first puts a single quote before a field that starts with =, +, -, @, tab or
 * carriage return, then applies the same quoting. So "=a,b" gets both the single quote and the
 * double quotes.
 */
#include <gtest/gtest.h>

#include "app/report/uCsvField.h"

namespace {

TEST(CsvField, QuotesOnlyWhereNeeded) {
  struct TCase {
    const char* Field;
    const char* Written;
  };
  for (const TCase& Case : {TCase{"", ""},
                            {"plain name.tmp", "plain name.tmp"},
                            {"a,b", "\"a,b\""},
                            {"say \"hi\"", "\"say \"\"hi\"\"\""},
                            {"two\nlines", "\"two\nlines\""},
                            {"cr\rhere", "\"cr\rhere\""},
                            {"\"", "\"\"\"\""}})
    EXPECT_EQ(CsvField(Case.Field), Case.Written) << Case.Field;
}

// What a spreadsheet would run as a formula gets a single quote in front.
TEST(CsvTextField, NeverAFormula) {
  struct TCase {
    const char* Field;
    const char* Written;
  };
  // Only the first character decides the single quote: "a=b-c" and a path are written unchanged.
  for (const TCase& Case : {TCase{"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
                            {"+1", "'+1"},
                            {"-2", "'-2"},
                            {"@SUM(A1)", "'@SUM(A1)"},
                            {"\tx", "'\tx"},
                            {"\rx", "\"'\rx\""},
                            {"=a,b", "\"'=a,b\""},
                            {"a=b-c", "a=b-c"},
                            {"/tmp/Test.tmp", "/tmp/Test.tmp"},
                            {"", ""}})
    EXPECT_EQ(CsvTextField(Case.Field), Case.Written) << Case.Field;
}

}  // namespace
