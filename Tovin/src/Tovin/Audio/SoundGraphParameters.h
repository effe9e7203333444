#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Tovin/Audio/SoundGraphSource.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/PropertySet.h"

namespace Tovin {

// The parameter values the control thread prepares for a playing graph: a whole preset, or changed inputs
// at the front of the records ([first record, ChangedEnd)). Up to 32 records live inside the set itself.
class SoundGraphSource::ParameterSet {
public:
    struct Record {
        uint32_t ID = 0;
        std::string Name;
        GraphValue::Value Value;
        bool Changed = false;
    };

    static constexpr size_t InlineRecords = 32;

    ParameterSet() = default;
    ParameterSet(const ParameterSet& other);
    ParameterSet& operator=(const ParameterSet&) = delete;
    ~ParameterSet() { Clear(); }

    // The preset's values under the given IDs, one per name in its order; empty when the counts differ.
    void FillFromPreset(const PropertySet& preset, const std::vector<uint32_t>& ids);
    // Stores the value of the record with that ID and marks it changed; false, the set unchanged, for an
    // unknown ID or a value it does not take (a mixed array, an array of int64 or an object whose first
    // member is int64). Changes not yet consumed stay in the changed range beside the new one.
    bool SetValue(uint32_t id, const GraphValue::Value& value);
    const Record* ChangedEnd() const { return m_ChangedEnd; }

    // Records in order.
    Record* begin() { return Data(); }
    Record* end() { return Data() + m_Size; }
    const Record* begin() const { return Data(); }
    const Record* end() const { return Data() + m_Size; }
    size_t Size() const { return m_Size; }
    size_t Capacity() const { return m_Capacity; }
    bool IsInline() const { return !m_Heap; }
    void Clear();

    // 0: holds changes the device thread has not taken; 1: taken.
    std::atomic<int32_t> Consumed{0};

private:
    Record* Data() { return m_Heap ? m_Heap : reinterpret_cast<Record*>(m_Inline); }
    const Record* Data() const { return m_Heap ? m_Heap : reinterpret_cast<const Record*>(m_Inline); }
    void Append(Record record);

    alignas(Record) unsigned char m_Inline[InlineRecords * sizeof(Record)];
    Record* m_Heap = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = InlineRecords;
    Record* m_ChangedEnd = nullptr;
};

} // namespace Tovin
