// The settings file: sections of keys held in memory, typed reading and
// writing, and the option handlers of every component. Written as CR LF lines
// in UTF-8 with its mark; nothing is trimmed, repeated sections and keys are
// kept (lookups find the first), and the file is replaced in one step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/files/uDFile.h"
#include "framework/files/uEscapes.h"
#include "framework/files/uFiles.h"

struct TIniSection {
  std::string Name;
  std::vector<TStringPair> Keys;
};

// An option handler: reads (Save false) or writes (Save true) a component's
// options. Key tells registrations apart, normally the owning object.
struct TRWOptions {
  const void* Key = nullptr;
  std::function<void(bool Save)> Call;
};

class TDIniFile : public TDFile {
 public:
  // Nothing is read until the first access.
  explicit TDIniFile(const std::string& FileName);
  // Saves when the table has changes the file lacks.
  ~TDIniFile() override;

  int FindSection(const std::string& Name);
  int FindKey(int SectionIndex, const std::string& Name);
  bool ValueExists(const std::string& Section, const std::string& Key);
  // Appends, also when a section of that name exists.
  void AddSection(const std::string& Name);
  void AddKey(int SectionIndex, const std::string& Name);
  void EmptySection(const std::string& Name);
  void DeleteKey(const std::string& Section, const std::string& Key);
  // Default when the section or key is missing.
  std::string ReadString(const std::string& Section, const std::string& Key, const std::string& Default);
  void WriteString(const std::string& Section, const std::string& Key, const std::string& Value);

  // An empty name keeps FileName. A missing file is an empty table.
  bool Load(const std::string& Name = {});
  // Writes only when the text differs from the file. Never writes over a file
  // that could not be read, whose content the table would lose.
  bool Save(const std::string& Name = {});
  // Reading empties the table first (the file is loaded again on access), then
  // every handler runs; writing ends with Save.
  void RW(bool Save) override;

  // Ignores a handler without code; reads its options at once.
  void RegisterRW(const TRWOptions& Handler);
  // Writes its options, then removes the first registration with its key.
  void UnregisterRW(const TRWOptions& Handler);

  // Missing key or empty value: Default. Integers drop commas, take signs and
  // digits up to the first other character ("abc" is 0) and wrap on overflow.
  bool ReadBool(const std::string& Section, const std::string& Key, bool Default);
  void WriteBool(const std::string& Section, const std::string& Key, bool Value);
  std::int32_t ReadInteger(const std::string& Section, const std::string& Key, std::int32_t Default);
  void WriteInteger(const std::string& Section, const std::string& Key, std::int32_t Value);
  std::int64_t ReadInt64(const std::string& Section, const std::string& Key, std::int64_t Default);
  void WriteInt64(const std::string& Section, const std::string& Key, std::int64_t Value);
  // For counts and sums that must not wrap: a stored number above Limit reads
  // as Limit, a negative one as 0.
  std::uint64_t ReadCount(const std::string& Section, const std::string& Key, std::uint64_t Default,
                          std::uint64_t Limit);
  // A text the value reader rejects raises its conversion error.
  long double ReadFloat(const std::string& Section, const std::string& Key, long double Default);
  void WriteFloat(const std::string& Section, const std::string& Key, long double Value);
  // Missing key: 0; empty value: Default.
  double ReadDateTime(const std::string& Section, const std::string& Key, double Default);
  void WriteDateTime(const std::string& Section, const std::string& Key, double Value);

  // Save writes Value; reading takes the current Value as the default.
  void RWBoolean(const std::string& Section, const std::string& Key, bool Save, bool& Value);
  // True is stored in the byte as all bits set.
  void RWByteBool(const std::string& Section, const std::string& Key, bool Save, std::uint8_t& Value);
  void RWInteger(const std::string& Section, const std::string& Key, bool Save, std::int32_t& Value);
  void RWCardinal(const std::string& Section, const std::string& Key, bool Save, std::uint32_t& Value);
  void RWInt64(const std::string& Section, const std::string& Key, bool Save, std::int64_t& Value);
  // Written as RWCardinal and RWInt64; read as ReadCount up to the type's maximum.
  void RWCount(const std::string& Section, const std::string& Key, bool Save, std::uint32_t& Value);
  void RWCount(const std::string& Section, const std::string& Key, bool Save, std::int64_t& Value);
  void RWDouble(const std::string& Section, const std::string& Key, bool Save, double& Value);
  void RWExtended(const std::string& Section, const std::string& Key, bool Save, long double& Value);
  void RWDateTime(const std::string& Section, const std::string& Key, bool Save, double& Value);
  void RWString(const std::string& Section, const std::string& Key, bool Save, std::string& Value);
  // Control characters and the backslash written as C-style escapes.
  void RWEscapedString(const std::string& Section, const std::string& Key, bool Save, std::string& Value);
  // Stored as the member's identifier (Names[Value], e.g. "wsMaximized"); a
  // stored number is taken as it is; anything else leaves Value unchanged.
  void RWEnum(const std::string& Section, const std::string& Key, const std::vector<std::string>& Names, bool Save,
              std::uint8_t& Value);

  bool GetLoaded() const { return Loaded; }
  bool GetSaved() const { return Saved; }
  const std::vector<TIniSection>& GetSections() const { return Sections; }

 private:
  void EnsureLoaded();
  void Parse(const std::string& Text);
  std::string Text() const;
  // Empty when the key is missing (Exists false) or its value is empty.
  std::string Value(const std::string& Section, const std::string& Key, bool& Exists);

  bool Loaded = false;
  bool Saved = true;
  // The file exists but could not be read: nothing is written over it until it is read.
  bool LoadFailed = false;
  // A save failed; periodic saves wait for a reload or the final save, so the
  // failure is reported once.
  bool SaveFailed = false;
  std::vector<TIniSection> Sections;
  std::vector<TRWOptions> Handlers;
};

// The key of a control named Name: without a leading "DButton", "Button",
// "ComboBox", "Edit" or "Memo" (any case), else without trailing digits and one
// "_" before them ("CheckBox1" gives "CheckBox").
std::string ControlKey(const std::string& Name);

// The application's settings file, created and freed by the framework's start and end.
extern TDIniFile* MainIni;
