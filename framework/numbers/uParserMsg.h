// The messages of a reading: each with its line, columns, text and level, for
// a dialog to show under an entry field or for a conversion error to carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/messages/uMsg.h"

struct TParserMessage {
  std::int32_t Reserved = 0;
  std::int32_t Line = 0;  // 0-based, as the columns
  std::int32_t FirstColumn = 0;
  std::int32_t LastColumn = 0;
  std::string Text;
  TMessageLevel Level = mlError;
};

class TParserMessages {
 public:
  void Add(std::int32_t Reserved, std::int32_t Line, std::int32_t FirstColumn, std::int32_t LastColumn,
           const std::string& Text, TMessageLevel Level);
  void Clear();
  std::int32_t Count() const;
  const TParserMessage& operator[](std::int32_t Index) const;
  // One line per message, joined by CR LF, no line end after the last.
  std::string AsText() const;
  // Replaces the content of Lines by one line per message.
  void ToStrings(std::vector<std::string>& Lines) const;

 private:
  std::vector<TParserMessage> Messages;
};

// "[Error] (1, 1..4): Undeclared identifier 'abc'": level, then line and
// columns counted from 1 in the locale's style.
std::string MessageLine(const TParserMessage& Message);
