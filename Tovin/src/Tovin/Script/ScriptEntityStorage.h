#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/LineAlignedAllocator.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Script/FieldValueBuffer.h"

namespace Tovin {

// Script field type, assigned when a script class is reflected; the values are stored in scene files.
enum class DataType : int32_t {
    SByte, Byte, Short, UShort, Int, UInt, Long, ULong, Float, Double, Vector2, Vector3, Vector4, Bool, String,
    Entity, Prefab, Mesh, StaticMesh, Material, Texture2D, Scene,
};

// The name scripts know the field types by.
using ScriptFieldType = DataType;

// "" for a value outside the enumeration.
const char* DataTypeToString(DataType type);
// The managed type a field of this kind has: "System.Int32", "Tovin.Vector3", "Tovin.Entity", ...; ""
// outside the enumeration.
const char* GetManagedTypeName(DataType type);
// Bytes of one element in a field's buffer: Bool counts 4 (array elements are 4 bytes each, a scalar bool
// uses the first), String 16 (its buffer holds the UTF-8 text and a NUL instead).
uint32_t GetDataTypeSize(DataType type);
inline uint32_t GetScriptFieldTypeSize(ScriptFieldType type) { return GetDataTypeSize(type); }

// One script field of an entity, unbound: the value lives in the buffer, which the field owns (a value of
// up to FieldValueBuffer::kHeld bytes inside the field itself). Moved, never copied.
struct FieldStorage {
    // What every read looks at comes first, next to the key of the map holding the field, in as few bytes
    // as may be: a read of a held value touches the first 56 bytes of the node and nothing else.
    void* Instance = nullptr; // the live managed object while the script runs; not owned
    FieldValueBuffer Value;
    std::string Name;
    DataType Type = DataType::Int;
    bool Array = false; // the managed type is a one-dimensional, zero-based array
    // The value was given (read from a scene, copied, written) rather than taken from the class's default:
    // only such values are pushed into a new script object and written to scene files, so a field left
    // alone keeps what the class gives it (null included).
    bool Stored = false;

    FieldStorage() = default;
    FieldStorage(const FieldStorage&) = delete;
    FieldStorage& operator=(const FieldStorage&) = delete;
    FieldStorage(FieldStorage&& other) noexcept
        : Value(std::move(other.Value)), Name(std::move(other.Name)), Type(other.Type), Array(other.Array),
          Stored(other.Stored)
    {
    }
    FieldStorage& operator=(FieldStorage&& other) noexcept
    {
        if (this != &other) {
            Value = std::move(other.Value);
            Name = std::move(other.Name);
            Type = other.Type;
            Array = other.Array;
            Stored = other.Stored;
        }
        return *this;
    }

    bool IsArray() const { return Array; }
    // Elements of an array, bytes of a String; fatal for any other field.
    uint64_t GetLength() const;
    // Keeps the leading elements that fit; new elements are zero. The length counts as stored.
    void Resize(uint32_t length);

    // Reads go to the live object while the field is bound to one (Instance), else to the stored bytes.
    template <typename T>
    T GetValue() const
    {
        if constexpr (std::is_trivially_copyable_v<T>) {
            // The stored bytes, or a bound scalar straight from its object, without a buffer in between.
            T value;
            if (!Instance && sizeof(T) <= Value.Size) [[likely]] {
                std::memcpy(&value, Value.Data, sizeof(T));
                return value;
            }
            if (Instance && ReadLive(&value, sizeof(T)))
                return value;
        }
        ScopedBuffer live;
        return T(Current(live).Read<T>(0));
    }
    template <typename T>
    T GetValue(uint32_t index) const
    {
        ScopedBuffer live;
        return T(Current(live).Read<T>(ElementOffset(index)));
    }

    // The bytes reads see: the live object's value in the stored layout (copied into live) while bound
    // and the object holds the field, else the stored value.
    const Buffer& Current(ScopedBuffer& live) const;

private:
    // The first size bytes of a bound scalar's live value; false when the field is no scalar of at least
    // that size or no live object holds it (reads then go the buffered way).
    bool ReadLive(void* data, uint64_t size) const;
    void WriteLive(const void* data, uint64_t size) const;
    // Bound: the live array read, the element replaced, the array written back.
    void WriteElement(const void* data, uint64_t size, uint64_t offset);

public:

    // Writes go to the live object while bound, else into the stored bytes.
    template <typename T>
    void SetValue(const T& value)
    {
        if (Instance) {
            WriteLive(&value, sizeof(T));
            return;
        }
        Value.Write(&value, sizeof(T), 0);
        Stored = true;
    }
    template <typename T>
    void SetValue(uint32_t index, const T& value)
    {
        TV_CORE_VERIFY(Array);
        TV_CORE_VERIFY(Type != DataType::String, "String array fields not currently supported");
        WriteElement(&value, sizeof(T), uint64_t(index) * GetDataTypeSize(Type));
    }

    // The byte offset of an element that reads may touch: fatal for a String array, and for an index at
    // or past the end.
    uint64_t ElementOffset(uint32_t index) const
    {
        TV_CORE_VERIFY(Type != DataType::String, "String array fields not currently supported");
        TV_CORE_VERIFY(index < GetLength(), "Buffer overflow!");
        return uint64_t(index) * GetDataTypeSize(Type);
    }
};

template <>
inline bool FieldStorage::GetValue<bool>() const
{
    ScopedBuffer live;
    return Current(live).Read<uint8_t>(0) != 0;
}
template <>
inline bool FieldStorage::GetValue<bool>(uint32_t index) const
{
    ScopedBuffer live;
    return Current(live).Read<uint32_t>(ElementOffset(index)) != 0;
}
template <>
inline void FieldStorage::SetValue<bool>(const bool& value)
{
    uint8_t byte = value ? 1 : 0;
    if (Instance) {
        WriteLive(&byte, 1);
        return;
    }
    Value.Write(&byte, 1, 0);
    Stored = true;
}
template <>
inline void FieldStorage::SetValue<bool>(uint32_t index, const bool& value)
{
    TV_CORE_VERIFY(Array);
    TV_CORE_VERIFY(Type != DataType::String, "String array fields not currently supported");
    uint32_t word = value ? 1 : 0;
    WriteElement(&word, sizeof(word), uint64_t(index) * GetDataTypeSize(Type));
}

// The text up to its first NUL (or the buffer's end).
template <>
std::string FieldStorage::GetValue<std::string>() const;
// Replaces the buffer by the text and a NUL.
template <>
void FieldStorage::SetValue<std::string>(const std::string& value);

// Every entry of the field and entity maps starts a cache line: a field read finds the entity's key and
// field map in one line, and the field's key and value in one more.
using ScriptFieldMap = std::unordered_map<uint32_t, FieldStorage, std::hash<uint32_t>, std::equal_to<uint32_t>,
                                          LineAlignedAllocator<std::pair<const uint32_t, FieldStorage>>>;

struct EntityScriptStorage {
    // First, next to the entity's key: a field read looks at nothing else of the entry.
    ScriptFieldMap Fields; // by field ID
    uint64_t ScriptID = 0;
    void* Instance = nullptr;                          // live managed object, not owned
};

// Script field values of a scene's entities, by entity UUID. Main thread only.
class ScriptStorage {
public:
    ~ScriptStorage();

    bool Contains(UUID entityID) const { return EntityStorage.contains(entityID); }

    // Creates or resets the entity's entry: old buffers freed, one field per metadata field of the
    // script holding its default value. The script must be known to the script engine.
    void InitializeEntityStorage(uint64_t scriptID, UUID entityID);
    // The field's storage made from the script's metadata when missing; the field must be in it.
    FieldStorage& GetOrCreateFieldStorage(UUID entityID, uint32_t fieldID);

    // Copies the stored field values of source into target's entry of targetStorage (possibly another
    // scene's), which InitializeEntityStorage must have made for the same script. Fields the script no longer
    // has are skipped with an error; target fields the source lacks stay.
    void CopyEntityStorage(UUID source, UUID target, ScriptStorage& targetStorage) const;

    // Frees the entity's field buffers and erases its entry when the script ID is known to the
    // script engine (the entry must then exist); for an unknown ID it only warns.
    void ShutdownEntityStorage(uint64_t scriptID, UUID entityID);

    std::unordered_map<UUID, EntityScriptStorage, std::hash<UUID>, std::equal_to<UUID>,
                       LineAlignedAllocator<std::pair<const UUID, EntityScriptStorage>>>
        EntityStorage;

    // The script blocks of entities whose script the engine does not know (a class missing from the loaded
    // assembly, or no assembly loaded), as the scene file held them: writing the scene gives them back
    // instead of losing the script's name and field values.
    struct KeptBlock {
        uint64_t ScriptID = 0;
        std::string Text; // the block as YAML
    };
    std::unordered_map<UUID, KeptBlock> KeptBlocks;
};

} // namespace Tovin
