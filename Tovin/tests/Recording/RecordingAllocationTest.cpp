#include <gtest/gtest.h>

#include "Recording/RecordingTestSupport.h"
#include "Support/CountingAllocator.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
class RecordingAllocationTest : public RecordingTest {};
} // namespace

// The rows of a batch go into the pooled batch's reserved arrays: the steps before a batch is handed over
// allocate nothing.
TEST_F(RecordingAllocationTest, RecordingStepsAllocateNothing)
{
    RecordingScene rec;
    rec.AddRoot(RecordingData("FloatingArm.xml"));
    rec.AddRoot(RecordingData("Elbow.xml"));
    rec.Observer().StartRecording();
    AllocationCount allocations;
    rec.Tick(49);
    const size_t allocated = allocations.Stop();
    EXPECT_EQ(allocated, 0u);
    EXPECT_EQ(rec.Observer().GetState().FrameIndex, 49u);
    rec.Observer().StopRecording();
}
