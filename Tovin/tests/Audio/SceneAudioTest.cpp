/*
 * Checks how a running scene feeds the audio engine: listener and source data sent at start and on
 * update, the removal of finished entities, and the playback calls used by game code. The fixture
 * makes its scene the engine's context. PostedJobs counts the jobs by name, and Sync is called
 * before the counts are read. Expected errors are checked through the captured log.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Audio/AudioEngineFixture.h"
#include "Support/LogCapture.h"
#include "Tovin/Audio/AudioPlayback.h"
#include "Tovin/Audio/AudioThread.h"
#include "Tovin/Audio/SceneAudio.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Scene.h"

using namespace Tovin;
using namespace Tovin::Audio;
using namespace Tovin::Testing;

namespace {

// The engine fixture with a scene as the engine's scene context.
struct SceneAudioFixture : AudioEngineFixture {
    SceneAudioFixture()
    {
        MiniAudioEngine::SetSceneContext(Scene);
        Sync();
    }
    // Clears the context while Scene is still alive, since members and the base fixture are
    // destroyed after this body.
    ~SceneAudioFixture() { MiniAudioEngine::SetSceneContext(nullptr); }

    Entity AudioEntity(const std::string& name, const glm::vec3& at)
    {
        Entity entity = Scene->CreateEntity(name);
        entity.GetComponent<TransformComponent>().Translation = at;
        entity.AddComponent<AudioComponent>();
        return entity;
    }

    Ref<Tovin::Scene> Scene = Ref<Tovin::Scene>::Create("Audio");
};

} // namespace

TEST(SceneAudio, WithoutListenersThePrimaryCameraGetsOneAndIsSentAtStart)
{
    SceneAudioFixture fixture;
    Entity camera = fixture.Scene->CreateEntity("Camera");
    camera.AddComponent<CameraComponent>();
    camera.GetComponent<TransformComponent>().Translation = {0.0f, 2.0f, 10.0f};
    // Created after the setup, so the counts cover what OnRuntimePlaying sends.
    PostedJobs jobs;
    SceneAudio::OnRuntimePlaying(*fixture.Scene);
    fixture.Sync();
    ASSERT_TRUE(camera.HasComponent<AudioListenerComponent>());
    const AudioListenerComponent& listener = camera.GetComponent<AudioListenerComponent>();
    // This is 2 pi as a float, a full circle, so no direction lies outside the cone and the outer
    // gain of 0 silences nothing.
    EXPECT_EQ(listener.ConeInnerAngleInRadians, 6.2831855f);
    EXPECT_EQ(listener.ConeOuterAngleInRadians, 6.2831855f);
    EXPECT_EQ(listener.ConeOuterGain, 0.0f);
    EXPECT_EQ(jobs.Count("Update Listener Transform"), 1u);
    EXPECT_EQ(jobs.Count("Update Listener Parameters"), 1u);
    EXPECT_EQ(jobs.Count("Update Listener Velocity"), 0u);
    EXPECT_EQ(fixture.Engine().GetListenerPosition().Location, glm::vec3(0.0f, 2.0f, 10.0f));
}

TEST(SceneAudio, AStaticEntitySendsItsPositionOnceAndItsParametersEveryFrame)
{
    SceneAudioFixture fixture;
    fixture.AudioEntity("Still", {1.0f, 0.0f, 0.0f});
    PostedJobs jobs;
    SceneAudio::OnRuntimePlaying(*fixture.Scene);
    for (int frame = 0; frame < 10; ++frame)
        SceneAudio::Update(Timestep(0.016f), fixture.Scene.Raw());
    fixture.Sync();
    // The position goes out once because it does not change afterwards. Parameters are sent
    // without such a comparison: once at start and once in each of the 10 updates, which makes 11.
    EXPECT_EQ(jobs.Count("Update Positional Data"), 1u);
    EXPECT_EQ(jobs.Count("Update Parameters Data"), 11u);
}

TEST(SceneAudio, AZeroRotationFacesForwardWithYUp)
{
    SceneAudioFixture fixture;
    Entity entity = fixture.AudioEntity("Turned", {0.0f, 0.0f, 0.0f});
    // A quaternion of four zeros has length 0 and describes no rotation; normalizing it plainly
    // would divide by zero. The source must still get usable axes.
    entity.GetComponent<TransformComponent>().Rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(SceneAudio::SubmitEntitySourceData(fixture.Scene.Raw(), entity.GetUUID()));
    const JPL::Position& position = entity.GetComponent<AudioComponent>().SourcePosition;
    EXPECT_EQ(position.Up, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(position.Forward, glm::vec3(0.0f, 0.0f, -1.0f));
    // No entity has this ID, so the call reports false.
    EXPECT_FALSE(SceneAudio::SubmitEntitySourceData(fixture.Scene.Raw(), UUID(77)));
}

TEST(SceneAudio, FinishedEntitiesAreDestroyedOnlyWhenTheyAskForIt)
{
    SceneAudioFixture fixture;
    const CommandID play = fixture.AddTrigger("Blip", {AudioEngineFixture::Play(fixture.Config(300))});
    Entity temporary = fixture.AudioEntity("Temporary", {});
    temporary.GetComponent<AudioComponent>().AutoDestroy = true;
    Entity kept = fixture.AudioEntity("Kept", {});
    // Taken now because the entity is destroyed later, and the lookup by ID then shows that it is
    // gone.
    const UUID temporaryID = temporary.GetUUID();
    ASSERT_NE(MiniAudioEngine::PostTrigger(play, temporaryID), 0u);
    ASSERT_NE(MiniAudioEngine::PostTrigger(play, kept.GetUUID()), 0u);
    fixture.Tick();
    fixture.Tick();
    SceneAudio::Update(Timestep(0.016f), fixture.Scene.Raw());
    EXPECT_TRUE(fixture.Scene->TryGetEntityWithUUID(temporaryID).IsValid()) << "still playing";
    // Moves the sound past its end. The ticks follow before Update, which removes an entity only
    // once its sound is known to be finished.
    fixture.Render(0.2);
    fixture.Tick();
    fixture.Tick();
    SceneAudio::Update(Timestep(0.016f), fixture.Scene.Raw());
    EXPECT_FALSE(fixture.Scene->TryGetEntityWithUUID(temporaryID).IsValid());
    // This entity's sound has ended too, but it never set AutoDestroy.
    EXPECT_TRUE(kept.IsValid());
}

TEST(AudioPlayback, EntityChecksComeFirstAndTheEngineReportsTheRest)
{
    SceneAudioFixture fixture;
    const CommandID play = fixture.AddTrigger("Play", {AudioEngineFixture::Play(fixture.Config(301))});
    PostedJobs jobs;
    struct Case {
        std::function<bool()> Call;
        std::string Message;
    };
    // The first case has both a bad entity and an unknown command, and the entity error is the one
    // expected, which fixes the order of the checks. The third has a nonzero entity ID, so the
    // missing command is reported.
    const std::vector<Case> cases{
        {[&] { return AudioPlayback::PostEventFromAudioComponent(CommandID(99u), 0) == 0; }, "error: [Audio] Invalid Entity ID 0!"},
        {[&] { return AudioPlayback::PostEvent(play, 0) == 0; }, "error: [Audio] PostTrigger. Invalid entity ID 0."},
        {[&] { return AudioPlayback::PostEvent(CommandID(99u), 5) == 0; }, "error: Audio command with ID 99 does not exist!"},
        {[&] { return !AudioPlayback::Play(4242); }, "error: [Audio] AudioEntity with ID 4242 doesn't exist!"},
        {[&] {
             AudioPlayback::SetParameterFloatForEntity(play, 0, 1.0f);
             return true;
         },
         "error: [Audio] Invalid Entity ID 0!"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_TRUE(c.Call()) << c.Message;
        EXPECT_TRUE(log.Contains(c.Message)) << c.Message << "\n" << log.Text();
    }
    fixture.Sync();
    // Rejected calls must stop before they post anything to the audio thread.
    EXPECT_EQ(jobs.Count("Set Sound Parameter"), 0u);
    EXPECT_EQ(jobs.Count("Post Trigger"), 0u);
}

TEST(AudioPlayback, AnEventAtALocationPlaysOnANewAmbientSound)
{
    SceneAudioFixture fixture;
    const CommandID play = fixture.AddTrigger("Play", {AudioEngineFixture::Play(fixture.Config(301))});
    const size_t before = fixture.Scene->GetRegistry().View<AudioComponent>().SizeHint();
    // An unknown command must not leave an entity behind, so the number of audio components is
    // compared with the one before.
    EXPECT_EQ(AudioPlayback::PostEventAtLocation(CommandID(99u), {}, {}, {1.0f, 1.0f, 1.0f}), 0u);
    EXPECT_EQ(fixture.Scene->GetRegistry().View<AudioComponent>().SizeHint(), before);

    const EventID event = AudioPlayback::PostEventAtLocation(play, {1.0f, 2.0f, 3.0f}, {0.0f, 1.5f, 0.0f}, {2.0f, 2.0f, 2.0f});
    EXPECT_NE(event, 0u);
    std::vector<Entity> ambient;
    fixture.Scene->GetRegistry().View<AudioComponent>().Each(
        [&](EntityHandle handle) { ambient.emplace_back(handle, fixture.Scene.Raw()); });
    ASSERT_EQ(ambient.size(), 1u);
    EXPECT_EQ(ambient[0].GetComponent<TagComponent>().Tag, "Ambient Sound");
    // Nobody else holds this entity, so it has to ask for its own removal once the sound has
    // finished.
    EXPECT_TRUE(ambient[0].GetComponent<AudioComponent>().AutoDestroy);
    const TransformComponent& transform = ambient[0].GetComponent<TransformComponent>();
    EXPECT_EQ(transform.Translation, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(transform.RotationEuler, glm::vec3(0.0f, 1.5f, 0.0f));
    EXPECT_EQ(transform.Scale, glm::vec3(2.0f));

    // Without a scene there is nowhere to create the entity, so the call returns 0 and logs the
    // reason even though the command exists.
    MiniAudioEngine::SetSceneContext(nullptr);
    LogCapture log;
    EXPECT_EQ(AudioPlayback::PostEventAtLocation(play, {}, {}, {1.0f, 1.0f, 1.0f}), 0u);
    EXPECT_TRUE(log.Contains("error: [Audio] AudioPlayback::PostEventAtLocation: no scene is running"));
}
