/*
 * Tests the buffer pool of ParquetWriter and its shutdown. The first test checks how the
 * configuration sets the pool size and what AcquireBuffer does when the pool is empty. The second
 * runs a full session: a buffer is acquired, filled and submitted between BeginEpisode and
 * EndEpisode, and StopSession lets the worker finish before records and files are examined.
 */
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Recording/Writers/ParquetWriter.h"

using namespace Tovin;
using namespace Tovin::Data;
using namespace Tovin::Testing;

namespace {

// Appends rows to the batch and hands the same pointer back, so that acquiring, filling and
// submitting fit in one expression. The batch must not be null, which AcquireBuffer returns when
// the pool is empty. Row r has the actions 1 and r and the observation -r.
std::shared_ptr<TimeSliceBuffer> Fill(std::shared_ptr<TimeSliceBuffer> batch, size_t rows, int64_t entity = 7)
{
    for (size_t r = 0; r < rows; ++r) {
        batch->EntityIDs.push_back(entity);
        batch->EpisodeIndices.push_back(0);
        batch->FrameIndices.push_back(int64_t(r));
        batch->Timestamps.push_back(0.0);
        batch->TaskIndices.push_back(0);
        batch->Actions.insert(batch->Actions.end(), {1.0, double(r)});
        batch->ActionOffsets.push_back(int32_t(batch->Actions.size()));
        batch->Observations.push_back(-double(r));
        batch->ObservationOffsets.push_back(int32_t(batch->Observations.size()));
    }
    return batch;
}

} // namespace

TEST(ParquetWriterTest, ThePoolHoldsALongestEpisodeOnlyWhenEpisodesMayBeDiscarded)
{
    struct Case {
        const char* Name;
        bool Discard;
        uint32_t Seconds;
        uint64_t Buffers;
    };
    // Without discarding, the pool stays at 3 buffers however long an episode may last. With
    // discarding, a 90 s episode gets 60 buffers of 50 rows, room for 3000 rows, and a duration of
    // 0 gives an empty pool.
    for (const Case& test : {Case{"defaults, discarding", true, 90, 60}, Case{"keeping", false, 90, 3},
                             Case{"keeping long episodes", false, 100000, 3}, Case{"discarding, no duration", true, 0, 0}}) {
        SCOPED_TRACE(test.Name);
        ObserverConfig config;
        config.EnableDiscardFailedEpisodes = test.Discard;
        config.MaxEpisodeDurationSeconds = test.Seconds;
        DataState state;
        ParquetWriter writer;
        LogCapture log;
        writer.Initialize(&state, config);
        EXPECT_EQ(writer.GetPoolSize(), test.Buffers);
        // Declared after the writer, so the buffer is released before the writer is destroyed.
        std::shared_ptr<TimeSliceBuffer> buffer = writer.AcquireBuffer();
        EXPECT_EQ(buffer != nullptr, test.Buffers > 0);
        if (buffer)
            EXPECT_EQ(buffer->EntityIDs.capacity(), 50u);
        else
            EXPECT_NE(log.ConsoleText().find("Failed to get free TimeSliceBuffer from pool! Check Disk Write Speed!"),
                      std::string::npos);
    }
}

// The worker writes every batch and records every episode queued before the stop, then the meta files
// (the three episodes share one file, whether the worker takes them before the stop or in its drain).
TEST(ParquetWriterTest, StoppingDrainsTheQueueBeforeTheMetaFiles)
{
    TempDirectory dir;
    DataState state;
    state.SessionDirectory = dir.Path() / "session";
    ObserverConfig config;
    config.EpisodesPerFile = 3;
    ParquetWriter writer;
    writer.Initialize(&state, config);
    writer.StartSession();
    // The row counts 5, 6 and 7 differ so that the recorded lengths also prove the order of the
    // episodes.
    for (int episode = 0; episode < 3; ++episode) {
        writer.BeginEpisode(episode);
        writer.SubmitBuffer(Fill(writer.AcquireBuffer(), 5 + size_t(episode)));
        // Episode 1 ends as failed, and its record is still expected below with Success false.
        writer.EndEpisode(episode != 1, {});
    }
    // Has to return before the records are read, because until then the worker may still be adding
    // to them.
    writer.StopSession();
    const std::vector<EpisodeRecord>& records = writer.GetEpisodeRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ((std::vector{records[0].Length, records[1].Length, records[2].Length}), (std::vector{5, 6, 7}));
    EXPECT_EQ((std::vector{records[0].FileIndex, records[1].FileIndex, records[2].FileIndex}), (std::vector{0, 0, 0}));
    EXPECT_EQ((std::vector{records[0].ChunkIndex, records[1].ChunkIndex, records[2].ChunkIndex}), (std::vector{0, 0, 0}));
    EXPECT_FALSE(records[1].Success);
    for (const char* file : {"data/chunk-000/file-000.parquet", "meta/info.json",
                             "meta/stats.json", "meta/tasks.parquet", "meta/episodes/chunk-000/file-000.parquet"})
        EXPECT_TRUE(std::filesystem::exists(state.SessionDirectory / file)) << file;
    // No temporary copy of info.json may remain next to the finished file.
    EXPECT_FALSE(std::filesystem::exists(state.SessionDirectory / "meta/info.json.tmp"));
}
