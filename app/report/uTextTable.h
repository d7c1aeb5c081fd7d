// Text in columns for a terminal or a font whose letters are equally wide: the
// width a text takes on the screen, and rows of cells padded to line up; and
// rows of a Markdown table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TAlign : std::uint8_t { Left, Right };

using TTextRow = std::vector<std::string>;

// The columns Text takes on the screen, UTF-8 read as characters: one per
// character, none for a combining mark or a zero-width character, two for a
// wide (East Asian) one. A byte that starts no valid character takes one.
std::size_t DisplayWidth(std::string_view Text);

// Each row as one line ending in '\n', every column padded with blanks to its
// widest cell and Gap between columns. A column is aligned as Align says (Left
// beyond its end); a left-aligned cell that ends its row gets no blanks after it.
std::string TextTable(const std::vector<TTextRow>& Rows, const std::vector<TAlign>& Align, std::string_view Gap = "  ");

// One row of a Markdown table, "| a | b |" and '\n'; a "|" in a cell is
// escaped and line breaks become blanks, so a cell never ends its row.
std::string MarkdownRow(const TTextRow& Cells);
