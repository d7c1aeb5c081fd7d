// The expression parser: numbers in every notation, the grammar and its
// quirks, messages with their positions, and texts no one types.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NumbersTestSupport.h"
#include "framework/numbers/uDParser.h"

namespace {

// Pairs a text with the value it must read as.
struct TValueCase {
  const char* Text;
  long double Value;
};

// Runs under the default "." and "," separators. Each text must read within a relative 1e-12 of
// the expected value, plus 1e-15 so that zero still has a tolerance, and must produce no message.
void ExpectValues(const std::vector<TValueCase>& Cases) {
  TTestLocale Locale;
  for (const TValueCase& Case : Cases) {
    const TReading Reading = ReadExpression(Case.Text);
    EXPECT_NEAR(double(Reading.Value), double(Case.Value), 1e-12 * std::fabs(double(Case.Value)) + 1e-15) << Case.Text;
    EXPECT_EQ(Reading.Messages, "") << Case.Text;
  }
}

TEST(ParserNumbers, EveryNotation) {
  // Some cases worth noting: "1:30" is minutes and seconds (90), and "1:02:03" is 3600 + 120 + 3.
  // "10%" is 0.1. "1,5" is 15, because the comma groups digits. "1.2.3" drops the second dot.
  // "$1E" is hexadecimal 30, not an exponent. "007" reads as decimal, and a bare "0x" reads as 0.
  ExpectValues({{"$FF", 255},     {"$ff", 255},  {"0x1F", 31},     {"0X1f", 31},        {"#101", 5},
                {"#12", 4},       {"0o17", 15},  {"0O17", 15},     {"007", 7},          {"1e3", 1000},
                {"1E3", 1000},    {"1e+2", 100}, {"2.5e-1", 0.25}, {"1:30", 90},        {"1:02:03", 3723},
                {"1:30.5", 90.5}, {"10%", 0.1},  {"0.5", 0.5},     {"1,000.5", 1000.5}, {"1,5", 15},
                {"1.2.3", 1.23L}, {"$1E", 30},   {"1e5", 1e5},     {"0x", 0},           {"32768", 32768}});
}

// A sign belongs to a number only in its exponent: after a leading "0" it is an operator.
TEST(ParserNumbers, SignAfterALeadingZeroIsAnOperator) {
  // "2*0-1" = -1 shows that "0-1" is read as two numbers and an operator, not as one number.
  ExpectValues({{"10-0-5", 5}, {"2*0-1", -1}, {"5^0+3", 4}, {"0-5", -5}, {"0+5", 5}});
}

// The bounds are about ±1.1e4932, so the range check of ReadBoundedReal does not fire. An exponent
// that is too large reads as 1e4932. "9e4932" goes past the largest long double and keeps only its
// mantissa, 9. Each message spans the whole number, columns 1..7.
TEST(ParserNumbers, ExponentBeyondTheExtendedRange) {
  const TReading Large = ReadExpression("1e5000", -1.1e4932L, 0, 1.1e4932L);
  EXPECT_EQ(Large.Value, 1e4932L);
  EXPECT_EQ(Large.Messages, "[Error] (1, 1..7): Exponent out of range.");
  const TReading TooLarge = ReadExpression("9e4932", -1.1e4932L, 0, 1.1e4932L);
  EXPECT_EQ(TooLarge.Value, 9);
  EXPECT_EQ(TooLarge.Messages, "[Error] (1, 1..7): Value out of range.");
  EXPECT_EQ(ReadExpression("1e-5000").Messages, "[Error] (1, 1..8): Exponent out of range.");
}

TEST(ParserNumbers, LocaleSeparators) {
  struct TCase {
    const char* Decimal;
    const char* Grouping;
    const char* Text;
    long double Value;
  };
  // With "," as the decimal separator, "." still acts as a decimal point unless it is the grouping
  // separator. An empty grouping separator makes the comma end the number, so "1,5" reads as 1.
  const TCase Cases[] = {
      {",", ".", "1.000,5", 1000.5},
      {",", ".", "1,5", 1.5},
      {",", " ", "1 000,5", 1000.5},
      {",", " ", "1.5", 1.5},  // the dot is a decimal point too
      {",", "\xE2\x80\xAF",
       "1\xE2\x80\xAF"
       "000",
       1000},
      {",", "\xE2\x80\xAF", "1 000", 1000},  // a space stands for a no-break grouping space
      {".", "", "1,5", 1},                   // no grouping: the comma ends the number
  };
  for (const TCase& Case : Cases) {
    TParserMessages Messages;
    TDParser Parser(Case.Text);
    Parser.DecimalSeparator = Case.Decimal;
    Parser.GroupingSeparator = Case.Grouping;
    Parser.Messages = &Messages;
    // The bounds of ±1e9 are wide enough that no value here is clamped.
    EXPECT_EQ(Parser.ReadBoundedReal(-1e9L, 0, 1e9L), Case.Value) << Case.Text;
  }
}

// TokenInteger rounds a number token half to even and saturates at the int32 maximum. TokenText
// keeps the token exactly as it was written.
TEST(ParserNumbers, TokenIntegerRoundsToEvenAndSaturates) {
  const std::vector<std::pair<const char*, std::int32_t>> Cases = {
      {"2.5", 2}, {"3.5", 4}, {"1e20", 2147483647}, {"7", 7}};
  for (const auto& [Text, Integer] : Cases) {
    TDParser Parser(Text);
    Parser.NextToken();
    EXPECT_EQ(Parser.TokenKind(), tkNumber) << Text;
    EXPECT_EQ(Parser.TokenInteger(), Integer) << Text;
    EXPECT_EQ(Parser.TokenText(), Text);
  }
}

TEST(ParserTokens, KindsOfSymbols) {
  // Every symbol is one token, with "**" and ":=" as two-character tokens. "@" falls into tkOther,
  // and the single byte and the two-byte form both read as tkNot. After the last token, the kind
  // is tkEnd.
  TDParser Parser("+ - * / ^ ** ( ) [ ] { } < > = , ; . : ! \" := % @ \xAC \xC2\xAC abc_1 12");
  const std::vector<TTokenKind> Expected = {
      tkPlus,        tkMinus,        tkMul,        tkDiv,         tkPower, tkPower2,  tkLeftParen, tkRightParen,
      tkLeftBracket, tkRightBracket, tkLeftBrace,  tkRightBrace,  tkLess,  tkGreater, tkEqual,     tkComma,
      tkSemicolon,   tkDot,          tkColon,      tkExclamation, tkQuote, tkAssign,  tkPercent,   tkOther,
      tkNot,         tkNot,          tkIdentifier, tkNumber,      tkEnd};
  for (TTokenKind Kind : Expected) {
    Parser.NextToken();
    EXPECT_EQ(Parser.TokenKind(), Kind) << "at " << Parser.Position() << " '" << Parser.TokenText() << "'";
  }
}

TEST(ParserTokens, IdentifiersAreCutAtTheLongestLength) {
  TDParser Parser("abcdef");
  // An identifier longer than LongestIdentifier is split, not cut short: the rest becomes the next
  // token.
  Parser.LongestIdentifier = 4;
  Parser.NextToken();
  EXPECT_EQ(Parser.TokenText(), "abcd");
  Parser.NextToken();
  EXPECT_EQ(Parser.TokenText(), "ef");
}

TEST(ParserTokens, CommentsWhenEnabled) {
  TParserMessages Messages;
  {
    // Comments come in three forms: braces, "(* *)" and "//" up to the end of the line. A "{"
    // inside "(* *)" does not open a new comment, so only 1 + 2 + 3 remains.
    TDParser Parser("{one} 1 (* two { *) + 2 // three\n+ 3");
    Parser.CommentsEnabled = true;
    Parser.Messages = &Messages;
    EXPECT_EQ(Parser.ReadBoundedReal(0, 0, 100), 6);
  }
  EXPECT_EQ(Messages.Count(), 0) << Messages.AsText();
  {
    TDParser Parser("1\n+ 2 (* open");
    Parser.CommentsEnabled = true;
    Parser.Messages = &Messages;
    EXPECT_EQ(Parser.ReadBoundedReal(0, 0, 100), 3);
  }
  EXPECT_EQ(Messages.AsText(), "[Error] (2, 12..12): Unexpected end of file in comment started on line 2");
}

TEST(ParserGrammar, PrecedenceAndQuirks) {
  // Some quirks: brackets are interchangeable, so even "(1+2]" closes. -2^2 is -4. The operator
  // and the function give different results for -7 mod 3. The not operator gives -1 for 0 and -2
  // for 1. Comparisons give 1 or 0. Arguments may be separated by ";", by blanks or by ", ", but
  // "1,2" is the single number 12. An empty argument is skipped. Names ignore case, and "\r\n"
  // counts as a blank.
  ExpectValues({{"1+2*3", 7},
                {"(1+2)*3", 9},
                {"[1+2]*{3}", 9},
                {"(1+2]", 3},
                {"10/4", 2.5},
                {"2**10", 1024},
                {"-2^2", -4},
                {"7 mod 3", 1},
                {"-7 mod 3", -1},
                {"mod(-7;3)", 2},
                {"2 shl 3", 16},
                {"3!", 6},
                {"\xC2\xAC"
                 "0",
                 -1},
                {"\xAC"
                 "1",
                 -2},
                {"2<3", 1},
                {"3<=3", 1},
                {"3>=4", 0},
                {"2=2", 1},
                {"2>3", 0},
                {"1+Max(1;5;3)", 6},
                {"Avg(1 2 3)", 2},
                {"Avg(1;;2)", 1.5},
                {"Avg(1, 2)", 1.5},
                {"Avg(1,2)", 12},
                {"Plus[1;2}", 3},
                {"PLUS(1;2)+plus(1;2)", 6},
                {"E", 2.7182818284590452354L},
                {"IfElse(0;1;2)", 2},
                {" 7 ", 7},
                {"1+\r\n2", 3}});
}

TEST(ParserMessages, TextsAndPositions) {
  struct TCase {
    const char* Text;
    long double Value;
    const char* Messages;
  };
  // -99 is the default that ReadExpression returns for an empty or unreadable text. Messages take
  // the form "(line, first..last column)", and "\n" and "\r\n" each count as one line break.
  // "2^3^2" reads only 2^3 and reports the rest as unused. A bare "min" is the lower bound, so
  // "min(1;2)" reads as -1e30 and leaves "(1;2)" unused. INF and NaN are clamped to the maximum,
  // and -INF to the minimum.
  const TCase Cases[] = {
      {"", -99, ""},
      {"   ", -99, ""},
      {"7 ", 7, ""},
      {"7 abc", 7, "[Error] (1, 3..6): Line too long, unused chars"},
      {"(1+2", 3, "[Error] (1, 5..5): ')' expected but '' found"},
      {"2^3^2", 8, "[Error] (1, 4..5): Line too long, unused chars"},
      {"2*-3", -3, "[Error] (1, 3..4): Expression expected but '-' found"},
      {".5", -99, "[Error] (1, 1..2): Line too long, unused chars"},
      {"abc", -99, "[Error] (1, 1..4): Undeclared identifier 'abc'"},
      {"1+\nabc", 1, "[Error] (2, 1..4): Undeclared identifier 'abc'"},
      {"1+\r\n\r\nabc", 1, "[Error] (3, 1..4): Undeclared identifier 'abc'"},
      {"sqrt", -99, "[Error] (1, 5..5): Illegal number of parameters (0)"},
      {"sqrt(1;4)", -99, "[Error] (1, 10..10): Illegal number of parameters (2)"},
      {"2+", 2, "[Error] (1, 3..3): Expression expected but '' found"},
      {"()", -99, "[Error] (1, 2..3): Expression expected but '' found"},
      {"Avg(1;*;2)", 1, "[Error] (1, 7..8): Expression expected but '*' found"},
      {"Avg(abc)+5", 5, "[Error] (1, 5..8): Undeclared identifier 'abc'"},
      {"Avg(1;2", 1.5, "[Error] (1, 8..8): '')', ',' or expression' expected but '' found"},
      {"min(1;2)", -1e30L, "[Error] (1, 4..5): Line too long, unused chars"},
      {"div(1;0)", 1e30L, "[Error] (1, 9..9): Value INF out of range -1E30..1E30"},
      {"div(-1;0)", -1e30L, "[Error] (1, 10..10): Value -INF out of range -1E30..1E30"},
      {"ln(-1)", 1e30L, "[Error] (1, 7..7): Value NAN out of range -1E30..1E30"},
  };
  // The default separators apply to every case.
  TTestLocale Locale;
  for (const TCase& Case : Cases) {
    const TReading Reading = ReadExpression(Case.Text);
    EXPECT_EQ(Reading.Value, Case.Value) << Case.Text;
    EXPECT_EQ(Reading.Messages, Case.Messages) << Case.Text;
  }
}

TEST(ParserBounds, DefaultBoundsAndTheirWords) {
  TTestLocale Locale(",", ".");
  struct TCase {
    const char* Text;
    long double Value;
    const char* Messages;
  };
  // The words min and max, in any case, give the bounds themselves. Values outside the bounds are
  // clamped to the nearest bound. The message prints the value with the parser's decimal
  // separator, as in "0,5", and 2^31 is clamped to 2^30.
  const TCase Cases[] = {
      {"", 32768, ""},
      {"0", 1, "[Error] (1, 2..2): Value 0 out of range 1..1073741824"},
      {"2^31", 1073741824, "[Error] (1, 5..5): Value 2147483648 out of range 1..1073741824"},
      {"0,5", 1, "[Error] (1, 4..4): Value 0,5 out of range 1..1073741824"},
      {"min", 1, ""},
      {"MAX", 1073741824, ""},
      {"Max", 1073741824, ""},
  };
  for (const TCase& Case : Cases) {
    TParserMessages Messages;
    long double Value;
    {
      TDParser Parser(Case.Text);
      Parser.DecimalSeparator = ",";
      Parser.GroupingSeparator = ".";
      Parser.Messages = &Messages;
      Value = Parser.ReadBoundedReal(1, 32768, 1073741824);
    }
    EXPECT_EQ(Value, Case.Value) << Case.Text;
    EXPECT_EQ(Messages.AsText(), Case.Messages) << Case.Text;
  }
  // A default outside the bounds is moved in, with the message.
  EXPECT_EQ(ReadExpression("", 1, 0, 10).Value, 1);
  EXPECT_NE(ReadExpression("", 1, 0, 10).Messages, "");
}

// The 105 unknown identifiers produce error messages at indexes 0..99, then the fatal message at
// index 100, then five more errors, 106 messages in all. TooManyErrors reports the state once the
// limit is reached.
TEST(ParserMessages, HundredthMessageIsFollowedByTheFatalOne) {
  std::string Text;
  for (int i = 0; i < 105; ++i) Text += "q ";
  TParserMessages Messages;
  {
    TDParser Parser(Text);
    Parser.Messages = &Messages;
    Parser.ReadBoundedReal(0, 0, 1);
    EXPECT_TRUE(Parser.TooManyErrors());
  }
  ASSERT_EQ(Messages.Count(), 106);
  EXPECT_EQ(Messages[99].Level, mlError);
  EXPECT_EQ(Messages[100].Level, mlFatalError);
  EXPECT_EQ(Messages[100].Text, "Compilation terminated; too many errors");
  EXPECT_EQ(Messages[105].Text, "Undeclared identifier 'q'") << "later messages are still recorded";
}

// With no message list, the errors are recorded nowhere and the default, 5, is returned.
TEST(ParserMessages, NoListDropsEverything) {
  TDParser Parser("abc +");
  EXPECT_EQ(Parser.ReadBoundedReal(0, 5, 10), 5);
}

// The parse and the evaluation recurse per level: what no one types must end in a message, not a crash.
TEST(ParserRobustness, DeepTextsGiveAMessage) {
  // The texts are 100000 open parentheses, the same balanced around a 1, 50000 unary minuses, a
  // flat sum of 20001 ones, 50000 nots, and 30000 unclosed Avg calls. Even the flat sum reaches
  // the depth limit.
  const std::vector<std::string> Texts = {
      std::string(100000, '('),
      std::string(100000, '(') + "1" + std::string(100000, ')'),
      std::string(50000, '-') + "1",
      "1" +
          [] {
            std::string Sum;
            for (int i = 0; i < 20000; ++i) Sum += "+1";
            return Sum;
          }(),
      [] {
        std::string Nots;
        for (int i = 0; i < 50000; ++i) Nots += "\xC2\xAC";
        return Nots + "0";
      }(),
      [] {
        std::string Calls;
        for (int i = 0; i < 30000; ++i) Calls += "Avg(";
        return Calls;
      }(),
  };
  for (const std::string& Text : Texts) {
    const TReading Reading = ReadExpression(Text, -1e9L, 7, 1e9L);
    // The default, 7, is returned, not a partial value.
    EXPECT_EQ(Reading.Value, 7) << Text.substr(0, 10);
    EXPECT_NE(Reading.Messages.find("Expression nested too deeply."), std::string::npos) << Text.substr(0, 10);
  }
  // The first text hits the limit at column 257, and the parse stops there with this single
  // message.
  EXPECT_EQ(ReadExpression(Texts[0]).Messages, "[Error] (1, 257..258): Expression nested too deeply.")
      << "the given-up parse adds no further messages";
  EXPECT_EQ(ReadExpression(std::string(200, '(') + "1").Value, 1) << "ordinary nesting still reads";
}

// A plain number is seconds, and colons separate minutes, hours and seconds. Each is converted to
// milliseconds: 0.25 gives 250. An empty text reads as 0, which is clamped to the minimum with a
// message when it falls below it. 10 seconds is 10000 ms, which is clamped to 5000. A leading sign
// is not accepted, so "-5" gives two messages and 0.
TEST(ParserTime, MillisecondsOfATimeText) {
  struct TCase {
    const char* Text;
    std::uint32_t Minimum, Maximum, Ms;
    const char* Messages;
  };
  const TCase Cases[] = {
      {"1:30", 0, 86400000, 90000, ""},
      {"90", 0, 86400000, 90000, ""},
      {"1 : 30", 0, 86400000, 90000, ""},
      {"1:00:00", 0, 86400000, 3600000, ""},
      {"0.25", 0, 86400000, 250, ""},
      {"", 0, 86400000, 0, ""},
      {"", 1000, 5000, 1000, "[Error] (1, 1..1): Value 0 out of range 1000..5000"},
      {"10", 1000, 5000, 5000, "[Error] (1, 3..3): Value 10000 out of range 1000..5000"},
      {"-5", 0, 10000, 0,
       "[Error] (1, 1..2): Expression expected but '' found\r\n"
       "[Error] (1, 1..2): Line too long, unused chars"},
      {"5 x", 0, 10000, 5000, "[Error] (1, 3..4): Line too long, unused chars"},
  };
  TTestLocale Locale;
  for (const TCase& Case : Cases) {
    TParserMessages Messages;
    std::uint32_t Ms;
    {
      TDParser Parser(Case.Text);
      Parser.Messages = &Messages;
      Ms = Parser.ReadTimeMs(Case.Minimum, Case.Maximum);
    }
    EXPECT_EQ(Ms, Case.Ms) << Case.Text;
    EXPECT_EQ(Messages.AsText(), Case.Messages) << Case.Text;
  }
}

TEST(ParserCharacters, SkipAndClampedIntegers) {
  // The text is 25 characters long: four blanks, "255", a space, "-7", a space, eleven nines, a
  // space and "12".
  TDParser Parser(" \t\r\n255 -7 99999999999 12");
  Parser.SkipBlanks();
  // ReadClampedInteger reads digits, with an optional sign, at the current position and clamps the
  // result: 255 gives 100, -7 gives -5, and eleven nines give the int32 maximum.
  EXPECT_EQ(Parser.ReadClampedInteger(0, 100), 100);
  Parser.SkipBlanks();
  EXPECT_EQ(Parser.ReadClampedInteger(-5, 5), -5);
  Parser.Skip(1);
  EXPECT_EQ(Parser.ReadClampedInteger(0, 2147483647), 2147483647);
  Parser.Skip(1000);
  // Skip stops at the end of the text instead of moving past it.
  EXPECT_EQ(Parser.Position(), 25);
  EXPECT_EQ(Parser.ReadClampedInteger(3, 9), 3) << "nothing left reads as 0";
}

}  // namespace
