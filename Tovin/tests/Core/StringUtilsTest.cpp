/*
 * Checks the string helpers, mostly with tables that pair an input with its exact expected text.
 * The cases concentrate on edges such as empty input, trailing separators and unclosed brackets.
 */
#include <tuple>

#include <gtest/gtest.h>

#include "Tovin/Core/StringUtils.h"

using namespace Tovin;
using Pieces = std::vector<std::string>;

TEST(StringUtilsTest, BytesToString)
{
    // A unit changes at exactly 1024, so 1023 is still in bytes. GB is the largest unit: 5 << 40
    // bytes are 5 * 1024 = 5120 GB.
    const std::pair<uint64_t, const char*> cases[] = {
        { 0, "0.00 bytes" },        { 1023, "1023.00 bytes" },         { 1024, "1.00 KB" },
        { 1536, "1.50 KB" },        { 1048576, "1.00 MB" },            { 1073741824, "1.00 GB" },
        { 5ull << 40, "5120.00 GB" },
    };
    for (auto [bytes, expected] : cases)
        EXPECT_EQ(Utils::BytesToString(bytes), expected) << bytes;
}

TEST(StringUtilsTest, CaseInsensitiveComparison)
{
    EXPECT_EQ(Utils::CompareIgnoreCase("abc", "ABCD"), 0); // a prefix compares equal
    EXPECT_FALSE(Utils::EqualsIgnoreCase("abc", "ABCD"));
    EXPECT_TRUE(Utils::EqualsIgnoreCase("MiXeD", "mixed"));
    EXPECT_LT(Utils::CompareIgnoreCase("Apple", "banana"), 0);
    EXPECT_GT(Utils::CompareIgnoreCase("b", "A"), 0);

    std::string text = "LoWeR";
    // The conversion works in place and returns its own argument, so calls can be chained;
    // ToLowerCopy leaves its input alone.
    EXPECT_EQ(&Utils::ToLower(text), &text);
    EXPECT_EQ(text, "lower");
    EXPECT_EQ(Utils::ToLowerCopy("ABC-1"), "abc-1");
}

TEST(StringUtilsTest, ExtensionsWhitespaceAndFileNames)
{
    // Only the part after the last dot goes.
    EXPECT_EQ(Utils::RemoveExtension("a.b.c"), "a.b");
    EXPECT_EQ(Utils::RemoveExtension("none"), "none");
    EXPECT_EQ(Utils::RemoveWhitespace(" a b\tc\r\nd\f\ve "), "abcde");
    EXPECT_EQ(Utils::GetFilename("a/b/c.txt"), "c.txt");
    // Both slash styles count as separators, and a path ending in one has an empty file name.
    EXPECT_EQ(Utils::GetFilename("a\\b/c"), "c");
    EXPECT_EQ(Utils::GetFilename("dir/"), "");
    EXPECT_EQ(Utils::GetFilename(""), "");
    EXPECT_EQ(Utils::GetFilename("plain"), "plain");
}

TEST(StringUtilsTest, SplitString)
{
    // Leading and repeated delimiters produce no empty pieces, but a trailing one does: "a//b"
    // gives two pieces and "a/" gives "a" and "". Empty text still gives one empty piece. Each
    // character of the delimiter text separates by itself, and with none the text stays whole.
    const std::tuple<const char*, const char*, Pieces> cases[] = {
        { "a//b", "/", { "a", "b" } },
        { "/a", "/", { "a" } },
        { "a/", "/", { "a", "" } },
        { "", "/", { "" } },
        { "a,b;c", ",;", { "a", "b", "c" } },
        { "abc", "", { "abc" } },
    };
    for (const auto& [text, delimiters, expected] : cases)
        EXPECT_EQ(Utils::SplitString(text, delimiters), expected) << "'" << text << "'";
    EXPECT_EQ(Utils::SplitStringByChar("x.y", '.'), (Pieces { "x", "y" }));
}

TEST(StringUtilsTest, ReplaceAll)
{
    // What a replacement inserts is not searched again; an empty pattern would match everywhere and never move on.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        { "Inverse_Kinematics", "_", " ", "Inverse Kinematics" },
        { "aaa", "a", "ba", "bababa" },
        { "x", "", "y", "x" },
        { "StateMachine", "_", " ", "StateMachine" },
        { "a__b", "__", "_", "a_b" },
    };
    for (const auto& [text, pattern, replacement, expected] : cases)
        EXPECT_EQ(Utils::ReplaceAll(text, pattern, replacement), expected) << text << " / " << pattern;
}

TEST(StringUtilsTest, DisplayNames)
{
    EXPECT_EQ(Utils::SplitCamelCase("PoleWeight", " ", true), "Pole Weight");
    // The last argument decides on runs of capitals: false splits each letter off, true keeps the
    // run as one word.
    EXPECT_EQ(Utils::SplitCamelCase("ABC", " ", false), "A B C");
    EXPECT_EQ(Utils::SplitCamelCase("ABC", " ", true), "ABC");
    EXPECT_EQ(Utils::SplitCamelCase("", "_"), "");

    // A display name drops the namespaces, splits the words and puts a template argument,
    // capitalised, in parentheses. Digits stay with their word, as in "Vec3".
    const std::pair<const char*, const char*> names[] = {
        { "AnimationPlayer", "Animation Player" },
        { "MakeVec3", "Make Vec3" },
        { "GetRandom<int64_t>", "Get Random (Int64_t)" },
        { "Tovin::AnimationGraph::BlendSpace", "Blend Space" },
        { "Add<float>", "Add (Float)" },
        { "IK", "IK" },
    };
    for (auto [name, expected] : names)
        EXPECT_EQ(Utils::MakeDisplayName(name), expected) << name;

    EXPECT_EQ(Utils::SpaceTemplateArguments("Add<float>"), "Add (Float)");
    // A space already in front of the bracket is not doubled.
    EXPECT_EQ(Utils::SpaceTemplateArguments("Add <float>"), "Add (Float)");
    EXPECT_EQ(Utils::SpaceTemplateArguments("A<b>"), "A(B)"); // too short for a space
    // Without a closing bracket the text comes back unchanged.
    EXPECT_EQ(Utils::SpaceTemplateArguments("Open<only"), "Open<only");
}
