/*
 * Stores parameter records for a graph and passes whole sets from the writing side to the device
 * thread. A writer locks, edits a copy of the current set and publishes it by swapping one
 * pointer, so a set is never edited while it is being read. Consumed tells whether the changed
 * records at the front of a set have already been taken.
 */
#include "Tovin/Audio/SoundGraphParameters.h"

#include <algorithm>
#include <new>
#include <utility>

namespace Tovin {

using GraphValue::Type;

// Append gets its storage from plain operator new, which guarantees no more than this alignment.
static_assert(alignof(SoundGraphSource::ParameterSet::Record) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

namespace {
// A mixed array, or an array or an object whose first element is int64 (a list of wave handles).
bool IsRefused(const GraphValue::Value& value)
{
    const Type& type = value.GetType();
    if (type.IsComplexArray()) {
        const auto& groups = type.GetElementGroups();
        for (const GraphValue::ElementGroup& group : groups)
            if (!(group.ElementType == groups.front().ElementType))
                return true;
        return !groups.empty() && groups.front().ElementType.IsInt64();
    }
    // Empty arrays and objects pass, as there is no first element to judge by.
    if (type.IsVector() || type.IsPrimitiveArray())
        return type.GetNumElements() > 0 && type.GetElementType().IsInt64();
    if (type.IsObject())
        return type.GetNumMembers() > 0 && type.GetMember(0).MemberType.IsInt64();
    return false;
}
} // namespace

SoundGraphSource::ParameterSet::ParameterSet(const ParameterSet& other)
{
    for (const Record& record : other)
        Append(record);
    // The pointer refers to the other set's storage, so it is carried over as a distance from the
    // start.
    if (other.m_ChangedEnd)
        m_ChangedEnd = Data() + (other.m_ChangedEnd - other.Data());
    Consumed.store(other.Consumed.load());
}

void SoundGraphSource::ParameterSet::Clear()
{
    // Runs before the size and heap pointer are reset, because both decide which records are
    // visited.
    for (Record& record : *this)
        record.~Record();
    m_Size = 0;
    ::operator delete(m_Heap);
    m_Heap = nullptr;
    m_Capacity = InlineRecords;
    m_ChangedEnd = nullptr;
}

void SoundGraphSource::ParameterSet::Append(Record record)
{
    if (m_Size == m_Capacity) {
        // The multiple of 16 the size needed rounds up to (33 -> 48).
        const size_t capacity = (m_Size + 1 + 15) / 16 * 16;
        auto* heap = static_cast<Record*>(::operator new(capacity * sizeof(Record)));
        for (size_t i = 0; i < m_Size; ++i) {
            new (heap + i) Record(std::move(Data()[i]));
            Data()[i].~Record();
        }
        ::operator delete(m_Heap);
        // Data() follows m_Heap, so the pointer may change only after the old records have been
        // moved out.
        m_Heap = heap;
        m_Capacity = capacity;
    }
    new (Data() + m_Size) Record(std::move(record));
    ++m_Size;
}

void SoundGraphSource::ParameterSet::FillFromPreset(const PropertySet& preset, const std::vector<uint32_t>& ids)
{
    Clear();
    const std::vector<std::string> names = preset.GetNames();
    if (ids.size() != names.size())
        return;
    for (size_t i = 0; i < names.size(); ++i)
        Append(Record{ids[i], names[i], preset.GetValue(names[i]), false});
}

bool SoundGraphSource::ParameterSet::SetValue(uint32_t id, const GraphValue::Value& value)
{
    if (IsRefused(value))
        return false;
    Record* record = std::find_if(begin(), end(), [id](const Record& r) { return r.ID == id; });
    if (record == end())
        return false;
    // Changes the device thread has taken are done with; the others are sent with this one.
    if (Consumed.load() != 0)
        for (Record& each : *this)
            each.Changed = false;
    record->Value = value;
    record->Changed = true;
    Record* front = begin();
    Record* back = end();
    while (true) {
        // Gathers the changed records at the front by swapping. With A, B, C and only C changed, A
        // and C trade places and the range ends after C. Record order therefore changes, and
        // lookups must go by ID.
        while (front < back && front->Changed)
            ++front;
        while (front < back && !(back - 1)->Changed)
            --back;
        if (front >= back)
            break;
        std::swap(*front, *(back - 1));
    }
    m_ChangedEnd = front;
    Consumed.exchange(0);
    return true;
}

SoundGraphSource::ParameterSetHolder::ParameterSetHolder() : Current(std::make_unique<ParameterSet>())
{
    // Marked as taken, since the initial empty set holds nothing to send.
    Current->Consumed.store(1);
    Published.store(Current.get());
}

SoundGraphSource::ParameterSetHolder::~ParameterSetHolder()
{
    while (!Published.load(std::memory_order_acquire)) {
    }
}

SoundGraphSource::ParameterSet& SoundGraphSource::ParameterSetHolder::AcquireForWriting()
{
    // Stays locked until ReleaseWriting, so the two calls must be paired on every path.
    WriterLock.lock();
    EditCopy = std::make_unique<ParameterSet>(*Current);
    return *EditCopy;
}

void SoundGraphSource::ParameterSetHolder::ReleaseWriting()
{
    ParameterSet* expected = Current.get();
    // Succeeds only while Published still points to the current set. A failed exchange overwrites
    // expected, so it is set again before each retry. The old set is freed after the swap, never
    // before.
    while (!Published.compare_exchange_weak(expected, EditCopy.get(), std::memory_order_acq_rel)) {
        expected = Current.get();
    }
    Current = std::move(EditCopy);
    WriterLock.unlock();
}

} // namespace Tovin
