// Option tables: descriptors of a group of user settings with their defaults
// and ranges, and the reading and writing of their values in the settings file.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TDIniFile;

// How an option is stored and edited.
enum TVisualStyle : std::uint8_t {
  vsCheck,
  vsSpin,
  vsFloat,
  vsCombo,
  vsButton,
  vsString,
  vsFilename,
  vsDirectory,
  vsStrings,
  vsTime,
  vsColor,
  vsUnknown
};

// Name is the settings-file key and, spaced before capitals, the label.
// DefaultValue: vsCheck 0 or 1, vsFloat the default as a whole number.
// DefaultText: the text styles' default; vsCombo's items separated by tabs,
// the first item's value being Minimum.
// Hint: what the option does, shown above the default in the dialog's hint.
// Unavailable: why the option cannot be changed now; when set, the dialog
// shows the option disabled with this as its hint.
struct TOption {
  std::string Name;
  TVisualStyle Style = vsCheck;
  std::int32_t DefaultValue = 0;
  std::int32_t Minimum = 0;
  std::int32_t Maximum = 0;
  std::string DefaultText;
  std::string Hint = {};
  std::string Unavailable = {};
};

// An option's value: Text for the text styles, RealValue for vsFloat, Value
// for the others (a check is 0 or not; the dialog stores -1 for true).
struct TParam {
  std::string Text;
  std::int32_t Value = 0;
  double RealValue = 0;
};

// Raised for a descriptor whose style is above vsColor.
class EInvalidOption : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Names each option after its enumeration member without the member's
// two-letter prefix ("goStartMenuIcon" gives "StartMenuIcon"); colour options
// get the whole 32-bit range.
void SetOptionNames(std::span<const std::string_view> EnumerationNames, std::span<TOption> Options);
bool OptionIsDefault(const TOption& Option, const TParam& Param);
void SetOptionDefault(const TOption& Option, TParam& Param);
void SetOptionDefaults(std::span<const TOption> Options, std::span<TParam> Params);
// Every option's value under its Name in Section. Reading starts from the
// default; checks keep bit 0, numbers are clamped to their range, a combo is
// stored as its item text, and multi-line texts are stored escaped. A table
// with an invalid style raises before anything is read or written.
void ReadWriteOptions(std::span<const TOption> Options, std::span<TParam> Params, bool Save, const std::string& Section,
                      TDIniFile& Ini);

// Text styles keep their value in Text.
bool IsTextStyle(TVisualStyle Style);
// Raises "Invalid option type." for a style above vsColor.
void CheckOptionStyle(TVisualStyle Style);
// The items of a combo option.
std::vector<std::string> ComboItems(const TOption& Option);
// "StartMenuIcon" gives "Start Menu Icon".
std::string OptionLabel(const std::string& Name);
// Only letters, digits and "_", with "N" in front when it would be empty or
// start with a digit: a name a control can be found by.
std::string OptionControlName(const std::string& Name);

// The columns and rows per column of an options grid, given how many of each
// fit on the screen.
struct TOptionGrid {
  std::int32_t Columns = 1;
  std::int32_t Rows = 0;
};
TOptionGrid OptionGrid(std::int32_t Count, std::int32_t ColumnsFit, std::int32_t RowsFit);
