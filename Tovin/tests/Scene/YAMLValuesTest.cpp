/*
 * Pins down the YAML text of the value types a scene file holds, and what reading accepts, refuses
 * or replaces by a default. Emit gives the written form, YAML::Load with as, DecodeByte or
 * DeserializeEnum goes the other way. Bad input has two outcomes that must not be mixed up: some
 * of it raises BadConversion, and some of it quietly gives the caller's fallback.
 */
#include <cmath>
#include <limits>

#include "SceneYAMLTestSupport.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class YAMLValuesTest : public SceneYAMLTest {};

// Returns the message of a YAML exception. If nothing is thrown, the text returned does not
// contain "bad conversion", so a search for that fails the test. Other exception types pass
// through.
std::string What(auto&& fn)
{
    try {
        fn();
    } catch (const YAML::Exception& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace

TEST_F(YAMLValuesTest, FloatsAndVectorsAreWrittenInTheirFixedForms)
{
    EXPECT_EQ(Emit(glm::vec3(1.0f, 0.5f, -2.0f)), "[1, 0.5, -2]");
    EXPECT_EQ(Emit(glm::vec2(1.0f, 0.5f)), "[1, 0.5]");
    EXPECT_EQ(Emit(glm::vec4(1.0f)), "[1, 1, 1, 1]");
    // Floats are written with nine significant digits, enough to read the same float back. The
    // double 0.1 further down gets seventeen for the same reason.
    EXPECT_EQ(Emit(0.1f), "0.100000001");
    EXPECT_EQ(Emit(1.0f), "1");
    EXPECT_EQ(Emit(0.00001f), "9.99999975e-06");
    EXPECT_EQ(Emit(std::numeric_limits<float>::quiet_NaN()), ".nan");
    EXPECT_EQ(Emit(-std::numeric_limits<float>::infinity()), "-.inf");
    EXPECT_EQ(Emit(0.1), "0.10000000000000001");

    // NaN compares unequal even to itself, so isnan is the only useful check.
    EXPECT_TRUE(std::isnan(YAML::Load(".nan").as<float>()));
    EXPECT_EQ(YAML::Load("-.INF").as<float>(), -std::numeric_limits<float>::infinity());
}

TEST_F(YAMLValuesTest, VectorsOfTheWrongShapeRaiseOrGiveTheFallback)
{
    const glm::vec3 fallback(7.0f);
    // Too short, too long, a scalar and a map: each raises without a fallback and gives the
    // fallback when there is one.
    for (const char* text : {"[1, 2]", "[1, 2, 3, 4]", "5", "{x: 1}"}) {
        YAML::Node node = YAML::Load(text);
        EXPECT_NE(What([&] { node.as<glm::vec3>(); }).find("bad conversion"), std::string::npos) << text;
        EXPECT_EQ(node.as<glm::vec3>(fallback), fallback) << text;
    }
    // An item is read without a fallback even when the whole value has one.
    YAML::Node badItem = YAML::Load("[1, x, 3]");
    EXPECT_THROW(badItem.as<glm::vec3>(fallback), YAML::BadConversion);
    EXPECT_EQ(YAML::Load("[1, 2, 3]").as<glm::vec3>(), glm::vec3(1, 2, 3));
}

TEST_F(YAMLValuesTest, QuaternionsUuidsHandlesAndSets)
{
    // The file order is w first, while glm keeps its own order in memory; checking both w and x
    // catches a swap.
    const glm::quat identity = YAML::Load("[1, 0, 0, 0]").as<glm::quat>();
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);

    EXPECT_THROW(YAML::Load("-1").as<UUID>(), YAML::BadConversion);
    EXPECT_THROW(YAML::Load("word").as<UUID>(), YAML::BadConversion);
    EXPECT_THROW(YAML::Load("[1]").as<UUID>(), YAML::BadConversion);
    EXPECT_EQ(uint64_t(YAML::Load("0x10").as<UUID>()), 16u);

    EXPECT_EQ(Emit(UUID(12345)), "12345");
    // After this, 77 is written as 0, whereas 12345, which was not added, was written as its
    // number. The text of an ID thus depends on the assets known, not on the value alone.
    AddAsset(77, AssetType::Texture, true);
    EXPECT_EQ(Emit(UUID(77)), "0");

    // A repeated handle is no error; the set just holds it once.
    EXPECT_EQ(YAML::Load("[5, 5, 7]").as<std::unordered_set<AssetHandle>>(),
              (std::unordered_set<AssetHandle>{5, 7}));
    EXPECT_TRUE(YAML::Load("[]").as<std::unordered_set<AssetHandle>>().empty());
    EXPECT_EQ(Emit(std::unordered_set<AssetHandle>{}), "[]");
    // A set with items is written in block form and an empty one as []. One item is used because
    // an unordered set promises no order for more.
    EXPECT_EQ(Emit(std::unordered_set<AssetHandle>{9}), "- 9");
    EXPECT_THROW(YAML::Load("5").as<std::unordered_set<AssetHandle>>(), YAML::BadConversion);

    // The number is above 2147483647, so reading it as a signed 32-bit integer would fail.
    EXPECT_EQ(YAML::Load("3735928559").as<Audio::CommandID>().ID, 3735928559u);
    EXPECT_THROW(YAML::Load("-1").as<Audio::CommandID>(), YAML::BadConversion);
    EXPECT_EQ(Emit(YAML::Node(Audio::CommandID(42u))), "42");
}

// A number is taken as it stands, so 7 stays 7. A name must match in case too: the lower-case
// spelling gives the default, which is 1 here. A missing key also gives the default, but a
// sequence raises.
TEST_F(YAMLValuesTest, SceneTimeModeIsReadByNumberOrExactName)
{
    struct Case {
        const char* Text;
        int32_t Expected;
    } cases[] = {{"2", 2}, {"7", 7}, {"HighPerformanceDeterministic", 2}, {"FixedStepPerFrame", 3},
                   {"highperformancedeterministic", 1}};
    for (const Case& c : cases) {
        YAML::Node node = YAML::Load(c.Text);
        EXPECT_EQ(int32_t(DeserializeEnum(node, SceneTimeMode::LowPerformanceDeterministic)), c.Expected) << c.Text;
    }
    YAML::Node map = YAML::Load("{}");
    EXPECT_EQ(DeserializeEnum(map["SceneTimeMode"], SceneTimeMode::RealtimeNonDeterministic),
              SceneTimeMode::RealtimeNonDeterministic);
    YAML::Node sequence = YAML::Load("[1, 2]");
    EXPECT_THROW(DeserializeEnum(sequence, SceneTimeMode::RealtimeNonDeterministic), YAML::BadConversion);
}

// A byte is written as the character with that code, not as a number: 53 becomes a quoted 5.
// Reading 200 back has an extra step, because the escape \xc8 loads as the two UTF-8 bytes C3 88,
// which DecodeByte has to join again.
TEST_F(YAMLValuesTest, EveryByteIsWrittenAsOneCharacterAndReadsBack)
{
    struct Case {
        uint8_t Value;
        const char* Text;
    } cases[] = {{65, "A"}, {53, "\"5\""}, {10, "\"\\n\""}, {200, "\"\\xc8\""}, {45, "\"-\""}};
    for (const Case& c : cases) {
        EXPECT_EQ(Emit(c.Value), c.Text) << int(c.Value);
    }
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int value = 0; value < 256; value++) {
        const std::string text = Emit(uint8_t(value));
        EXPECT_EQ(DecodeByte(YAML::Load(text)), uint8_t(value)) << value << " written " << text;
    }
    // "AB" is two bytes long like the loaded form of 200, but it is two characters and is refused,
    // so length alone does not decide.
    for (const char* refused : {"-5", "AB", "[1]", "\"\""}) {
        EXPECT_THROW(DecodeByte(YAML::Load(refused)), YAML::BadConversion) << refused;
    }
}

// Lower case, upper case and a leading capital are accepted; other mixtures of case are not.
TEST_F(YAMLValuesTest, BoolSpellings)
{
    EXPECT_TRUE(YAML::Load("True").as<bool>());
    EXPECT_TRUE(YAML::Load("YES").as<bool>());
    EXPECT_FALSE(YAML::Load("off").as<bool>());
    EXPECT_THROW(YAML::Load("tRUE").as<bool>(), YAML::BadConversion);
    EXPECT_EQ(Emit(true), "true");
}
