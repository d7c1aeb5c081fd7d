/*
 * Splits a text into tokens and parses them by recursive descent into a tree of named nodes, which
 * Evaluate reduces through CallFunction so ReadBoundedReal can bound the value. NextToken is the
 * single reader: it skips blanks, line ends and comments, tracks line and column for messages, and
 * reads numbers with bases, separators, percent and exponents. Expression, Term, Power and Factor
 * are the precedence levels, each leaving Token at the first token it did not use. Depth is capped
 * by Nesting in Factor and by each node's Depth; going past either calls Abandon, which jumps to
 * the end and silences messages until ReadBoundedReal clears Unwinding.
 */
#include "framework/numbers/uDParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/numbers/uClock.h"
#include "framework/numbers/uNamespace.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"

namespace {

constexpr TCharClasses MakeCharClasses() {
  TCharClasses Classes{};
  for (auto& Class : Classes) Class = ccOther;
  for (std::size_t c = 'A'; c <= 'Z'; ++c) Classes[c] = Classes[c - 'A' + 'a'] = ccLetter;
  Classes['_'] = ccLetter;
  Classes['\t'] = Classes[' '] = ccBlank;
  Classes['\n'] = Classes['\r'] = ccLineEnd;
  for (std::size_t c = '0'; c <= '9'; ++c) Classes[c] = ccDigit;
  Classes['#'] = Classes['$'] = ccNumberPrefix;
  Classes['+'] = ccPlus;
  Classes['-'] = ccMinus;
  Classes['^'] = ccPower;
  Classes['*'] = ccMul;
  Classes['/'] = ccDiv;
  Classes['('] = ccLeftParen;
  Classes[')'] = ccRightParen;
  Classes['.'] = ccDot;
  Classes[','] = ccComma;
  Classes[';'] = ccSemicolon;
  Classes['%'] = ccPercent;
  return Classes;
}

// Indexed by message code, so an entry's position is its code: TMessageCode and ParserMessageText
// depend on it, and inserting a text shifts every later code.
constexpr std::string_view MessageTexts[] = {
    "%1",
    "Unit '%1' successfully compiled",
    "Program '%1' successfully compiled",
    "%1",
    "Insert 'Space' before '%1'",
    "Insert 'Space' after '%1'",
    "'Space' to 'Tab' in start of line",
    "'Tab' to 'Space' in middle of line",
    "Remove 'blanks' after %1",
    "Identifier '%1' case mishmash '%2'",
    "Empty command",
    "%1",
    "Variable '%1' is declared but never used in '%2'",
    "Text after final 'END.' - ignored by compiler",
    "Illegal number of parameters (%1)",
    "%1",
    "Unterminated string",
    "Illegal character in input file: '%1'",
    "Identifier expected but '%1' found",
    "Expression expected but '%1' found",
    "string constant expected but identifier '%1' found",
    "',' or ';' expected but identifier '%1' found",
    "',' or ':' expected but identifier '%1' found",
    "'%1' expected but '%2' found",
    "Internal error: %1",
    "Ordinal variable expected but '%1' found",
    "Undeclared identifier '%1'",
    "Missing operator or semicolon",
    "';' expected but '%1' found",
    "Identifier redeclared: '%1",
    "Program or unit '%1' recursively uses itself",
    "':' expected but '%1' found",
    "Statements not allowed in interface part",
    "'begin' expected but '%1' found",
    "Declaration expected but '%1' found",
    "Program identifier '%1' does not match file name",
    "'program' expected but identifier '%1' found",
    "Unit identifier '%1' does not match file name",
    "'unit' expected but identifier '%1' found",
    "'interface' expected but identifier '%1' found",
    "'.' expected but '%1'",
    "Unexpected end of file in comment started on line %1",
    "Statement expected but end of file found",
    "Line too long, unused chars",
    "Previous declaration of '%1' was not marked width then 'overload' directive'",
    "%1",
    "Could not compile used unit '%1'",
    "Could not compile program '%1'",
    "File not found: '%1'",
    "Compilation terminated; too many errors",
    "Compile terminated by user",
};

enum TMessageCode : std::int32_t {
  mcText = 0,
  mcOutOfRange = 11,
  mcParameterCount = 14,
  mcNumberRange = 15,
  mcExpressionExpected = 19,
  mcExpected = 23,
  mcUndeclared = 26,
  mcOpenComment = 41,
  mcPastEnd = 42,
  mcUnreadText = 43,
  mcTooManyErrors = 49
};

// Deeper texts are given up: they come from no typing, and the parse and the
// evaluation recurse once per level.
constexpr std::int32_t MaxNesting = 256;
constexpr std::int32_t MaxTreeDepth = 1000;
constexpr std::int32_t MaxTimeNumbers = 32;
constexpr std::uint32_t MaxNodeName = 15;
constexpr long double LargestValue = 1.1e4932L;
constexpr long double LargestExponent = 4932;

std::string Substitute(std::string_view Text, std::initializer_list<std::string_view> Args) {
  std::string Result;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // A "%" followed by "1" or "2" selects that argument; any other character after "%", including
    // one below "1" whose difference wraps to a huge size_t, fails the bound and the "%" is
    // copied. With ")" and "x", "'%1' expected but '%2' found" gives "')' expected but 'x' found".
    const std::size_t Arg = i + 1 < Text.size() && Text[i] == '%' ? std::size_t(Text[i + 1] - '1') : 2;
    if (Arg < std::min<std::size_t>(Args.size(), 2)) {
      Result += Args.begin()[Arg];
      ++i;
    } else {
      Result += Text[i];
    }
  }
  return Result;
}

// Each character of Symbols takes the kind at the same index of SymbolKind, so the two lists must
// stay aligned; every other byte is tkOther.
constexpr std::array<std::uint8_t, 256> MakeSymbolKinds() {
  std::array<std::uint8_t, 256> Kinds{};
  for (auto& Kind : Kinds) Kind = tkOther;
  constexpr std::string_view Symbols = "+-*/^()[]{}<>=,;.:!\"%";
  constexpr TTokenKind SymbolKind[] = {
      tkPlus,        tkMinus,        tkMul,       tkDiv,        tkPower,       tkLeftParen, tkRightParen,
      tkLeftBracket, tkRightBracket, tkLeftBrace, tkRightBrace, tkLess,        tkGreater,   tkEqual,
      tkComma,       tkSemicolon,    tkDot,       tkColon,      tkExclamation, tkQuote,     tkPercent};
  for (std::size_t i = 0; i < Symbols.size(); ++i) Kinds[static_cast<unsigned char>(Symbols[i])] = SymbolKind[i];
  Kinds[172] = tkNot;
  return Kinds;
}
constexpr std::array<std::uint8_t, 256> SymbolKinds = MakeSymbolKinds();

std::string UpperCase(std::string Text) {
  for (char& c : Text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return Text;
}

// General format with up to 15 significant digits, the locale's decimal separator.
std::string GeneralFormat(long double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%.15Lg", Value);
  std::string Text = Buffer;
  const std::size_t Exponent = Text.find('e');
  if (Exponent != std::string::npos) {
    // The exponent is rewritten without sign or leading zeros: "1.5e-07" becomes "1.5E-7" and
    // "1e+20" becomes "1E20".
    const int Power = std::atoi(Text.c_str() + Exponent + 1);
    Text = Text.substr(0, Exponent) + "E" + std::to_string(Power);
  }
  const std::size_t Point = Text.find('.');
  if (Point != std::string::npos) Text.replace(Point, 1, NumberLocale.DecimalSeparator);
  return Text;
}

bool IsNoBreakSpace(const std::string& Separator) {
  return Separator == "\xA0" || Separator == "\xC2\xA0" || Separator == "\xE2\x80\xAF";
}

bool IsClosingBracket(TTokenKind Kind) {
  return Kind == tkRightParen || Kind == tkRightBracket || Kind == tkRightBrace;
}

bool IsOpeningBracket(TTokenKind Kind) { return Kind == tkLeftParen || Kind == tkLeftBracket || Kind == tkLeftBrace; }

bool StartsOperand(TTokenKind Kind) {
  return Kind == tkIdentifier || Kind == tkNumber || Kind == tkReal || IsOpeningBracket(Kind) || Kind == tkNot;
}

// Expression passes only its five operator kinds, so the default case stands for tkEqual.
std::string_view OperatorName(TTokenKind Kind, bool OrEqual) {
  switch (Kind) {
    case tkPlus:
      return "Plus";
    case tkMinus:
      return "Minus";
    case tkLess:
      return OrEqual ? "LessOrEqual" : "Less";
    case tkGreater:
      return OrEqual ? "GreaterOrEqual" : "Greater";
    default:
      return "Equal";
  }
}

}  // namespace

// constinit fills the table at compile time, so a parser created during another module's start-up
// already sees the classes.
constinit const TCharClasses DefaultCharClasses = MakeCharClasses();

std::string_view ParserMessageText(std::int32_t Code) {
  constexpr std::int32_t Count = std::int32_t(std::size(MessageTexts));
  return Code >= 0 && Code < Count ? MessageTexts[Code] : std::string_view();
}

// Depth is the height of the subtree, 1 for a leaf, kept up to date by AddChild.
struct TDParser::TNode {
  std::string Name;  // a function name, or "Number"
  bool IsNumber = false;
  long double Value = 0;
  std::vector<TNodePtr> Children;  // absent operands are nullptr
  std::int32_t Depth = 1;
};

namespace {

// Children are evaluated first and their results passed to CallFunction under the node's name; an
// absent operand yields an empty vector and a number leaf a one-element vector. Only
// ReadBoundedReal calls it, and it skips abandoned trees, so the recursion stays within
// MaxTreeDepth.
TVector Evaluate(const auto* Node) {
  if (!Node) return {};
  if (Node->IsNumber) return {Node->Value};
  std::vector<TVector> Args;
  Args.reserve(Node->Children.size());
  for (const auto& Child : Node->Children) Args.push_back(Evaluate(Child.get()));
  return CallFunction(Node->Name, Args);
}

}  // namespace

TDParser::TDParser(std::string_view AText) : TDParser(AText.data(), std::int32_t(AText.size())) {}

// A negative size is read as 0. Token starts as tkEnd, so a parser that reads nothing from a
// non-empty text reports it as unread on destruction.
TDParser::TDParser(const char* Buffer, std::int32_t ASize)
    : Text(Buffer), Size(std::max(ASize, 0)), Classes(DefaultCharClasses) {}

// Messages, when set, must still be alive here, since these reports are added on destruction.
TDParser::~TDParser() {
  if (Pos > Size) AddMessage(mcPastEnd);
  if (Token.Kind != tkEnd || Pos < Size) AddMessage(mcUnreadText);
  if (CommentState != 0) AddMessage(mcOpenComment, {std::to_string(CommentLine + 1)});
}

// ---- Tokenizer

bool TDParser::StartsAt(const std::string& Part) const {
  // An empty marker never matches, so setting LineComment or a block marker to "" turns that form
  // off; the size check keeps the comparison inside the text.
  return !Part.empty() && Part.size() <= std::size_t(Size - Pos) && std::equal(Part.begin(), Part.end(), Text + Pos);
}

// Comments do not nest: a start marker inside a comment is skipped without effect.
bool TDParser::SkipCommentMarker() {
  const auto Start = [this](const std::string& Marker, std::uint8_t NewState) {
    if (CommentState == 0) {
      CommentState = NewState;
      CommentLine = LineNumber;
    }
    Pos += std::int32_t(Marker.size());
  };
  const auto End = [this](const std::string& Marker) {
    CommentState = 0;
    Pos += std::int32_t(Marker.size());
  };
  // Only a start marker seen while CommentState is 0 sets the state, and each end marker closes
  // only its own pair: in "{ a (* b } c", "{" opens state 3, "(*" is skipped, "}" closes and "c"
  // is read. Outside comments an end marker is not matched here and is read as a symbol.
  if (StartsAt(BlockStart1))
    Start(BlockStart1, 3);
  else if (StartsAt(BlockStart2))
    Start(BlockStart2, 4);
  else if (CommentState == 3 && StartsAt(BlockEnd1))
    End(BlockEnd1);
  else if (CommentState == 4 && StartsAt(BlockEnd2))
    End(BlockEnd2);
  else if (StartsAt(LineComment))
    Start(LineComment, 2);
  else
    return false;
  return true;
}

void TDParser::NextToken() {
  Token = TToken{tkOther, {}, 0, 0};
  while (Pos < Size) {
    const unsigned char c = static_cast<unsigned char>(Text[Pos]);
    const std::uint8_t Class = Classes[c];
    // Line ends are tested before comment markers, so a line comment ends at its line end and
    // LineNumber keeps counting inside block comments; inside a comment a blank falls to the
    // branch that skips one character.
    if (CommentState == 0 && Class == ccBlank) {
      ++Pos;
    } else if (Class == ccLineEnd) {
      ++LineNumber;
      if (c == '\r' && Pos + 1 < Size && Text[Pos + 1] == '\n') ++Pos;
      LineStart = ++Pos;
      if (CommentState == 2) CommentState = 0;
    } else if (CommentsEnabled && SkipCommentMarker()) {
      continue;
    } else if (CommentState != 0) {
      ++Pos;
    } else {
      const std::int32_t Start = Pos;
      if (Class == ccDigit || Class == ccNumberPrefix) {
        Token.Kind = tkNumber;
        ReadNumber();
      } else if (Class == ccLetter) {
        Token.Kind = tkIdentifier;
        // An identifier stops after LongestIdentifier characters; the remainder begins the next
        // token.
        while (Pos < Size && Pos - Start < LongestIdentifier &&
               (Classes[static_cast<unsigned char>(Text[Pos])] == ccLetter ||
                Classes[static_cast<unsigned char>(Text[Pos])] == ccDigit))
          ++Pos;
      } else {
        ReadSymbol();
      }
      Token.Text.assign(Text + Start, std::size_t(Pos - Start));
      // Range messages from ReadNumber wait until Token.Text holds the whole number, so AddMessage
      // marks the columns of the complete token.
      for (std::string_view Message : PendingNumberMessages) AddMessage(mcNumberRange, {Message});
      PendingNumberMessages.clear();
      return;
    }
  }
  Token.Kind = tkEnd;
}

void TDParser::ReadSymbol() {
  const unsigned char c = static_cast<unsigned char>(Text[Pos++]);
  const char Next = Pos < Size ? Text[Pos] : '\0';
  Token.Kind = static_cast<TTokenKind>(SymbolKinds[c]);
  // The pairs "**" and ":=", and "¬" in UTF-8, the code set of Linux locales.
  const bool Pair =
      (c == '*' && Next == '*') || (c == ':' && Next == '=') || (c == 0xC2 && static_cast<unsigned char>(Next) == 0xAC);
  if (!Pair) return;
  Token.Kind = c == '*' ? tkPower2 : c == ':' ? tkAssign : tkNot;
  ++Pos;
}

std::size_t TDParser::GroupingSeparatorAt() const {
  if (StartsAt(GroupingSeparator)) return GroupingSeparator.size();
  // Pos must be inside the text. With a no-break space as grouping separator, a plain space groups
  // too, so "1 000" reads as 1000.
  return Text[Pos] == ' ' && IsNoBreakSpace(GroupingSeparator) ? 1 : 0;
}

// Digits in Base, with separators and ":" steps of 60. A sign is taken only
// where Signed (an exponent): elsewhere "+" and "-" are operators, so "10-0-5" is 5.
long double TDParser::ReadMantissa(int Base, bool Signed) {
  bool Negative = false;
  if (Signed && Pos < Size && (Text[Pos] == '+' || Text[Pos] == '-')) Negative = Text[Pos++] == '-';
  // ":" folds the digits so far into base 60: "1:30" gives Current 1, then Total = (0 + 1) * 60 =
  // 60, then adds 30, so 90. Fraction digits add Digit / Scale: "2.5" is 2 + 5 / 10.
  long double Total = 0, Current = 0, Scale = 1;
  bool Fraction = false;
  while (Pos < Size) {
    const char c = Text[Pos];
    // Only the first decimal separator starts the fraction; after it the same text can only be a
    // grouping separator.
    if (!Fraction && StartsAt(DecimalSeparator)) {
      Fraction = true;
      Pos += std::int32_t(DecimalSeparator.size());
      continue;
    }
    if (c == '.' && GroupingSeparator != "." && DotAsDecimal) {
      Fraction = true;
      ++Pos;
      continue;
    }
    if (const std::size_t Length = GroupingSeparatorAt()) {
      // A separator followed by a space ends the number and is left for the next token, so "1, 2"
      // reads 1 and then ","; "1,000" reads 1000.
      if (Pos + std::int32_t(Length) < Size && Text[Pos + std::int32_t(Length)] == ' ') break;
      Pos += std::int32_t(Length);
      continue;
    }
    int Digit;
    if (c >= '0' && c <= '9') {
      Digit = c - '0';
    } else if (Base == 16 && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
      Digit = (c | 0x20) - 'a' + 10;
    } else if (c == ':') {
      Total = (Total + Current) * 60;
      Current = 0;
      ++Pos;
      continue;
    } else {
      break;
    }
    if (Fraction) {
      Scale *= Base;
      Current += Digit / Scale;
    } else {
      Current = Current * Base + Digit;
    }
    ++Pos;
  }
  Total += Current;
  return Negative ? -Total : Total;
}

long double TDParser::ApplyExponent(long double Mantissa, long double Exponent) {
  if (std::fabs(Exponent) > LargestExponent) {
    Exponent = std::copysign(LargestExponent, Exponent);
    PendingNumberMessages.push_back("Exponent out of range.");
  }
  // Zero returns before pow, so 0 with any exponent stays 0 without a value message.
  if (Mantissa == 0) return Mantissa;
  const long double Power = std::pow(10.0L, Exponent);
  // The mantissa is never negative here, and above 1 the limit is tested by division so the test
  // cannot overflow. On failure the mantissa is returned unscaled: "2e4932" fails because 1e4932
  // is not below 1.1e4932 / 2, and reads 2.
  if (Power <= 1 || (Mantissa > 1 && Power < LargestValue / Mantissa) ||
      (Mantissa <= 1 && Mantissa * Power < LargestValue))
    return Mantissa * Power;
  PendingNumberMessages.push_back("Value out of range.");
  return Mantissa;
}

void TDParser::ReadNumber() {
  int Base = 10;
  const char c = Text[Pos];
  if (c == '#' || c == '$') {
    Base = c == '#' ? 2 : 16;
    ++Pos;
  } else if (c == '0') {
    ++Pos;
    const char Prefix = Pos < Size ? char(Text[Pos] | 0x20) : '\0';
    if (Prefix == 'x' || Prefix == 'o') {
      Base = Prefix == 'x' ? 16 : 8;
      ++Pos;
    }
  }
  long double Value = ReadMantissa(Base, false);
  // A "%" right after the digits divides by 100 before any exponent: "50%" is 0.5 and "5%e2" is 5.
  if (Pos < Size && Text[Pos] == '%') {
    ++Pos;
    Value /= 100;
  }
  if (Pos < Size && (Text[Pos] == 'e' || Text[Pos] == 'E')) {
    ++Pos;
    Value = ApplyExponent(Value, ReadMantissa(10, true));
  }
  Token.Value = Value;
  Token.Integer = RoundToInt(Value);
}

// ---- Messages

void TDParser::AddMessage(std::int32_t Code, std::initializer_list<std::string_view> Args) {
  if (!Messages || Unwinding) return;
  // The reported columns span the current token, which ends at Pos: a token "abc" ending at column
  // 7 is marked 4 to 7.
  const std::int32_t Column = Pos - LineStart;
  const std::int32_t First = std::max(0, Column - std::int32_t(Token.Text.size()));
  Messages->Add(0, LineNumber, First, std::max(0, Column),
                Substitute(Translate(std::string(ParserMessageText(Code))), Args), mlError);
  // The fatal entry is added once, when the count reaches MessageLimit; later messages are still
  // added after it.
  if (Messages->Count() >= MessageLimit && !TooMany) {
    TooMany = true;
    Messages->Add(0, LineNumber, First, std::max(0, Column), Translate(std::string(ParserMessageText(mcTooManyErrors))),
                  mlFatalError);
  }
}

void TDParser::AddRangeMessage(long double Value, long double Minimum, long double Maximum) {
  AddMessage(mcOutOfRange, {"Value " + GeneralFormat(Value) + " out of range " + GeneralFormat(Minimum) + ".." +
                            GeneralFormat(Maximum)});
}

// ---- Grammar

void TDParser::Abandon() {
  if (Abandoned) return;
  AddMessage(mcText, {"Expression nested too deeply."});
  Abandoned = Unwinding = true;
  // Moving Pos to Size and resetting Token to tkEnd makes every parsing loop return, and Unwinding
  // drops the messages those returning calls would raise, such as a missing ")".
  Pos = Size;
  Token = TToken{};
}

TDParser::TNodePtr TDParser::NewNode(std::string_view Name) {
  auto Node = std::make_unique<TNode>();
  Node->Name = std::string(Name.substr(0, MaxNodeName));
  return Node;
}

TDParser::TNodePtr TDParser::Unary(std::string_view Name, TNodePtr A) {
  TNodePtr Node = NewNode(Name);
  AddChild(*Node, std::move(A));
  return Node;
}

TDParser::TNodePtr TDParser::Binary(std::string_view Name, TNodePtr A, TNodePtr B) {
  TNodePtr Node = Unary(Name, std::move(A));
  AddChild(*Node, std::move(B));
  return Node;
}

void TDParser::AddChild(TNode& Parent, TNodePtr Child) {
  // An absent child adds no depth. The child is appended even past MaxTreeDepth, since Abandon
  // only stops the parse.
  if (Child) Parent.Depth = std::max(Parent.Depth, Child->Depth + 1);
  if (Parent.Depth > MaxTreeDepth) Abandon();
  Parent.Children.push_back(std::move(Child));
}

// Comparisons and the additive operators; two operands side by side end it after the first.
TDParser::TNodePtr TDParser::Expression(TNodePtr Left) {
  // The loop is left-associative: "1-2-3" is Minus(Minus(1, 2), 3). With Left still nullptr, a
  // leading "-" builds Minus with an absent first operand.
  for (;;) {
    const TTokenKind Kind = Token.Kind;
    if (Kind == tkPlus || Kind == tkMinus || Kind == tkEqual || Kind == tkLess || Kind == tkGreater) {
      NextToken();
      // "<" or ">" followed by a separate "=" token becomes one comparison, LessOrEqual or
      // GreaterOrEqual.
      const bool OrEqual = (Kind == tkLess || Kind == tkGreater) && Token.Kind == tkEqual;
      if (OrEqual) NextToken();
      Left = Binary(OperatorName(Kind, OrEqual), std::move(Left), Term());
    } else if (StartsOperand(Kind) && !Left) {
      Left = Term();
    } else {
      return Left;
    }
  }
}

// "*", "/" and any function of two arguments written between its operands ("7 mod 3").
TDParser::TNodePtr TDParser::Term() {
  TNodePtr Left = Power();
  for (;;) {
    std::string Name;
    if (Token.Kind == tkMul || Token.Kind == tkDiv)
      Name = Token.Kind == tkMul ? "Mul" : "Div";
    else if (Token.Kind == tkIdentifier && FindFunction(Token.Text, 2))
      Name = Token.Text;
    else
      return Left;
    NextToken();
    Left = Binary(Name, std::move(Left), Power());
  }
}

// One power operator only: 2^3^2 leaves the second unread.
TDParser::TNodePtr TDParser::Power() {
  TNodePtr Left = Factor();
  if (Token.Kind != tkPower && Token.Kind != tkPower2) return Left;
  NextToken();
  // Power binds tighter than Term: "2*3^2" is Mul(2, Power(3, 2)).
  return Binary("Power", std::move(Left), Factor());
}

TDParser::TNodePtr TDParser::Factor() {
  // Every bracket, "not" and function argument passes through Factor, so counting its frames
  // bounds the recursion of the whole parse.
  if (Nesting >= MaxNesting) {
    Abandon();
    return nullptr;
  }
  ++Nesting;
  TNodePtr Result = FactorBody();
  --Nesting;
  // A single "!" is taken: "3!" is fact(3).
  if (Token.Kind == tkExclamation) {
    Result = Unary("fact", std::move(Result));
    NextToken();
  }
  return Result;
}

TDParser::TNodePtr TDParser::FactorBody() {
  TNodePtr Result;
  if (Token.Kind == tkIdentifier) {
    if (FindFunction(Token.Text, AnyArgCount)) return FunctionCall();
    // An unknown name is reported and skipped, leaving an absent operand.
    AddMessage(mcUndeclared, {Token.Text});
    NextToken();
  } else if (Token.Kind == tkNumber || Token.Kind == tkReal) {
    Result = NewNode("Number");
    Result->IsNumber = true;
    Result->Value = Token.Value;
    NextToken();
  } else if (IsOpeningBracket(Token.Kind)) {
    NextToken();
    Result = Expression(nullptr);
    if (!Result) AddMessage(mcExpressionExpected, {""});
    // The closing bracket need not match the opening one.
    if (IsClosingBracket(Token.Kind))
      NextToken();
    else
      AddMessage(mcExpected, {")", Token.Text});
  } else if (Token.Kind == tkNot) {
    NextToken();
    // "not" takes the next factor only: "not 1 + 2" is Plus(not(1), 2).
    Result = Unary("not", Factor());
  } else {
    AddMessage(mcExpressionExpected, {Token.Text});
  }
  return Result;
}

// Arguments may be separated by "," or ";", or by nothing: Avg(1 2 3) has three.
TDParser::TNodePtr TDParser::FunctionCall() {
  const std::string Name = Token.Text;
  TNodePtr Node = NewNode(Name);
  NextToken();
  // A name without a bracket gets no arguments and is checked below with a count of 0.
  if (IsOpeningBracket(Token.Kind)) {
    NextToken();
    for (;;) {
      if (IsClosingBracket(Token.Kind)) {
        NextToken();
        break;
      }
      if (Token.Kind == tkEnd) {
        AddMessage(mcExpected, {"')', ',' or expression", ""});
        break;
      }
      // Separators and tkOther tokens between arguments are skipped without a message.
      if (Token.Kind == tkComma || Token.Kind == tkSemicolon || Token.Kind == tkOther) {
        NextToken();
        continue;
      }
      // A token that starts no argument is reported and skipped; one that did start
      // an absent argument (an undeclared name) was reported and read already.
      const std::int32_t Before = Pos;
      TNodePtr Argument = Expression(nullptr);
      if (!Argument && Pos == Before) {
        AddMessage(mcExpressionExpected, {Token.Text});
        NextToken();
      }
      // An absent argument is still appended, so it counts toward the number checked below.
      AddChild(*Node, std::move(Argument));
    }
  }
  const std::int32_t Count = std::int32_t(Node->Children.size());
  // The count is checked against the function's arities; a wrong count reports code 14 with that
  // number.
  if (!FindFunction(Name, Count)) AddMessage(mcParameterCount, {FormatNumber(Count, nsLocale)});
  return Node;
}

// ---- Readings

long double TDParser::ReadBoundedReal(long double Minimum, long double Default, long double Maximum) {
  // The first token is read here. MIN and MAX match in any letter case, and text after them is
  // left for the destructor to report.
  NextToken();
  const std::string Word = UpperCase(Token.Text);
  if (Word == "MIN" || Word == "MAX") {
    NextToken();
    return Word == "MIN" ? Minimum : Maximum;
  }
  TNodePtr Tree = Expression(nullptr);
  // Unwinding is cleared so the range message below is recorded even after an abandoned parse,
  // whose tree is not evaluated, leaving Default.
  Unwinding = false;
  long double Value = Default;
  if (Tree && !Abandoned) {
    const TVector Result = Evaluate(Tree.get());
    if (!Result.empty()) Value = Result[0];
  }
  // The tests are written so that NaN fails the first and passes the second.
  if (Minimum > Value) {
    AddRangeMessage(Value, Minimum, Maximum);
    Value = Minimum;
  } else if (!(Maximum >= Value)) {
    AddRangeMessage(Value, Minimum, Maximum);
    Value = Maximum;
  }
  return Value;
}

std::uint32_t TDParser::ReadTimeMs(std::uint32_t Minimum, std::uint32_t Maximum) {
  std::vector<long double> Numbers;
  NextToken();
  while (Token.Kind != tkEnd) {
    if (Token.Kind != tkNumber && Token.Kind != tkReal) {
      AddMessage(mcExpressionExpected, {""});
      break;
    }
    // Numbers past MaxTimeNumbers are dropped; of those kept, only the last four carry weight.
    if (Numbers.size() < MaxTimeNumbers) Numbers.push_back(Token.Value);
    NextToken();
    // ReadMantissa already folds "m:s" inside one number into seconds, so "1:30" arrives as 90;
    // this loop takes colons the number did not absorb, as in "1 : 30".
    if (Token.Kind != tkColon) break;
    NextToken();
  }
  // From the last number: seconds, minutes, hours, days.
  constexpr long double Units[] = {1000, 60000, 3600000, 86400000};
  long double Sum = 0;
  // "2 : 1.5" gives 1.5 * 1000 + 2 * 60000 = 121500.
  for (std::size_t i = 0; i < Numbers.size() && i < std::size(Units); ++i)
    Sum += Numbers[Numbers.size() - 1 - i] * Units[i];
  const std::uint32_t Value = std::uint32_t(RoundToInt(Sum));
  if (Value < Minimum || Value > Maximum) {
    AddRangeMessage(Value, Minimum, Maximum);
    return Value < Minimum ? Minimum : Maximum;
  }
  return Value;
}

// ---- Character-level reading

void TDParser::SkipBlanks() {
  // Skips NUL, tab, line feed, vertical tab, space and carriage return without updating LineNumber
  // or LineStart.
  while (Pos < Size && (Text[Pos] == 0 || Text[Pos] == ' ' || (Text[Pos] >= 9 && Text[Pos] <= 11) || Text[Pos] == 13))
    ++Pos;
}

void TDParser::Skip(std::int32_t Count) {
  // The sum is taken on 64 bits and kept within Pos .. Size, so a negative Count leaves Pos
  // unchanged.
  Pos = std::int32_t(std::clamp<std::int64_t>(std::int64_t(Pos) + Count, Pos, Size));
}

std::int32_t TDParser::ReadClampedInteger(std::int32_t Low, std::int32_t High) {
  bool Negative = false;
  if (Pos < Size && (Text[Pos] == '-' || Text[Pos] == '+')) Negative = Text[Pos++] == '-';
  std::int64_t Value = 0;
  // Capping at 2^40 while reading keeps long digit runs from overflowing before the clamp:
  // "-99999999999" with Low -100 gives -100. No digits give 0, then clamped.
  for (; Pos < Size && Text[Pos] >= '0' && Text[Pos] <= '9'; ++Pos)
    Value = std::min<std::int64_t>(Value * 10 + (Text[Pos] - '0'), std::int64_t(1) << 40);
  if (Negative) Value = -Value;
  return std::int32_t(std::min<std::int64_t>(std::max<std::int64_t>(Value, Low), High));
}
