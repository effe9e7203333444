#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include <fmt/format.h>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Script/ScriptFieldValues.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"
#include "Tovin/Script/ScriptEngine.h"

// The script component's keys: its fields are read and written by the script's metadata.
namespace Tovin::ComponentKeys {

namespace {

EntityDomain DomainOf(Entity entity)
{
    const DomainComponent* domain = entity.TryGetComponent<DomainComponent>();
    return domain ? domain->Domain : EntityDomain::Client;
}

void WriteFieldEntry(YAML::Emitter& out, uint32_t fieldID, const FieldMetadata& metadata, const FieldStorage& storage)
{
    out << YAML::BeginMap;
    out << YAML::Key << "ID" << YAML::Value << fieldID;
    out << YAML::Key << "Name" << YAML::Value << metadata.Name;
    out << YAML::Key << "Type" << YAML::Value << DataTypeToString(metadata.Type);
    out << YAML::Key << "Value" << YAML::Value;
    SerializeFieldValue(out, storage, metadata.Type);
    out << YAML::EndMap;
}

// An entry the format cannot hold is skipped with its error; the script's other fields go on.
bool CanReadField(YAML::Node value, const FieldStorage& storage, const FieldMetadata& metadata, Entity entity)
{
    if (!IsSerializableField(storage, metadata.Type)) {
        TV_CORE_ERROR_TAG("ScriptEngine", "String array fields not currently supported (field '{}' on entity '{}')",
                          metadata.Name, EntityID(entity));
        return false;
    }
    if (storage.IsArray() && !value.IsSequence()) {
        TV_CORE_ERROR_TAG("ScriptEngine", "Script field '{}' on entity '{}' is an array but its value is not a "
                          "sequence; field skipped", metadata.Name, EntityID(entity));
        return false;
    }
    return true;
}

void ReadScriptFields(YAML::Node block, Entity entity, Scene& scene, uint64_t scriptID)
{
    const ScriptMetadata& metadata = ScriptEngine::GetInstance().GetScriptMetadata(scriptID);
    const UUID entityID = EntityID(entity);
    scene.GetScriptStorage().InitializeEntityStorage(scriptID, entityID);

    YAML::Node fields = block["Fields"];
    const bool olderForm = !fields.IsDefined();
    if (olderForm)
        fields = block["StoredFields"];
    if (!fields.IsDefined())
        return;
    // An entry that does not convert is reported and skipped; the entries after it are still read.
    for (YAML::Node entry : fields) {
        try {
            uint32_t fieldID = entry["ID"].as<uint32_t>(0);
            const std::string name = entry["Name"].as<std::string>(std::string());
            if (olderForm)
                fieldID = Identifier(fmt::format("{}.{}", metadata.FullName, name));
            auto field = metadata.Fields.find(fieldID);
            if (field == metadata.Fields.end())
                continue;
            FieldStorage& storage = scene.GetScriptStorage().GetOrCreateFieldStorage(entityID, fieldID);
            YAML::Node value = entry[olderForm ? "Data" : "Value"];
            if (CanReadField(value, storage, field->second, entity))
                DeserializeFieldValue(value, storage, field->second.Type);
        } catch (const std::exception& e) {
            TV_CORE_ERROR_TAG("ScriptEngine", "Failed to deserialize ScriptComponent on entity '{}' : {}", uint64_t(entityID),
                              e.what());
        }
    }
}

} // namespace

void WriteScript(YAML::Emitter& out, Entity entity, Scene& scene)
{
    const uint64_t scriptID = entity.GetComponent<ScriptComponent>().ScriptID;
    out << YAML::BeginMap;
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    if (!engine.IsValidScript(DomainOf(entity), scriptID)) {
        out << YAML::EndMap;
        return;
    }
    const ScriptMetadata& metadata = engine.GetScriptMetadata(scriptID);
    out << YAML::Key << "ScriptID" << YAML::Value << UUID(scriptID);
    out << YAML::Key << "ScriptName" << YAML::Value << metadata.FullName;
    out << YAML::Key << "Fields" << YAML::Value << YAML::BeginSeq;
    auto storage = scene.GetScriptStorage().EntityStorage.find(EntityID(entity));
    if (storage == scene.GetScriptStorage().EntityStorage.end()) {
        TV_CORE_WARN_TAG("ScriptEngine", "Entity '{}' has script '{}' but no script storage; its fields are not saved",
                         EntityID(entity), metadata.FullName);
    } else {
        for (const auto& [fieldID, field] : storage->second.Fields) {
            auto fieldMetadata = metadata.Fields.find(fieldID);
            if (fieldMetadata == metadata.Fields.end())
                continue;
            if (!IsSerializableField(field, fieldMetadata->second.Type)) {
                TV_CORE_ERROR_TAG("ScriptEngine", "String array fields not currently supported (field '{}' on "
                                  "entity '{}')", fieldMetadata->second.Name, EntityID(entity));
                continue;
            }
            WriteFieldEntry(out, fieldID, fieldMetadata->second, field);
        }
    }
    out << YAML::EndSeq << YAML::EndMap;
}

void ReadScript(YAML::Node block, YAML::Node, Entity entity, Scene& scene)
{
    try {
        uint64_t scriptID = block["ScriptID"].as<uint64_t>(0);
        if (scriptID == 0)
            scriptID = block["ClassHandle"].as<uint64_t>(0);
        if (scriptID == 0) {
            TV_CORE_ERROR_TAG("Scripting", "Failed to deserialize ScriptComponent on entity '{}', script id of 0 is not "
                              "valid.", EntityID(entity));
            return;
        }
        entity.AddComponent<ScriptComponent>().ScriptID = scriptID;
        if (!ScriptEngine::GetInstance().IsValidScript(DomainOf(entity), scriptID))
            return;
        ReadScriptFields(block, entity, scene, scriptID);
    } catch (const std::exception& e) {
        TV_CORE_ERROR_TAG("ScriptEngine", "Failed to deserialize ScriptComponent on entity '{}' : {}", EntityID(entity),
                          e.what());
    }
}

} // namespace Tovin::ComponentKeys
