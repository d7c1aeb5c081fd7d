// Translation through a language dictionary: a dictionary whose twenty lines
// each double the same phrase, and how the time per text grows with the text
// and with the dictionary. Exit status 2 when the doubling dictionary takes
// longer than the bound or gives the wrong text.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "framework/shell/uDictionaryFile.h"

namespace {

// A translation of the doubling dictionary's text may take this long at most;
// one that grew the text (seventeen-fold per two lines) took seconds.
constexpr double kBoundMicroseconds = 1000;

class TLanguageFolder {
 public:
  TLanguageFolder() {
    std::random_device Random;
    Path = std::filesystem::temp_directory_path() / ("torvane-dictionary-bench-" + std::to_string(Random()));
    std::filesystem::create_directories(Path);
  }
  ~TLanguageFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
  }
  TLanguageFolder(const TLanguageFolder&) = delete;
  TLanguageFolder& operator=(const TLanguageFolder&) = delete;

  // A dictionary of the lines, chosen and loaded.
  TDictionary Load(const std::string& Lines) const {
    std::ofstream(Path / "Bench.csv", std::ios::binary | std::ios::trunc) << Lines;
    TDictionary Dictionary(Path.string() + "/");
    Dictionary.SelectLanguage("Bench");
    Dictionary.TranslateText("");
    return Dictionary;
  }

 private:
  std::filesystem::path Path;
};

// The best of Rounds timings of one translation, in microseconds; Result gets the translation.
double BestMicroseconds(TDictionary& Dictionary, const std::string& Text, int Rounds, std::string& Result) {
  double Best = 1e300;
  for (int i = 0; i < Rounds; ++i) {
    const auto Start = std::chrono::steady_clock::now();
    Result = Dictionary.TranslateText(Text);
    const std::chrono::duration<double, std::micro> Took = std::chrono::steady_clock::now() - Start;
    Best = std::min(Best, Took.count());
  }
  return Best;
}

// Entries "wordN,WortN" and a text of Words of them with blanks between.
std::string WordLines(int Entries) {
  std::string Lines;
  for (int i = 0; i < Entries; ++i) Lines += "word" + std::to_string(i) + ",Wort" + std::to_string(i) + "\n";
  return Lines;
}

std::string WordText(int Entries, int Words) {
  std::string Text;
  for (int i = 0; i < Words; ++i) Text += "word" + std::to_string(i * 7919 % Entries) + " ";
  return Text;
}

}  // namespace

int main() {
  const TLanguageFolder Folder;
  std::string Lines;
  for (int i = 0; i < 20; ++i) Lines += "Speed:,Speed: Speed:\n";
  TDictionary Doubling = Folder.Load(Lines);
  std::string Result;
  const double Took = BestMicroseconds(Doubling, "Speed: 123.45 MiB/s", 1000, Result);
  const bool Right = Result == "Speed: Speed: 123.45 MiB/s";
  std::printf("doubling dictionary (20 x \"Speed:,Speed: Speed:\"): %.2f us, %s (bound %.0f us)\n", Took,
              Right ? "right text" : ("WRONG TEXT: " + Result).c_str(), kBoundMicroseconds);

  std::printf("\n%10s %10s %14s %12s\n", "entries", "text bytes", "us per text", "ns per byte");
  for (const int Entries : {100, 1000, 10000}) {
    TDictionary Words = Folder.Load(WordLines(Entries));
    for (const int Count : {100, 1000, 10000}) {
      const std::string Text = WordText(Entries, Count);
      const double Micro = BestMicroseconds(Words, Text, 20, Result);
      std::printf("%10d %10zu %14.1f %12.1f\n", Entries, Text.size(), Micro, Micro * 1000 / double(Text.size()));
    }
  }
  return Right && Took <= kBoundMicroseconds ? 0 : 2;
}
