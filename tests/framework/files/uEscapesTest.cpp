/*
 * Checks EscapeBytes, which turns any byte string into one printable UTF-8 line that
 * UnescapeString turns back. Valid multi-byte characters stay as they are. Controls, DEL, C1
 * controls and bytes that do not form valid UTF-8 become \xHH, and a backslash is doubled.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/files/uEscapes.h"

namespace {

// Valid UTF-8 from the first byte to the last (the shape only; the escape's
// own table is what is under test).
bool IsUtf8(const std::string& Text) {
  // The sequence length comes from the lead byte's high bits. A continuation byte in the lead
  // position, or a sequence running past the end, fails, and each following byte must be 10xxxxxx.
  // Overlong forms and surrogates are not rejected here; the exact expected texts check those.
  for (std::size_t At = 0; At < Text.size();) {
    const auto Lead = static_cast<unsigned char>(Text[At]);
    const std::size_t Length = Lead < 0x80         ? 1
                               : (Lead >> 5) == 6  ? 2
                               : (Lead >> 4) == 14 ? 3
                               : (Lead >> 3) == 30 ? 4
                                                   : 0;
    if (Length == 0 || At + Length > Text.size()) return false;
    for (std::size_t i = 1; i < Length; ++i)
      if ((static_cast<unsigned char>(Text[At + i]) & 0xC0) != 0x80) return false;
    At += Length;
  }
  return true;
}

TEST(EscapeBytes, ShowsEveryByteOnOneLineAndGivesItBack) {
  const struct {
    const char* Name;
    std::string Text, Escaped;
  } Cases[] = {
      {"Plain", "/home/ann/Test.tmp", "/home/ann/Test.tmp"},
      {"Letters beyond ASCII stay", "/tmp/Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x92\xBE",
       "/tmp/Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x92\xBE"},
      {"Backslash doubled", "a\\xFF", "a\\\\xFF"},
      {"Line breaks", "two\nlines\r", "two\\x0Alines\\x0D"},
      {"Other controls and DEL", std::string("\t\x1b[31m\x7f") + '\0', "\\x09\\x1B[31m\\x7F\\x00"},
      {"C1 control",
       "a\xC2\x9B"
       "b",
       "a\\xC2\\x9Bb"},
      {"Invalid bytes", "bad\xFF\xFE.tmp", "bad\\xFF\\xFE.tmp"},
      {"Latin-1 name", "caf\xE9", "caf\\xE9"},
      {"Cut sequence", "\xE2\x82", "\\xE2\\x82"},
      {"Overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"Beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
  };
  // Each case checks the escaped text, that it is valid UTF-8, and that unescaping gives the input
  // back.
  for (const auto& Case : Cases) {
    const std::string Escaped = EscapeBytes(Case.Text);
    EXPECT_EQ(Escaped, Case.Escaped) << Case.Name;
    EXPECT_TRUE(IsUtf8(Escaped)) << Case.Name;
    EXPECT_EQ(UnescapeString(Escaped), Case.Text) << Case.Name;
  }
}

// What a lossy replacement character would merge stays apart.
TEST(EscapeBytes, NamesDifferingOnlyInInvalidBytesStayApart) {
  // The third name already holds a replacement character and the fourth holds the literal text
  // \xFF, yet every pair must still escape differently.
  const std::string Names[] = {"bad\xFF.tmp", "bad\xFE.tmp", "bad\xEF\xBF\xBD.tmp", "bad\\xFF.tmp", "bad.tmp"};
  for (const std::string& A : Names)
    for (const std::string& B : Names) {
      if (A != B) {
        EXPECT_NE(EscapeBytes(A), EscapeBytes(B)) << A << " / " << B;
      }
    }
}

}  // namespace
