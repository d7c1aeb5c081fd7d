/*
 * Keeps the messages of a reading in one vector, in the order they were added, and turns them into
 * text. AsText and ToStrings both build each line through MessageLine, so the joined text and the
 * list of lines carry the same wording.
 */
#include "framework/numbers/uParserMsg.h"

#include "framework/numbers/uOutputFormat.h"

void TParserMessages::Add(std::int32_t Reserved, std::int32_t Line, std::int32_t FirstColumn, std::int32_t LastColumn,
                          const std::string& Text, TMessageLevel Level) {
  Messages.push_back({Reserved, Line, FirstColumn, LastColumn, Text, Level});
}

void TParserMessages::Clear() { Messages.clear(); }

std::int32_t TParserMessages::Count() const { return std::int32_t(Messages.size()); }

// at() checks the index, so a negative one becomes a huge size_t and is rejected as out of range.
const TParserMessage& TParserMessages::operator[](std::int32_t Index) const { return Messages.at(std::size_t(Index)); }

std::string TParserMessages::AsText() const {
  std::string Text;
  for (const TParserMessage& Message : Messages) {
    if (!Text.empty()) Text += "\r\n";
    Text += MessageLine(Message);
  }
  return Text;
}

void TParserMessages::ToStrings(std::vector<std::string>& Lines) const {
  Lines.clear();
  for (const TParserMessage& Message : Messages) Lines.push_back(MessageLine(Message));
}

std::string MessageLine(const TParserMessage& Message) {
  // Positions are stored 0-based, and adding 1 in 64 bits shows them from 1 without overflow even
  // at the largest 32-bit value.
  auto Number = [](std::int32_t Value) { return FormatNumber(std::int64_t(Value) + 1, nsLocale); };
  return "[" + MessageLevelStr(Message.Level) + "] (" + Number(Message.Line) + ", " + Number(Message.FirstColumn) +
         ".." + Number(Message.LastColumn) + "): " + Message.Text;
}
