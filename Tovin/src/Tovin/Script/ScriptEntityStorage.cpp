#include "Tovin/Script/ScriptEntityStorage.h"

#include <algorithm>
#include <iterator>

#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

namespace {
struct DataTypeInfo {
    const char* Name;
    uint32_t Size;
};

constexpr DataTypeInfo s_DataTypes[] = {
    {"SByte", 1},   {"Byte", 1},    {"Short", 2},   {"UShort", 2},     {"Int", 4},      {"UInt", 4},
    {"Long", 8},    {"ULong", 8},   {"Float", 4},   {"Double", 8},     {"Vector2", 8},  {"Vector3", 12},
    {"Vector4", 16}, {"Bool", 4},   {"String", 16}, {"Entity", 8},     {"Prefab", 8},   {"Mesh", 8},
    {"StaticMesh", 8}, {"Material", 8}, {"Texture2D", 8}, {"Scene", 8},
};

const DataTypeInfo* FindInfo(DataType type)
{
    auto index = size_t(int32_t(type));
    return index < std::size(s_DataTypes) ? &s_DataTypes[index] : nullptr;
}
} // namespace

const char* DataTypeToString(DataType type)
{
    const DataTypeInfo* info = FindInfo(type);
    return info ? info->Name : "";
}

uint32_t GetDataTypeSize(DataType type)
{
    const DataTypeInfo* info = FindInfo(type);
    return info ? info->Size : 0;
}

uint64_t FieldStorage::GetLength() const
{
    if (Array)
        return Value.Size / GetDataTypeSize(Type);
    TV_CORE_VERIFY(Type == DataType::String, "Invalid field type for `GetLength()`");
    return Value.Size;
}

void FieldStorage::Resize(uint32_t length)
{
    uint64_t size = uint64_t(length) * GetDataTypeSize(Type);
    Buffer resized;
    resized.Allocate(size);
    resized.ZeroInitialize();
    if (Value.Data)
        std::memcpy(resized.Data, Value.Data, std::min(size, Value.Size));
    Value.Release();
    Value = resized;
}

template <>
std::string FieldStorage::GetValue<std::string>() const
{
    if (!Value.Data || Value.Size == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(Value.Data), Value.Size - 1);
}

template <>
void FieldStorage::SetValue<std::string>(const std::string& value)
{
    Value.Release();
    Value.Allocate(value.size() + 1);
    std::memcpy(Value.Data, value.data(), value.size());
    Value.Data[value.size()] = 0;
}

namespace {

FieldStorage MakeDefaultField(const FieldMetadata& metadata)
{
    FieldStorage field;
    field.Name = metadata.Name;
    field.Type = metadata.Type;
    field.Array = metadata.IsArray;
    if (field.Array)
        field.Resize(metadata.DefaultLength);
    else if (field.Type == DataType::String)
        field.SetValue<std::string>("");
    else {
        field.Value.Allocate(GetDataTypeSize(field.Type));
        field.Value.ZeroInitialize();
    }
    return field;
}

void ReleaseFields(EntityScriptStorage& storage)
{
    for (auto& [id, field] : storage.Fields)
        field.Value.Release();
    storage.Fields.clear();
}

} // namespace

ScriptStorage::~ScriptStorage()
{
    for (auto& [id, storage] : EntityStorage)
        ReleaseFields(storage);
}

void ScriptStorage::InitializeEntityStorage(uint64_t scriptID, UUID entityID)
{
    const ScriptMetadata& metadata = ScriptEngine::GetInstance().GetScriptMetadata(scriptID);
    EntityScriptStorage& storage = EntityStorage[entityID];
    ReleaseFields(storage);
    storage.ScriptID = scriptID;
    for (const auto& [fieldID, field] : metadata.Fields)
        storage.Fields[fieldID] = MakeDefaultField(field);
}

FieldStorage& ScriptStorage::GetOrCreateFieldStorage(UUID entityID, uint32_t fieldID)
{
    EntityScriptStorage& storage = EntityStorage[entityID];
    auto it = storage.Fields.find(fieldID);
    if (it != storage.Fields.end())
        return it->second;
    const ScriptMetadata& metadata = ScriptEngine::GetInstance().GetScriptMetadata(storage.ScriptID);
    TV_CORE_VERIFY(metadata.Fields.contains(fieldID));
    return storage.Fields[fieldID] = MakeDefaultField(metadata.Fields.at(fieldID));
}

// The script ID is checked against both assembly slots, since an entity's storage does not record
// which slot its class came from.
//
// An unknown script ID keeps its entry: the class may come back when the assembly is reloaded, and
// the stored field values must survive that. A known ID without an entry means the scene and its
// storage disagree about which entities have scripts, which is a broken invariant.
//
// The caller's ScriptComponent stays untouched; only the stored values go.
void ScriptStorage::ShutdownEntityStorage(uint64_t scriptID, UUID entityID)
{
    if (!ScriptEngine::GetInstance().IsValidScript(EntityDomain::Both, scriptID)) {
        TV_CORE_WARN_TAG("Scripting", "ScriptStorage::ShutdownEntityStorage - script ID {} is invalid", scriptID);
        return;
    }

    // Fatal rather than ignored: a missing entry here would hide storage leaked or dropped
    // elsewhere.
    TV_CORE_VERIFY(EntityStorage.contains(entityID));
    ReleaseFields(EntityStorage.at(entityID));
    EntityStorage.erase(entityID);
}

} // namespace Tovin
