/*
 * Checks that a list of unsigned numbers is written as a one-line YAML sequence and read back
 * unchanged, and which exception each malformed node raises.
 */
#include <gtest/gtest.h>

#include "Tovin/Asset/UnsignedListYAML.h"

using namespace Tovin;

TEST(GraphPackUnsignedList, FlowSequenceBothWays)
{
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << "SubmeshIndices";
    Utils::EmitUnsignedList(out << YAML::Value, { 3, 0, 7 });
    out << YAML::Key << "Empty";
    Utils::EmitUnsignedList(out << YAML::Value, {});
    out << YAML::EndMap;
    EXPECT_EQ(std::string(out.c_str()), "SubmeshIndices: [3, 0, 7]\nEmpty: []");

    YAML::Node node = YAML::Load(out.c_str());
    EXPECT_EQ(Utils::ReadUnsignedList(node["SubmeshIndices"]), (std::vector<uint32_t> { 3, 0, 7 }));
    EXPECT_TRUE(Utils::ReadUnsignedList(node["Empty"]).empty());
}

TEST(GraphPackUnsignedList, ReadingFailsWithTheLibrarysConversionError)
{
    // A node that is no sequence fails as the whole vector type, a bad element as unsigned int. -1
    // must throw rather than wrap to 4294967295, and 7x must not be read as 7.
    EXPECT_THROW(Utils::ReadUnsignedList(YAML::Load("7")), YAML::TypedBadConversion<std::vector<uint32_t>>);
    EXPECT_THROW(Utils::ReadUnsignedList(YAML::Load("{a: 1}")), YAML::TypedBadConversion<std::vector<uint32_t>>);
    EXPECT_THROW(Utils::ReadUnsignedList(YAML::Load("[1, -1]")), YAML::TypedBadConversion<unsigned int>);
    EXPECT_THROW(Utils::ReadUnsignedList(YAML::Load("[7x]")), YAML::TypedBadConversion<unsigned int>);
}
