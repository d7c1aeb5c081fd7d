// Text encodings: UTF-8, UTF-16 and the locale's codeset.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/uOsText.h"

namespace {

TEST(OsText, Utf8AndUtf16) {
  const std::string Text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
  const std::u16string Units = u"a\u00E9\u20AC\U0001D11E";
  EXPECT_EQ(os::Utf8ToUtf16(Text), Units);
  EXPECT_EQ(os::Utf16ToUtf8(Units), Text);
  // Malformed: a stray continuation byte, an overlong "/", a cut sequence, a lone surrogate.
  EXPECT_EQ(os::Utf8ToUtf16("x\x80y\xC0\xAFz\xE2\x82"), u"x\uFFFDy\uFFFD\uFFFDz\uFFFD\uFFFD");
  EXPECT_EQ(os::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"q"), "\xEF\xBF\xBDq");
}

TEST(OsText, ConvertCodeset) {
  EXPECT_EQ(os::ConvertCodeset("caf\xC3\xA9", "UTF-8", "ISO-8859-1").Value(), "caf\xE9");
  EXPECT_EQ(os::ConvertCodeset("caf\xE9", "ISO-8859-1", "UTF-8").Value(), "caf\xC3\xA9");
  EXPECT_EQ(os::ConvertCodeset("\xE2\x82\xAC 5", "UTF-8", "ISO-8859-1").Value(), "? 5");
  EXPECT_EQ(os::ConvertCodeset("a\xFF"
                               "b",
                               "UTF-8", "ISO-8859-1")
                .Value(),
            "a?b");
  const os::TOsResult<std::string> Unknown = os::ConvertCodeset("x", "UTF-8", "NO-SUCH-CODESET");
  EXPECT_FALSE(Unknown);
  EXPECT_EQ(Unknown.Error(), EINVAL);
  EXPECT_STREQ(Unknown.Call(), "iconv_open");
}

TEST(OsText, Utf16LittleEndianBytes) {
  const std::u16string Units = u"a\u20AC\U0001D11E";
  const std::string Bytes("a\0\xAC\x20\x34\xD8\x1E\xDD", 8);
  EXPECT_EQ(os::Utf16ToLittleEndian(Units), Bytes);
  EXPECT_EQ(os::Utf16FromLittleEndian(Bytes), Units);
  EXPECT_EQ(os::Utf16FromLittleEndian(Bytes + "x"), Units) << "an odd last byte is no unit";
}

// Test programs run in the "C" locale: plain ASCII, taken as UTF-8 without conversion.
TEST(OsText, TheCLocaleIsTakenAsUtf8) {
  EXPECT_TRUE(os::LocaleIsUtf8());
  EXPECT_EQ(os::Utf8ToAnsi("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(os::AnsiToUtf16("caf\xC3\xA9"), u"caf\u00E9");
}

}  // namespace
