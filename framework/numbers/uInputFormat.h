// Reading of typed and stored values: bounded, with a default for an empty
// text, and a conversion error when the caller keeps no message list.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

class TParserMessages;

// Raised by the readers when no message list is given; carries every message line.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::uint32_t ParseInteger(const std::string& Text, bool UseLocale, std::uint32_t Minimum, std::uint32_t Default,
                           std::uint32_t Maximum, std::uint32_t Denominator, TParserMessages* Messages);
std::int64_t ParseInt64(const std::string& Text, bool UseLocale, TParserMessages* Messages, std::int64_t Minimum,
                        std::int64_t Default, std::int64_t Maximum, std::int64_t Denominator);
