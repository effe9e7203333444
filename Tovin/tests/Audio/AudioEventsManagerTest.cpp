/*
 * Follows audio events from creation through the queue and Update to their end, which comes with
 * the last voice or, if there is none, in the same update. RecordingAudioHandlers takes the
 * engine's place: it writes each call down as text and answers with results the test has set, such
 * as the voices in PlaySources. The tests call Update themselves, so each step happens at a known
 * point. Only the last test starts the audio thread, because actions on playing events are carried
 * out there.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/Deadline.h"
#include "Support/LogCapture.h"
#include "Support/RecordingAudioHandlers.h"
#include "Tovin/Audio/AudioEventsManager.h"
#include "Tovin/Audio/AudioThread.h"

using namespace Tovin;
using namespace Tovin::Audio;
using namespace Tovin::Testing;
using Calls = std::vector<std::string>;

namespace {

class AudioEventsManagerTest : public ::testing::Test {
protected:
    AudioEventsManagerTest()
    {
        m_Handlers.Install(m_Manager);
        // Fixed handles make the recorded calls predictable: playing m_A on object 7 reads "Play 7
        // <id> 100".
        m_A->Handle = 100;
        m_B->Handle = 200;
    }

    // Registers and queues a trigger named T on object 7; the event's ID.
    EventID Post(std::vector<TriggerAction> actions)
    {
        TriggerCommand trigger;
        trigger.DebugName = "T";
        trigger.Actions = std::move(actions);
        EventInfo info;
        info.ObjectID = 7;
        info.Command = std::make_shared<Command>(std::move(trigger));
        // CreateEvent registers the event and gives its ID; QueueEvent then lines up the same
        // info. No action runs until the next Update.
        const EventID id = m_Manager.CreateEvent(info);
        m_Manager.QueueEvent(info);
        return id;
    }

    // False once the event has ended, since an ended event leaves the registry.
    bool Registered(EventID id) { return m_Manager.GetRegistry().GetEventInfo(id).has_value(); }

    AudioEventsManager m_Manager;
    RecordingAudioHandlers m_Handlers;
    Ref<SoundConfig> m_A = SoundConfig::Create();
    Ref<SoundConfig> m_B = SoundConfig::Create();
};

TEST_F(AudioEventsManagerTest, APlayedEventEndsWithItsLastVoice)
{
    m_Handlers.PlaySources = { 3 };
    const EventID id = Post({ { EActionType::Play, m_A } });
    m_Manager.Update();
    EXPECT_EQ(m_Handlers.Calls, (Calls { "Play 7 " + std::to_string(id) + " 100" }));
    // The voice the handler returned is now listed under the event. This keeps the event
    // registered although the queue is already empty.
    EXPECT_EQ(m_Manager.GetRegistry().GetEventInfo(id)->Sources, std::vector<uint32_t> { 3 });
    EXPECT_TRUE(m_Handlers.Finished.empty());
    EXPECT_EQ(m_Manager.GetQueuedCount(), 0u);

    // Voice 3 was the only one, so its end removes the event and reports it finished once, with
    // its object.
    m_Manager.OnSourceFinished(id, 3);
    EXPECT_FALSE(Registered(id));
    EXPECT_EQ(m_Handlers.Finished, (std::vector<std::pair<EventID, uint64_t>> { { id, 7 } }));
}

TEST_F(AudioEventsManagerTest, EventsWithoutAVoiceEndInTheirUpdate)
{
    struct Case {
        std::vector<TriggerAction> Actions;
        Calls Expected;
        const char* Message; // logged, or null for no error at all
    };
    // The Global context picks the handlers that act everywhere and take no object. Seek and
    // SeekAll with no handler call log nothing, and the PauseAll after them still runs. A Seek
    // without a target is an error, yet its event ends like the others.
    const std::vector<Case> cases = {
        { { { EActionType::Play, m_A } }, { "Play 7 {} 100" }, "[Audio] Failed to initialize new Voice for audio object" },
        { { { EActionType::Stop, m_A }, { EActionType::StopAll } }, { "StopOnObject 7 100", "StopAllOnObject 7" }, nullptr },
        { { { EActionType::Stop, m_A, EActionContext::Global }, { EActionType::StopAll, nullptr, EActionContext::Global } },
          { "StopEverywhere 100", "StopAllEverywhere" }, nullptr },
        { { { EActionType::Seek, m_A }, { EActionType::SeekAll }, { EActionType::PauseAll } }, { "PauseAllOnObject 7" }, nullptr },
        { { { EActionType::Seek } }, {}, "[Audio] One of the actions of audio trigger (T) doesn't have a target assigned!" },
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The recorder is shared by all cases, so what the previous one left must go first.
        m_Handlers.Calls.clear();
        m_Handlers.Finished.clear();
        // A source of -1 is a play that got no voice.
        m_Handlers.PlaySources = { -1 };
        const EventID id = Post(c.Actions);
        SCOPED_TRACE(c.Expected.empty() ? "Seek" : c.Expected.front());
        m_Manager.Update();
        Calls expected;
        // The event's ID is known only after Post, so the table holds {} in its place and it is
        // filled in here.
        for (const std::string& call : c.Expected)
            expected.push_back(call == "Play 7 {} 100" ? "Play 7 " + std::to_string(id) + " 100" : call);
        EXPECT_EQ(m_Handlers.Calls, expected);
        EXPECT_FALSE(Registered(id));
        EXPECT_EQ(m_Handlers.Finished, (std::vector<std::pair<EventID, uint64_t>> { { id, 7 } }));
        if (c.Message)
            EXPECT_TRUE(log.Contains(c.Message));
        else
            EXPECT_EQ(log.Text(), "");
    }
}

TEST_F(AudioEventsManagerTest, StopOrPauseOnAnObjectPlayingNothingIsReported)
{
    LogCapture log;
    // Makes the handlers answer that the object had nothing to stop or pause. Both actions are
    // reported, and the event still ends in this update.
    m_Handlers.ObjectResult = false;
    const EventID id = Post({ { EActionType::Stop, m_A }, { EActionType::Pause, m_A } });
    m_Manager.Update();
    EXPECT_TRUE(log.Contains("[Audio] No Active Sources for object to Stop"));
    EXPECT_TRUE(log.Contains("[Audio] No Active Sources for object to Pause"));
    EXPECT_FALSE(Registered(id));
}

TEST_F(AudioEventsManagerTest, AFailedResumeHoldsBackTheRestOfItsTrigger)
{
    // The first resume fails and the second succeeds. The first Update runs Play and ResumeAll,
    // then puts the event back in the queue with Stop still to come. The second Update starts
    // again at ResumeAll, so Play is not repeated and no second voice appears.
    m_Handlers.ResumeResults = { false, true };
    const EventID id = Post({ { EActionType::Play, m_A }, { EActionType::ResumeAll }, { EActionType::Stop, m_B } });
    const std::string play = "Play 7 " + std::to_string(id) + " 100";
    m_Manager.Update();
    EXPECT_EQ(m_Handlers.Calls, (Calls { play, "ResumeAllOnObject 7" }));
    EXPECT_EQ(m_Manager.GetQueuedCount(), 1u);
    m_Manager.Update();
    EXPECT_EQ(m_Handlers.Calls, (Calls { play, "ResumeAllOnObject 7", "ResumeAllOnObject 7", "StopOnObject 7 200" }));
    EXPECT_EQ(m_Manager.GetQueuedCount(), 0u);
    EXPECT_TRUE(Registered(id)); // its voice still plays
}

TEST_F(AudioEventsManagerTest, AnEventWithAFailedPlayEndsWithTheVoiceOfAnother)
{
    // The play of m_A fails and m_B gets voice 5. The failure must not end the event while voice 5
    // is playing, and finishing that voice must end it exactly once.
    m_Handlers.PlaySources = { -1, 5 };
    const EventID id = Post({ { EActionType::Play, m_A }, { EActionType::Play, m_B } });
    m_Manager.Update();
    EXPECT_TRUE(Registered(id));
    EXPECT_TRUE(m_Handlers.Finished.empty());
    m_Manager.OnSourceFinished(id, 5);
    EXPECT_FALSE(Registered(id));
    EXPECT_EQ(m_Handlers.Finished.size(), 1u);
}

TEST_F(AudioEventsManagerTest, AnInfoWithoutACommandIsNeitherRegisteredNorQueued)
{
    EventInfo info;
    // An ID of 0 means that no event was made. QueueEvent ignores the same info, so nothing is
    // left for Update to find.
    EXPECT_EQ(m_Manager.CreateEvent(info), 0u);
    m_Manager.QueueEvent(info);
    EXPECT_EQ(m_Manager.GetQueuedCount(), 0u);
    EXPECT_EQ(m_Manager.GetRegistry().GetNumEvents(), 0);
}

TEST_F(AudioEventsManagerTest, ActionsOnPlayingEventsReachTheirVoicesOnTheAudioThread)
{
    LogCapture log;
    EXPECT_FALSE(m_Manager.ExecuteActionOnPlayingEvent(12345, EActionTypeOnPlayingEvent::ReleaseEnvelope));
    EXPECT_NE(log.ConsoleText().find("Audio. Trying to execute action ReleaseEnvelope on playing event that's not in "
                                     "the active events registry."),
              std::string::npos);
    // The value 7 has no name in the table, so the name in the message is empty and two spaces
    // stand next to each other.
    EXPECT_FALSE(m_Manager.ExecuteActionOnPlayingEvent(12345, EActionTypeOnPlayingEvent(7)));
    EXPECT_NE(log.ConsoleText().find("Audio. Trying to execute action  on playing event"), std::string::npos);

    // The list covers only the first play; the second takes NextSource. The event therefore has
    // voices 3 and 4, which the last check expects as "3,4".
    m_Handlers.PlaySources = { 3 };
    m_Handlers.NextSource = 4;
    const EventID id = Post({ { EActionType::Play, m_A }, { EActionType::Play, m_B } });
    m_Manager.Update();
    // Drops the two Play calls, so only the action on the playing event remains to be compared.
    m_Handlers.Calls.clear();
    ASSERT_TRUE(AudioThread::Start());
    EXPECT_TRUE(m_Manager.ExecuteActionOnPlayingEvent(id, EActionTypeOnPlayingEvent::Pause));
    {
        // The fence is posted after the pause job, so once the wait ends that job has run. The
        // thread is then stopped before Calls is read.
        Deadline deadline("fence", std::chrono::seconds(5));
        Audio::AudioThreadFence fence;
        fence.Begin();
        fence.Wait();
    }
    AudioThread::Stop();
    EXPECT_EQ(m_Handlers.Calls, (Calls { "ActOnPlayingEvent 1 3,4" }));
}

} // namespace
