/*
 * Checks that StableVector keeps element addresses fixed while it grows, also with readers
 * running. AppendWhileReading has one writer and four readers for either way of appending, and a
 * last test grows the page table on one thread. Readers count faults in an atomic, which the
 * writer's thread checks after the join.
 */
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Brenn/StableVector.h"

using Brenn::StableVector;

namespace {

struct Record
{
    // The default of -1 tells a constructed record from zeroed memory.
    int64_t Id = -1;
    uint64_t Payload = 0;
};

enum class AppendKind { Locked, LockFree };

// Appends `count` records on this thread while four readers walk every published element and
// check that its value is complete and that its address never changes.
void AppendWhileReading(AppendKind kind, uint32_t count)
{
    StableVector<Record> records;
    std::atomic<bool> done = false;
    std::atomic<int> faults = 0;
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            std::vector<const Record*> seen(count, nullptr);
            bool last = false;
            while (!last) {
                // The flag is read before the count, so a reader that sees it set makes one more
                // full pass over all the elements.
                last = done.load(std::memory_order_acquire);
                const uint32_t published = records.GetElementCount();
                for (uint32_t i = 0; i < published; ++i) {
                    const Record* element = &records[i];
                    // Locked inserts carry values made from the index, so element 5 must read {5,
                    // 15}; lock-free ones must show the defaults {-1, 0}.
                    const Record expected = kind == AppendKind::Locked ? Record{int64_t(i), uint64_t(i) * 3} : Record{};
                    if (element->Id != expected.Id || element->Payload != expected.Payload)
                        faults.fetch_add(1);
                    // Null means that this reader has not met the element yet.
                    if (seen[i] && seen[i] != element)
                        faults.fetch_add(1);
                    seen[i] = element;
                }
            }
        });
    }

    std::vector<Record*> returned;
    for (uint32_t i = 0; i < count; ++i) {
        if (kind == AppendKind::Locked) {
            auto [index, element] = records.Insert(Record{int64_t(i), uint64_t(i) * 3});
            EXPECT_EQ(index, i);
            returned.push_back(element);
        } else {
            // Left default-constructed: a published element must already be complete.
            auto [index, element] = records.EmplaceBack();
            EXPECT_EQ(index, i);
            returned.push_back(element);
        }
        // Gives the readers a chance to run between appends.
        std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(records.GetElementCount(), count);
    EXPECT_EQ(records.GetCapacity(), 512u) << "element 256 opens the second page";
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(&records[i], returned[i]) << i;
}

} // namespace

TEST(StableVectorTest, LockedInsertKeepsReadersSafeAcrossThePageBoundary)
{
    // Indexes 0 to 255 fill the first page and 256 opens the second.
    AppendWhileReading(AppendKind::Locked, 257);
}

TEST(StableVectorTest, LockFreeEmplaceBackKeepsReadersSafeAcrossThePageBoundary)
{
    AppendWhileReading(AppendKind::LockFree, 257);
}

TEST(StableVectorTest, PageTableGrowsFrom16To32AndClearStartsAgain)
{
    StableVector<Record> records;
    // Fills 16 pages of 256, or 4096 elements, so the next insert needs page 17 and the table
    // doubles.
    for (uint32_t i = 0; i < 16 * 256; ++i)
        records.EmplaceBack();
    Record* first = &records[0];
    EXPECT_EQ(records.GetPageTableCapacity(), 16u);

    auto [index, element] = records.Insert(Record{7, 7});
    EXPECT_EQ(index, 16u * 256);
    EXPECT_EQ(records.GetPageTableCapacity(), 32u);
    // Only the table is replaced; the pages stay where they are.
    EXPECT_EQ(&records[0], first);
    EXPECT_EQ(records[index].Id, 7);
    EXPECT_EQ(records[index - 1].Id, -1) << "pages are default-constructed";

    records.Clear();
    EXPECT_EQ(records.GetElementCount(), 0u);
    EXPECT_EQ(records.Insert(Record{1, 1}).first, 0u);
}
