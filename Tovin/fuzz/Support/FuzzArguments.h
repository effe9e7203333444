#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "Brenn/InteropArray.h"
#include "Brenn/Memory.h"
#include "Brenn/String.h"
#include "Tovin/Script/InternalCallTypes.h"

namespace Tovin::Fuzzing {

// The arguments of internal calls, decoded from a fuzzer's input in the order a call takes them; past the
// input's end every read is 0. Entity IDs are the fixture's live ones, a destroyed one or any number;
// asset handles the fixture's, 0 or any number;
// floats may be NaN or infinite; pointers are null or point at a block of exactly their type's size;
// strings are null, empty or any UTF-16; arrays have honest, zero or negative counts, or a count without
// data. What the arguments allocated is released when they go, except strings a call frees itself.
class FuzzArguments {
public:
    FuzzArguments(std::span<const uint8_t> input, std::vector<uint64_t> liveIDs, uint64_t destroyedID,
                  std::vector<uint64_t> assetHandles = {})
        : m_Input(input), m_LiveIDs(std::move(liveIDs)), m_DestroyedID(destroyedID),
          m_AssetHandles(std::move(assetHandles))
    {
    }
    FuzzArguments(const FuzzArguments&) = delete;
    FuzzArguments& operator=(const FuzzArguments&) = delete;
    ~FuzzArguments()
    {
        for (Brenn::String& text : m_Texts)
            text.Free();
        for (const auto& [handle, destroy] : m_Made)
            destroy(handle);
        for (RecordArrayRecord& owned : m_RecordArrays) {
            auto* array = reinterpret_cast<Brenn::InteropArray<uint8_t>*>(owned.Record);
            if (array->m_Elements && array->m_Elements != owned.OwnBlock)
                Brenn::Memory::FreeHGlobal(array->m_Elements);
        }
    }

    // A native object a call made for the script, and the call that destroys it. Destroying one twice or
    // a handle that is gone is the destroy call's to refuse.
    void Made(uint64_t handle, void (*destroy)(uint64_t))
    {
        m_Made.emplace_back(handle, destroy);
    }
    uint64_t ObjectHandle()
    {
        const uint8_t pick = Byte();
        if (pick % 4 == 0 || m_Made.empty())
            return pick % 2 ? 0 : Raw<uint64_t>();
        return m_Made[(pick / 4) % m_Made.size()].first;
    }

    bool Empty() const { return m_At >= m_Input.size(); }
    uint8_t Byte() { return m_At < m_Input.size() ? m_Input[m_At++] : 0; }

    template <typename T>
    T Raw()
    {
        T value{};
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& byte : bytes)
            byte = Byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    template <typename T>
    T Value()
    {
        if constexpr (std::is_floating_point_v<T>) {
            switch (Byte() % 4) {
            case 0: return std::numeric_limits<T>::quiet_NaN();
            case 1: return Byte() % 2 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
            case 2: return T(int8_t(Byte()));
            default: return Raw<T>();
            }
        } else {
            return Raw<T>();
        }
    }

    uint64_t UInt64() { return Raw<uint64_t>(); }
    // An asset handle: one of the fixture's assets, 0 or any number.
    uint64_t Handle()
    {
        const uint8_t pick = Byte();
        if (pick % 3 == 2 && !m_AssetHandles.empty())
            return m_AssetHandles[(pick / 3) % m_AssetHandles.size()];
        return pick % 2 ? 0 : Raw<uint64_t>();
    }

    uint64_t EntityID()
    {
        const uint8_t pick = Byte();
        if (pick % 4 == 0)
            return m_DestroyedID;
        if (pick % 4 == 1)
            return Raw<uint64_t>();
        return m_LiveIDs.empty() ? 0 : m_LiveIDs[(pick / 4) % m_LiveIDs.size()];
    }

    // Null, or a block of exactly sizeof(T) filled from the input (floats through Value).
    template <typename T>
    T* Pointer()
    {
        if (Byte() % 4 == 0)
            return nullptr;
        auto& block = m_Blocks.emplace_back(std::make_unique<uint8_t[]>(sizeof(T)));
        T* value = reinterpret_cast<T*>(block.get());
        Fill(value, 1);
        return value;
    }

    // Null, or a record of T: plain fields from the input (floats through Value), the arrays inside it
    // with honest, zero or negative counts or a count without data, managed objects null (no managed side
    // runs here), out records zero.
    template <typename T>
    T* Record()
    {
        if (Byte() % 4 == 0)
            return nullptr;
        auto& block = m_Blocks.emplace_back(std::make_unique<uint8_t[]>(sizeof(T)));
        T* record = new (block.get()) T{};
        FillRecord(*record);
        return record;
    }

    // An array of records a call writes into: as Array, its elements zero. A call may replace the caller's
    // block by one of its own, which is freed here.
    template <typename T>
    Brenn::InteropArray<T>* RecordArray()
    {
        auto& owned = m_RecordArrays.emplace_back();
        Brenn::InteropArray<T> array = ArrayValue<T>();
        std::memcpy(owned.Record, &array, sizeof(array));
        owned.OwnBlock = array.m_Elements;
        return reinterpret_cast<Brenn::InteropArray<T>*>(owned.Record);
    }

    // The count of a pointer-and-count call: small, 0 or negative.
    int32_t Count()
    {
        const uint8_t pick = Byte();
        return pick % 5 == 0 ? -int32_t(Byte()) - 1 : int32_t(pick % 13);
    }

    // Caller memory of count elements, filled from the input; now and then null (a count without data).
    template <typename T>
    T* Block(int32_t count)
    {
        if (Byte() % 6 == 0)
            return nullptr;
        const size_t size = size_t(count > 0 ? count : 1);
        auto& block = m_Blocks.emplace_back(std::make_unique<uint8_t[]>(sizeof(T) * size));
        T* values = reinterpret_cast<T*>(block.get());
        Fill(values, int32_t(size));
        return values;
    }

    // released: the call frees the text itself.
    Brenn::String Text(bool released)
    {
        const uint8_t pick = Byte();
        if (pick % 4 == 0)
            return {};
        const size_t length = pick % 4 == 1 ? 0 : Byte() % 24;
        auto* units = static_cast<char16_t*>(Brenn::Memory::AllocCoTaskMem((length + 1) * sizeof(char16_t)));
        for (size_t i = 0; i < length; i++)
            units[i] = char16_t(Raw<uint16_t>() | 1); // no NUL inside
        units[length] = u'\0';
        Brenn::String text;
        text.m_String = units;
        if (!released)
            m_Texts.push_back(text);
        return text;
    }

    template <typename T>
    Brenn::InteropArray<T>* Array()
    {
        const uint8_t pick = Byte();
        if (pick % 5 == 0)
            return nullptr;
        auto& record = m_Arrays.emplace_back(std::make_unique<uint8_t[]>(sizeof(Brenn::InteropArray<T>)));
        auto* array = new (record.get()) Brenn::InteropArray<T>();
        switch (pick % 5) {
        case 1: array->m_Length = -int32_t(Byte()) - 1; break;
        case 2: array->m_Length = int32_t(Byte() % 8) + 1; break; // a count without data
        case 3: break;                                             // empty
        default: {
            const int32_t count = Byte() % 8 + 1;
            auto& block = m_Blocks.emplace_back(std::make_unique<uint8_t[]>(sizeof(T) * size_t(count)));
            array->m_Elements = reinterpret_cast<T*>(block.get());
            array->m_Length = count;
            Fill(array->m_Elements, count);
        }
        }
        return array;
    }

private:
    struct RecordArrayRecord {
        alignas(8) uint8_t Record[32] = {};
        void* OwnBlock = nullptr;
    };

    // As Array, by value: the empty array for null; elements zero for records.
    template <typename T>
    Brenn::InteropArray<T> ArrayValue()
    {
        const uint8_t pick = Byte();
        Brenn::InteropArray<T> array;
        switch (pick % 4) {
        case 0: array.m_Length = -int32_t(Byte()) - 1; break;
        case 1: array.m_Length = int32_t(Byte() % 8) + 1; break; // a count without data
        case 2: break;                                           // empty
        default: {
            const int32_t count = Byte() % 12 + 1;
            auto& block = m_Blocks.emplace_back(std::make_unique<uint8_t[]>(sizeof(T) * size_t(count)));
            array.m_Elements = reinterpret_cast<T*>(block.get());
            array.m_Length = count;
            if constexpr (std::is_arithmetic_v<T>)
                Fill(array.m_Elements, count);
        }
        }
        return array;
    }

    void FillRecord(InternalCalls::ColliderMaterial& material)
    {
        material.Friction = Value<float>();
        material.Restitution = Value<float>();
    }
    // A ray or shape query; a shape query's managed shape stays the null object.
    template <typename Query>
        requires std::is_same_v<Query, InternalCalls::ScriptRayQuery> || std::is_same_v<Query, InternalCalls::ScriptShapeQuery>
    void FillRecord(Query& query)
    {
        Fill(&query.Origin, 1);
        Fill(&query.Direction, 1);
        query.MaxDistance = Value<float>();
        query.RequiredComponents = ArrayValue<int32_t>();
        query.ExcludedEntities = ArrayValue<uint64_t>();
    }
    void FillRecord(InternalCalls::ScriptRaycast2DQuery& query)
    {
        Fill(&query.Origin, 1);
        Fill(&query.Direction, 1);
        query.MaxDistance = Value<float>();
    }
    void FillRecord(InternalCalls::ScriptQueryHit&) {}

    template <typename T>
    void Fill(T* values, int32_t count)
    {
        if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4> ||
                      std::is_same_v<T, glm::quat> || std::is_same_v<T, glm::mat4> ||
                      std::is_same_v<T, InternalCalls::TransformRecord>) {
            float* floats = reinterpret_cast<float*>(values);
            for (size_t i = 0; i < sizeof(T) / sizeof(float) * size_t(count); i++)
                floats[i] = Value<float>();
        } else {
            for (int32_t i = 0; i < count; i++)
                values[i] = Value<T>();
        }
    }

    std::span<const uint8_t> m_Input;
    size_t m_At = 0;
    std::vector<uint64_t> m_LiveIDs;
    uint64_t m_DestroyedID;
    std::vector<uint64_t> m_AssetHandles;
    std::vector<std::unique_ptr<uint8_t[]>> m_Blocks;
    std::vector<std::unique_ptr<uint8_t[]>> m_Arrays;
    std::deque<RecordArrayRecord> m_RecordArrays; // stable addresses
    std::vector<Brenn::String> m_Texts;
    std::vector<std::pair<uint64_t, void (*)(uint64_t)>> m_Made;
};

struct FuzzCall {
    const char* Name;
    void (*Call)(FuzzArguments& arguments);
};

// Every row with a body, in list order (InternalCallFuzz.g.cpp, generated from the call list).
std::span<const FuzzCall> GetFuzzCalls();

} // namespace Tovin::Fuzzing
