/*
 * Feeds hand-built batches to ParquetWriter and rows to FeatureStats, without a worker thread.
 * Rows makes well-formed batches, which the tests then damage one way at a time. WriteBatch
 * returns the number of rows it took, so 0 stands for a refused or empty batch. The first batch
 * written sets the action and state widths that later batches must match.
 */
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Recording/Writers/ParquetWriter.h"

using namespace Tovin;
using namespace Tovin::Data;
using namespace Tovin::Testing;

namespace {

// Rows of entities firstEntity, firstEntity + 1, ... with the given widths, or with the given offsets.
TimeSliceBuffer Rows(size_t rows, int32_t actionWidth, int32_t stateWidth, int64_t firstEntity = 1)
{
    // Values of all rows lie end to end, and the offsets mark where each row stops. With an action
    // width of 2 the loop pushes 2, 4, 6; with a width of 0 it pushes 0 for each row.
    TimeSliceBuffer batch;
    for (size_t r = 0; r < rows; ++r) {
        batch.EntityIDs.push_back(firstEntity + int64_t(r));
        batch.EpisodeIndices.push_back(0);
        batch.FrameIndices.push_back(int64_t(r));
        batch.Timestamps.push_back(0.02 * double(r));
        batch.TaskIndices.push_back(0);
        for (int32_t k = 0; k < actionWidth; ++k)
            batch.Actions.push_back(double(k));
        batch.ActionOffsets.push_back(int32_t(batch.Actions.size()));
        for (int32_t k = 0; k < stateWidth; ++k)
            batch.Observations.push_back(double(k));
        batch.ObservationOffsets.push_back(int32_t(batch.Observations.size()));
    }
    return batch;
}

class ParquetBatchTest : public testing::Test {
protected:
    // StartSession is not called, so the tests call WriteBatch on their own thread and see its
    // result at once.
    void SetUp() override
    {
        DataState state;
        state.SessionDirectory = m_Dir.Path();
        m_Writer.Initialize(&state, ObserverConfig());
    }
    // Declared before the writer, so the writer is destroyed first, while its directory still
    // exists.
    TempDirectory m_Dir;
    ParquetWriter m_Writer;
};

} // namespace

// A batch that would read past its arrays, or mixes widths, is refused whole before any row is read.
TEST_F(ParquetBatchTest, BatchesThatDoNotHoldTheirRowsAreRefusedWhole)
{
    // Sets the session's widths to 2 and 2, with entity 1 as the row that later messages compare
    // against.
    ASSERT_EQ(m_Writer.WriteBatch(Rows(2, 2, 2)), 2u);

    // The widths are 7, 8 and 6. They add up to 21 = 3 * 7, so a check of the total alone would
    // accept the batch; rows have to be compared one by one.
    TimeSliceBuffer uneven = Rows(3, 7, 1, 10);
    uneven.Actions.resize(21);
    uneven.ActionOffsets = {0, 7, 15, 21};
    TimeSliceBuffer decreasing = Rows(2, 7, 1);
    // The second row would run from 7 back to 5.
    decreasing.ActionOffsets = {0, 7, 5};
    TimeSliceBuffer pastValues = Rows(2, 2, 2);
    // The last offset is 4, but just 3 values are left.
    pastValues.Actions.resize(3);
    TimeSliceBuffer shortRows = Rows(3, 2, 2);
    shortRows.TaskIndices.pop_back();
    TimeSliceBuffer missingOffset = Rows(3, 2, 2);
    // Three rows need four offsets, a start and three ends.
    missingOffset.ObservationOffsets.pop_back();
    struct Case {
        const char* Name;
        TimeSliceBuffer Batch;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {"wider than the session", Rows(2, 3, 2, 20),
         "ParquetWriter: Batch of 2 rows refused: entity 20 has 3 action and 2 state values, entity 1 has 2 and 2"},
        {"uneven offsets", uneven,
         "ParquetWriter: Batch of 3 rows refused: entity 10 has 7 action and 1 state values, entity 11 has 8 and 1"},
        {"decreasing offsets", decreasing, "ParquetWriter: Invalid action/state offsets (rows=2, actionDim=7, obsDim=1)"},
        {"short per-row arrays", shortRows, "ParquetWriter: Invalid action/state offsets (rows=3, actionDim=2, obsDim=2)"},
        {"offsets past the values", pastValues, "ParquetWriter: Invalid action/state offsets (rows=2, actionDim=2, obsDim=2)"},
        {"an offset short", missingOffset, "ParquetWriter: Invalid action/state offsets (rows=3, actionDim=2, obsDim=2)"},
    };
    // The order of the cases matters. The fourth and the sixth expect the same text and both must
    // be logged, with a different refusal between them, whereas a direct repeat is silent, as the
    // block below shows.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        LogCapture log;
        EXPECT_EQ(m_Writer.WriteBatch(test.Batch), 0u);
        EXPECT_TRUE(log.Contains("error: " + test.Expected)) << log.Text();
    }
    // The same refusal again, batch after batch, is counted but not logged again.
    {
        LogCapture log;
        EXPECT_EQ(m_Writer.WriteBatch(missingOffset), 0u);
        EXPECT_FALSE(log.Contains("Invalid action/state offsets")) << log.Text();
    }
    EXPECT_EQ(m_Writer.WriteBatch(Rows(0, 0, 0)), 0u) << "no rows, nothing written";
    // Neither the refusals nor the empty batch changed the session's widths, so a batch of 2 and 2
    // still fits.
    EXPECT_EQ(m_Writer.WriteBatch(Rows(3, 2, 2)), 3u) << "the session goes on";
}

// An empty action list is a width like any other: drone rows are written.
TEST_F(ParquetBatchTest, RowsWithoutActionsAreWritten)
{
    EXPECT_EQ(m_Writer.WriteBatch(Rows(4, 0, 30)), 4u);
    // The second batch shows that a width of 0 is kept as the session's width and matched like
    // another.
    EXPECT_EQ(m_Writer.WriteBatch(Rows(4, 0, 30)), 4u);
    m_Writer.StopSession();
}

// Statistics run per dimension over every row added, offsets need not start at zero, and rows of another
// width leave them as they were.
TEST(FeatureStatsTest, AccumulatesPerDimensionAndIgnoresOtherWidths)
{
    FeatureStats stats;
    const std::vector<double> first = { 99.0, 1.0, -2.0, 3.0, 4.0 };
    // Starts at offset 1, so 99 is skipped and the rows are (1, -2) and (3, 4).
    stats.AddRows(first, std::vector<int32_t> { 1, 3, 5 }, 2);
    const std::vector<double> second = { -5.0, 0.5 };
    stats.AddRows(second, std::vector<int32_t> { 0, 2 }, 2);
    // A row of three values does not match the two dimensions gathered so far.
    stats.AddRows(first, std::vector<int32_t> { 0, 3 }, 3);
    // Four values for two rows would fit a width of 2 in total, but the rows are 3 and 1 wide, so
    // the call adds nothing.
    stats.AddRows(first, std::vector<int32_t> { 0, 3, 4 }, 2);

    // The rows (1, -2), (3, 4) and (-5, 0.5) remain. The first dimension sums to -1 with squares 1
    // + 9 + 25 = 35, the second to 2.5 with 4 + 16 + 0.25 = 20.25.
    EXPECT_EQ(stats.Count, 3);
    EXPECT_EQ(stats.Min, (std::vector<float> { -5.0f, -2.0f }));
    EXPECT_EQ(stats.Max, (std::vector<float> { 3.0f, 4.0f }));
    EXPECT_EQ(stats.Sum, (std::vector<double> { -1.0, 2.5 }));
    EXPECT_EQ(stats.SumSquares, (std::vector<double> { 35.0, 20.25 }));
}
