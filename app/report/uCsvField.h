// Fields of comma-separated text as RFC 4180 writes them, and text fields that
// a spreadsheet opening the file never runs as a formula.
#pragma once

#include <string>
#include <string_view>

// One CSV field: quoted, with quotes doubled, when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view Field);
// A CSV field of text: a text that begins with "=", "+", "-", "@", a tab or a
// CR, which a spreadsheet would run as a formula, gets a single quote in front.
std::string CsvTextField(std::string_view Field);
