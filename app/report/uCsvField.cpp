#include "app/report/uCsvField.h"

std::string CsvField(std::string_view Field) {
  if (Field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(Field);
  std::string Quoted = "\"";
  for (char Char : Field) Quoted += Char == '"' ? std::string("\"\"") : std::string(1, Char);
  return Quoted + "\"";
}

std::string CsvTextField(std::string_view Field) {
  // A single quote in front is the spreadsheets' own mark for "text, not a formula".
  if (!Field.empty() && std::string_view("=+-@\t\r").find(Field.front()) != std::string_view::npos)
    return CsvField("'" + std::string(Field));
  return CsvField(Field);
}
