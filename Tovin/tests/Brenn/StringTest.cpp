/*
 * Checks String's comparison, freeing and assignment, and the UTF-8 and UTF-16 conversions in
 * StringHelper. A String is released by an explicit Free, so each test frees what it made with
 * New.
 */
#include <gtest/gtest.h>

#include <string>

#include "Brenn/String.h"
#include "Brenn/StringHelper.h"

using namespace Brenn;

TEST(BrennString, EqualityFollowsNullAndText)
{
    String null1, null2;
    String empty = String::New("");
    String ab = String::New("ab");
    String abc = String::New("abc");
    String ab2 = String::New(std::string_view("ab"));

    EXPECT_TRUE(null1 == null2);
    // Null and empty differ as Strings, yet null equals an empty view and converts to empty text.
    EXPECT_FALSE(null1 == empty);
    EXPECT_TRUE(null1 == std::string_view(""));
    EXPECT_TRUE(null1 != std::string_view("a"));
    // One text is the start of the other, so the comparison has to take the length into account.
    EXPECT_FALSE(ab == abc);
    EXPECT_TRUE(ab == ab2);
    EXPECT_TRUE(ab == std::string_view("ab"));
    EXPECT_TRUE(ab != std::string_view("abc"));
    EXPECT_EQ(std::string(null1), "");
    EXPECT_EQ(std::string(empty), "");

    empty.Free();
    ab.Free();
    abc.Free();
    ab2.Free();
    EXPECT_TRUE(ab.IsNull());
    ab.Free(); // a null String is left alone
}

TEST(BrennString, AssignReplacesTheText)
{
    String text = String::New("first");
    text.Assign("second");
    EXPECT_EQ(std::string(text), "second");
    text.Free();
}

TEST(BrennStringHelper, ConvertsBothWaysAndReplacesInvalidInput)
{
    struct Case {
        std::string Utf8;
        std::u16string Utf16;
    };
    // The ASCII rows are 32 bytes, two full blocks, and 34 bytes, two blocks and a tail of two. In
    // the last row the non-ASCII character starts at byte 17, just inside the second block.
    const Case roundTrips[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"}, // é€😀, the last as a surrogate pair
        // ASCII widens sixteen bytes at a time: whole blocks, a tail, a non-ASCII byte in a later block.
        {"Tovin.Scripts.PlayerController.x", u"Tovin.Scripts.PlayerController.x"},
        {"Tovin.Scripts.PlayerController.xyz", u"Tovin.Scripts.PlayerController.xyz"},
        {"0123456789abcdefg\xC3\xA9h", u"0123456789abcdefg\u00E9h"},
    };
    for (const Case& c : roundTrips) {
        EXPECT_EQ(StringHelper::ConvertUtf8ToWide(c.Utf8), c.Utf16) << c.Utf8;
        EXPECT_EQ(StringHelper::ConvertWideToUtf8(c.Utf16), c.Utf8) << c.Utf8;
        String s = String::New(c.Utf8);
        EXPECT_EQ(std::string(s), c.Utf8);
        s.Free();
    }

    // Each broken sequence becomes one U+FFFD, however many bytes it has. The first literal is
    // split because b would otherwise be read as another hex digit of the escape.
    const Case invalid[] = {
        {"a\x80" "b", u"a\uFFFDb"},        // stray continuation byte
        {"\xC0\xAF", u"\uFFFD"},           // overlong form
        {"\xE2\x82", u"\uFFFD"},           // truncated at the end
        {"\xED\xA0\x80", u"\uFFFD"},       // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},   // above U+10FFFF
        {"\xFF", u"\uFFFD"},
    };
    for (const Case& c : invalid)
        EXPECT_EQ(StringHelper::ConvertUtf8ToWide(c.Utf8), c.Utf16);

    // A high surrogate without its partner is replaced and the x after it is kept. The strings are
    // built from numbers because a literal cannot name a lone surrogate.
    EXPECT_EQ(StringHelper::ConvertWideToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(StringHelper::ConvertWideToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}
