// The reader of typed values: a tokenizer and recursive-descent parser that
// evaluates a text as an expression over the function namespace, bounds the
// result and records every problem with its line and columns.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/numbers/uParserMsg.h"

enum TTokenKind : std::uint8_t {
  tkOther = 1,  // a character without a kind of its own
  tkEnd = 2,
  tkPercent = 6,  // "%" standing alone
  tkIdentifier = 7,
  tkNumber = 8,
  tkReal = 9,  // taken like tkNumber; never produced
  tkPlus = 12,
  tkMinus = 13,
  tkMul = 14,
  tkDiv = 15,
  tkPower = 16,   // "^"
  tkPower2 = 17,  // "**"
  tkLeftParen = 18,
  tkRightParen = 19,
  tkLeftBracket = 20,
  tkRightBracket = 21,
  tkLeftBrace = 22,
  tkRightBrace = 23,
  tkLess = 24,
  tkGreater = 25,
  tkEqual = 26,
  tkComma = 27,
  tkSemicolon = 28,
  tkDot = 29,
  tkColon = 30,
  tkExclamation = 31,
  tkQuote = 32,
  tkNot = 33,  // "¬", code 172 or its UTF-8 form
  tkAssign = 34
};

// Character classes of the tokenizer, by character code.
enum TCharClass : std::uint8_t {
  ccLetter = 0,
  ccBlank = 2,
  ccLineEnd = 3,
  ccOther = 5,
  ccDigit = 6,
  ccNumberPrefix = 7,  // "#" binary, "$" hexadecimal
  ccPlus = 8,
  ccMinus = 9,
  ccPower = 10,
  ccMul = 11,
  ccDiv = 12,
  ccLeftParen = 13,
  ccRightParen = 14,
  ccDot = 15,
  ccComma = 16,
  ccSemicolon = 17,
  ccPercent = 18
};
using TCharClasses = std::array<std::uint8_t, 256>;
extern const TCharClasses DefaultCharClasses;

// The message texts by code, 0 to 50; other codes give an empty text.
std::string_view ParserMessageText(std::int32_t Code);
constexpr std::int32_t MessageLimit = 100;

class TDParser {
 public:
  // The text is not copied: it must outlive the parser.
  explicit TDParser(std::string_view Text);
  TDParser(const char* Buffer, std::int32_t Size);
  // Records what is left unread (code 43), a position past the end (42) and an
  // open comment (41).
  ~TDParser();
  TDParser(const TDParser&) = delete;
  TDParser& operator=(const TDParser&) = delete;

  void NextToken();
  // The value of the whole text as an expression: Default for an empty text,
  // the bound for the words MIN and MAX, a value outside the bounds moved to
  // the nearer bound with code 11 (NaN goes to Maximum).
  long double ReadBoundedReal(long double Minimum, long double Default, long double Maximum);
  // Milliseconds of "d:h:m:s" (each part a number, the last one seconds), bounded.
  std::uint32_t ReadTimeMs(std::uint32_t Minimum, std::uint32_t Maximum);
  // Records the code's text with %1 and %2 filled in, at the current token.
  void AddMessage(std::int32_t Code, std::initializer_list<std::string_view> Args = {});

  // Character-level reading for simple text formats.
  void SkipBlanks();
  void Skip(std::int32_t Count);
  std::int32_t ReadClampedInteger(std::int32_t Low, std::int32_t High);

  TTokenKind TokenKind() const { return Token.Kind; }
  const std::string& TokenText() const { return Token.Text; }
  long double TokenValue() const { return Token.Value; }
  std::int32_t TokenInteger() const { return Token.Integer; }
  std::int32_t Position() const { return Pos; }
  std::int32_t Line() const { return LineNumber; }
  std::uint8_t State() const { return CommentState; }
  bool TooManyErrors() const { return TooMany; }

  TParserMessages* Messages = nullptr;  // nullptr drops every message
  bool CommentsEnabled = false;
  // "." is a decimal point too, unless it is the grouping separator.
  bool DotAsDecimal = true;
  std::string LineComment = "//";
  std::string BlockStart1 = "{";
  std::string BlockStart2 = "(*";
  std::string BlockEnd1 = "}";
  std::string BlockEnd2 = "*)";
  std::int32_t LongestIdentifier = 2147483647;
  std::string DecimalSeparator = ".";
  std::string GroupingSeparator = ",";

 private:
  struct TNode;
  using TNodePtr = std::unique_ptr<TNode>;
  struct TToken {
    TTokenKind Kind = tkEnd;
    std::string Text;
    long double Value = 0;
    std::int32_t Integer = 0;
  };

  bool StartsAt(const std::string& Part) const;
  bool SkipCommentMarker();
  void ReadNumber();
  long double ReadMantissa(int Base, bool Signed);
  long double ApplyExponent(long double Mantissa, long double Exponent);
  std::size_t GroupingSeparatorAt() const;
  void ReadSymbol();

  TNodePtr Expression(TNodePtr Left);
  TNodePtr Term();
  TNodePtr Power();
  TNodePtr Factor();
  TNodePtr FactorBody();
  TNodePtr FunctionCall();
  TNodePtr NewNode(std::string_view Name);
  TNodePtr Unary(std::string_view Name, TNodePtr A);
  TNodePtr Binary(std::string_view Name, TNodePtr A, TNodePtr B);
  void AddChild(TNode& Parent, TNodePtr Child);
  void Abandon();
  void AddRangeMessage(long double Value, long double Minimum, long double Maximum);

  const char* Text;
  std::int32_t Size;
  std::int32_t Pos = 0;
  std::int32_t LineNumber = 0;
  std::int32_t LineStart = 0;
  std::uint8_t CommentState = 0;  // 0 none, 2 line comment, 3 and 4 the two block pairs
  std::int32_t CommentLine = 0;
  bool TooMany = false;
  TCharClasses Classes;
  TToken Token;
  // Number-range problems found while reading a number token, recorded once the token is complete.
  std::vector<std::string_view> PendingNumberMessages;
  std::int32_t Nesting = 0;
  bool Abandoned = false;  // nested too deeply: the rest of the text is given up
  bool Unwinding = false;  // while the parse returns after giving up, its messages are dropped
};
