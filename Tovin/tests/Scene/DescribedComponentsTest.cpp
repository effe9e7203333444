/*
 * Checks the described-component serializer in both directions. One test compares the whole YAML
 * text of a default component; the other reads blocks with missing, unknown, unconvertible and
 * null content into entities and inspects both the members and the captured log. Reading is per
 * member, so one bad value costs only that member.
 */
#include "SceneYAMLTestSupport.h"
#include "SceneTestSupport.h"
#include "Tovin/Scene/Serialization/DescribedComponents.h"

using namespace Tovin;
using namespace Tovin::Testing;

TEST(DescribedComponentsTest, DefaultAudioComponentIsWrittenInTableOrder)
{
    YAML::Emitter out;
    SerializeDescribed(AudioComponent(), out, true);
    // The comparison is exact, so renaming, reordering or adding a written member fails here, as
    // does a changed default.
    EXPECT_EQ(std::string(out.c_str()), "AudioComponent:\n"
                                        "  StartEvent: \"\"\n"
                                        "  StartCommandID: 0\n"
                                        "  PlayOnAwake: false\n"
                                        "  StopIfEntityDestroyed: true\n"
                                        "  VolumeMultiplier: 1\n"
                                        "  PitchMultiplier: 1\n"
                                        "  AutoDestroy: false");
}

TEST(DescribedComponentsTest, MembersReadOneByOneAndBadOnesKeepTheirDefaults)
{
    Ref<Scene> scene = Ref<Scene>::Create();
    // Must exist before the first read, as the error count below covers everything logged from
    // here on.
    LogCapture log;
    Entity listenerEntity = MakeTestEntity(*scene, 1);
    DeserializeComponent<AudioListenerComponent>(listenerEntity,
                                                 YAML::Load("{AudioListenerComponent: {Active: true, Extra: 3}}"));
    const AudioListenerComponent& listener = listenerEntity.GetComponent<AudioListenerComponent>();
    EXPECT_TRUE(listener.Active);
    // The default cone angle is 2 * pi, a full circle.
    EXPECT_FLOAT_EQ(listener.ConeInnerAngleInRadians, 6.2831855f);
    EXPECT_FLOAT_EQ(listener.ConeOuterAngleInRadians, 6.2831855f);
    EXPECT_EQ(listener.ConeOuterGain, 0.0f);

    Entity audioEntity = MakeTestEntity(*scene, 2);
    // The good PitchMultiplier stands between two bad values, which shows that reading goes on
    // after a failure.
    DeserializeComponent<AudioComponent>(
        audioEntity, YAML::Load("AudioComponent: {VolumeMultiplier: loud, PitchMultiplier: 2, StartCommandID: -1}"));
    const AudioComponent& audio = audioEntity.GetComponent<AudioComponent>();
    EXPECT_EQ(audio.VolumeMultiplier, 1.0f);
    EXPECT_EQ(audio.PitchMultiplier, 2.0f);
    EXPECT_EQ(audio.StartCommandID, 0u);
    // One error per member that does not convert: the volume word and the negative command ID.
    const std::string text = log.ConsoleText();
    size_t errors = 0;
    // Each search restarts one character past the last match, so every occurrence is counted once
    // until find returns npos.
    for (size_t at = text.find("bad conversion"); at != std::string::npos; at = text.find("bad conversion", at + 1))
        errors++;
    EXPECT_EQ(errors, 2u) << text;

    AudioComponent large;
    // The value is above the signed 32-bit maximum of 2147483647 but fits in 32 unsigned bits, so
    // it must be read as unsigned.
    EXPECT_TRUE(DeserializeDescribed(large, YAML::Load("AudioComponent: {StartCommandID: 3735928559}")));
    EXPECT_EQ(large.StartCommandID, 3735928559u);

    // No key: nothing added; a null block still adds the component with its defaults.
    Entity none = MakeTestEntity(*scene, 3);
    DeserializeComponent<AudioComponent>(none, YAML::Load("{Other: 1}"));
    EXPECT_FALSE(none.HasComponent<AudioComponent>());
    DeserializeComponent<AudioComponent>(none, YAML::Load("{AudioComponent: ~}"));
    EXPECT_TRUE(none.HasComponent<AudioComponent>());
}
