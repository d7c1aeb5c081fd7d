/*
 * Reads and writes tables of TOption descriptors and their TParam values in a TDIniFile, and gives
 * the options dialog its helpers. ReadWriteOptions rejects a table with a bad style first, then
 * passes each option to ReadWriteOption, which picks the storage by style. On reading, each value
 * starts from its default so that a missing key leaves the default in place. Numbers are checked
 * for junk and clamped, and combos are matched by item text. The helpers test and set defaults,
 * split combo items out of DefaultText, derive labels and control names, and size the dialog's
 * grid.
 */
#include "framework/controls/uOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "framework/files/uDIniFile.h"
#include "framework/messages/uLogger.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uParserMsg.h"

namespace {

// Whether the whole text is one whole number: what the settings file itself
// wrote, perhaps with the thousands commas a person may type.
bool IsIntegerText(std::string Text) {
  // Thousands commas and a leading '+' are removed because from_chars accepts neither: "+1,000"
  // becomes "1000".
  std::erase(Text, ',');
  if (!Text.empty() && Text[0] == '+') Text.erase(0, 1);
  std::int64_t Number = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
  // Requiring End at the end of the text rejects trailing junk such as "12abc". Empty text is no
  // number.
  return !Text.empty() && Error == std::errc() && End == Text.data() + Text.size();
}

// A stored value that is no number (a slip of a hand-edited file) keeps the
// default, with a warning in the log, instead of reading as some part of it.
bool StoredJunk(const TOption& Option, const std::string& Section, TDIniFile& Ini) {
  const std::string Text = Ini.ReadString(Section, Option.Name, {});
  // An empty or missing value is not junk; RWInteger then leaves the default in place.
  if (Text.empty() || IsIntegerText(Text)) return false;
  LogAdd(
      "Settings: " + Section + "/" + Option.Name + " holds \"" + Text + "\", which is no number; the default is used",
      mlWarning);
  return true;
}

void ReadWriteNumber(const TOption& Option, TParam& Param, bool Save, const std::string& Section, TDIniFile& Ini) {
  // The default is set first, so both a missing key and junk leave it.
  if (!Save) Param.Value = Option.DefaultValue;
  if (!Save && StoredJunk(Option, Section, Ini)) return;
  Ini.RWInteger(Section, Option.Name, Save, Param.Value);
  if (Save) return;
  if (Option.Style == vsCheck)
    Param.Value &= 1;
  else
    Param.Value = std::clamp(Param.Value, Option.Minimum, std::max(Option.Minimum, Option.Maximum));
}

// The item text when Value names an item, else the number itself, so that a
// value beyond the list survives.
void ReadWriteCombo(const TOption& Option, TParam& Param, bool Save, const std::string& Section, TDIniFile& Ini) {
  const std::vector<std::string> Items = ComboItems(Option);
  // Computed in 64 bits so the subtraction cannot overflow. For example, Value INT32_MAX minus
  // Minimum -1 fits.
  const std::int64_t Index = std::int64_t{Param.Value} - Option.Minimum;
  if (Save) {
    const bool IsItem = Index >= 0 && Index < std::int64_t(Items.size());
    // With Minimum 1 and items "Low\tHigh", Value 2 is written as "High" and Value 7 as "7".
    Ini.WriteString(Section, Option.Name, IsItem ? Items[size_t(Index)] : std::to_string(Param.Value));
    return;
  }
  const std::string Text = Ini.ReadString(Section, Option.Name, {});
  const auto Found = std::find(Items.begin(), Items.end(), Text);
  if (Found != Items.end()) {
    // The position of the matching item, offset by Minimum, is the value.
    Param.Value = Option.Minimum + std::int32_t(Found - Items.begin());
    return;
  }
  // Messages are collected only so that a bad text gives the default instead of raising.
  TParserMessages Ignored;
  Param.Value = ParseSignedInteger(Text, false, Option.Minimum, Option.DefaultValue, Option.Maximum, 1, &Ignored);
}

void ReadWriteOption(const TOption& Option, TParam& Param, bool Save, const std::string& Section, TDIniFile& Ini) {
  switch (Option.Style) {
    case vsCheck:
    case vsSpin:
    case vsTime:
    case vsColor:
      ReadWriteNumber(Option, Param, Save, Section, Ini);
      break;
    case vsFloat:
      // vsFloat keeps its default as a whole number, widened to double.
      if (!Save) Param.RealValue = Option.DefaultValue;
      Ini.RWDouble(Section, Option.Name, Save, Param.RealValue);
      break;
    case vsCombo:
      ReadWriteCombo(Option, Param, Save, Section, Ini);
      break;
    case vsButton:
      // Button options have no value to store.
      break;
    case vsString:
    case vsFilename:
    case vsDirectory:
      if (!Save) Param.Text = Option.DefaultText;
      Ini.RWString(Section, Option.Name, Save, Param.Text);
      break;
    case vsStrings:
      // vsStrings starts empty, not from DefaultText.
      if (!Save) Param.Text.clear();
      Ini.RWEscapedString(Section, Option.Name, Save, Param.Text);
      break;
    default:
      // Reached only for vsUnknown or values past it. ReadWriteOptions raises for these before any
      // option is read or written.
      throw EInvalidOption("Invalid option visual style.");
  }
}

}  // namespace

bool IsTextStyle(TVisualStyle Style) {
  return Style == vsString || Style == vsFilename || Style == vsDirectory || Style == vsStrings;
}

void CheckOptionStyle(TVisualStyle Style) {
  // Relies on the enum's order: every valid style comes before vsUnknown.
  if (Style > vsColor) throw EInvalidOption("Invalid option type.");
}

void SetOptionNames(std::span<const std::string_view> EnumerationNames, std::span<TOption> Options) {
  // Pairs entries up to the shorter span; extra entries on either side are left alone.
  const size_t Count = std::min(EnumerationNames.size(), Options.size());
  for (size_t i = 0; i < Count; ++i) {
    const std::string_view Name = EnumerationNames[i];
    // A name of two characters or fewer gives an empty Name.
    Options[i].Name = std::string(Name.substr(std::min<size_t>(2, Name.size())));
    if (Options[i].Style == vsColor) {
      Options[i].Minimum = INT32_MIN;
      // A colour may be any 32-bit value, so its range is the whole int32.
      Options[i].Maximum = INT32_MAX;
    }
  }
}

bool OptionIsDefault(const TOption& Option, const TParam& Param) {
  CheckOptionStyle(Option.Style);
  switch (Option.Style) {
    case vsCheck:
      // Checks compare as true or false, so -1 and 1 count as the same value.
      return (Param.Value != 0) == (Option.DefaultValue != 0);
    case vsFloat:
      return Param.RealValue == double(Option.DefaultValue);
    case vsButton:
      return true;
    default:
      if (IsTextStyle(Option.Style)) return Param.Text == Option.DefaultText;
      return Param.Value == Option.DefaultValue;
  }
}

void SetOptionDefault(const TOption& Option, TParam& Param) {
  CheckOptionStyle(Option.Style);
  switch (Option.Style) {
    case vsCheck:
      // The dialog's true is -1.
      Param.Value = Option.DefaultValue != 0 ? -1 : 0;
      break;
    case vsFloat:
      Param.RealValue = Option.DefaultValue;
      break;
    case vsButton:
      break;
    default:
      if (IsTextStyle(Option.Style))
        Param.Text = Option.DefaultText;
      else
        Param.Value = Option.DefaultValue;
  }
}

void SetOptionDefaults(std::span<const TOption> Options, std::span<TParam> Params) {
  const size_t Count = std::min(Options.size(), Params.size());
  for (size_t i = 0; i < Count; ++i) SetOptionDefault(Options[i], Params[i]);
}

void ReadWriteOptions(std::span<const TOption> Options, std::span<TParam> Params, bool Save, const std::string& Section,
                      TDIniFile& Ini) {
  const size_t Count = std::min(Options.size(), Params.size());
  // The whole table is validated before the loop below, so a bad style leaves both the file and
  // Params untouched.
  for (size_t i = 0; i < Count; ++i)
    if (Options[i].Style > vsColor) throw EInvalidOption("Invalid option visual style.");
  for (size_t i = 0; i < Count; ++i) ReadWriteOption(Options[i], Params[i], Save, Section, Ini);
}

std::vector<std::string> ComboItems(const TOption& Option) {
  std::vector<std::string> Items;
  // Empty DefaultText gives no items, not one empty item.
  if (Option.DefaultText.empty()) return Items;
  size_t Start = 0;
  for (;;) {
    const size_t Tab = Option.DefaultText.find('\t', Start);
    // With npos, substr takes the rest of the text. "A\t\tB" gives "A", "", "B", and a trailing
    // tab gives an empty last item.
    Items.push_back(Option.DefaultText.substr(Start, Tab - Start));
    if (Tab == std::string::npos) return Items;
    Start = Tab + 1;
  }
}

std::string OptionLabel(const std::string& Name) {
  std::string Label;
  for (const char c : Name) {
    // A space goes before every capital but the first character, so "ABC" gives "A B C".
    if (c >= 'A' && c <= 'Z' && !Label.empty()) Label += ' ';
    Label += c;
  }
  return Label;
}

std::string OptionControlName(const std::string& Name) {
  std::string Result;
  for (const char c : Name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') Result += c;
  const bool NeedsLetter = Result.empty() || (Result[0] >= '0' && Result[0] <= '9');
  // "3D" gives "N3D", and a name with no usable characters gives "N".
  return NeedsLetter ? "N" + Result : Result;
}

TOptionGrid OptionGrid(std::int32_t Count, std::int32_t ColumnsFit, std::int32_t RowsFit) {
  TOptionGrid Grid;
  // Starts with one column per 16 options begun: 15 options give 1 column and 16 give 2. Rows are
  // rounded up, so 40 options start at 3 columns of 14 rows.
  Grid.Columns = std::max(1, Count / 16 + 1);
  Grid.Rows = (Count + Grid.Columns - 1) / Grid.Columns;
  // Adds columns while more fit and the rows still reach RowsFit. With Count 40, ColumnsFit 5 and
  // RowsFit 10, the grid goes from 3×14 to 4×10 to 5×8, then stops because no more columns fit.
  while (ColumnsFit > Grid.Columns && Grid.Rows >= RowsFit) {
    ++Grid.Columns;
    Grid.Rows = (Count + Grid.Columns - 1) / Grid.Columns;
  }
  return Grid;
}
