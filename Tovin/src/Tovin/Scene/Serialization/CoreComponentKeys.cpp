#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include <utility>

#include <fmt/format.h>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Serialization/ScriptFieldValues.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"
#include "Tovin/Script/ScriptEngine.h"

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

uint64_t EntityID(Entity entity) { return entity.GetComponent<IDComponent>().ID; }

void WriteMetadata(YAML::Emitter& out, Entity entity, Scene&)
{
    out << YAML::BeginMap << YAML::Key << "Data" << YAML::Value << entity.GetComponent<MetadataComponent>().Data
        << YAML::EndMap;
}

void ReadMetadata(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    entity.AddComponent<MetadataComponent>().Data = block["Data"].as<std::string>();
}

void WriteTask(YAML::Emitter& out, Entity entity, Scene&)
{
    const TaskComponent& tasks = entity.GetComponent<TaskComponent>();
    out << YAML::BeginMap;
    out << YAML::Key << "IsActive" << YAML::Value << tasks.IsActive;
    out << YAML::Key << "PendingTaskCount" << YAML::Value << tasks.PendingTaskCount;
    out << YAML::Key << "Tasks" << YAML::Value << YAML::BeginSeq;
    for (const TaskComponent::Task& task : tasks.Tasks) {
        out << YAML::BeginMap;
        out << YAML::Key << "Name" << YAML::Value << task.Name;
        out << YAML::Key << "Subroutines" << YAML::Value << YAML::BeginSeq;
        for (const TaskComponent::Subroutine& subroutine : task.Subroutines)
            out << YAML::BeginMap << YAML::Key << "Type" << YAML::Value << subroutine.Type << YAML::EndMap;
        out << YAML::EndSeq << YAML::EndMap;
    }
    out << YAML::EndSeq << YAML::EndMap;
}

void ReadTask(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    TaskComponent& tasks = entity.AddComponent<TaskComponent>();
    tasks.IsActive = block["IsActive"].as<bool>(false);
    tasks.PendingTaskCount = block["PendingTaskCount"].as<int32_t>(0);
    YAML::Node list = block["Tasks"];
    if (!list.IsSequence())
        return;
    for (YAML::Node item : list) {
        TaskComponent::Task task;
        task.Name = item["Name"].as<std::string>(std::string());
        if (YAML::Node subroutines = item["Subroutines"]; subroutines.IsSequence()) {
            for (YAML::Node subroutine : subroutines)
                task.Subroutines.push_back({subroutine["Type"].as<std::string>(std::string())});
        }
        tasks.Tasks.push_back(std::move(task));
    }
}

void WritePrefab(YAML::Emitter& out, Entity entity, Scene&)
{
    const PrefabComponent& prefab = entity.GetComponent<PrefabComponent>();
    out << YAML::BeginMap;
    out << YAML::Key << "Prefab" << YAML::Value << prefab.Prefab;
    out << YAML::Key << "SourceEntity" << YAML::Value << prefab.SourceEntity;
    out << YAML::Key << "NestedPrefabEntityID" << YAML::Value << prefab.NestedPrefabEntityID;
    out << YAML::Key << "Entity" << YAML::Value << prefab.Entity;
    out << YAML::Key << "Flags" << YAML::Value << prefab.Flags;
    out << YAML::Key << "OverriddenComponentHashes" << YAML::Value;
    EmitU64Set(out, prefab.OverriddenComponentHashes);
    out << YAML::EndMap;
}

void ReadPrefab(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    PrefabComponent& prefab = entity.AddComponent<PrefabComponent>();
    prefab.Prefab = block["Prefab"].as<uint64_t>();
    prefab.Entity = block["Entity"].as<uint64_t>();
    if (YAML::Node flags = block["Flags"]; flags.IsDefined())
        prefab.Flags = flags.as<uint16_t>();
    if (YAML::Node hashes = block["OverriddenComponentHashes"]; hashes.IsDefined())
        DecodeU64Set(hashes, prefab.OverriddenComponentHashes);
    YAML::Node source = block["SourceEntity"];
    prefab.SourceEntity = source.IsDefined() ? source.as<UUID>() : prefab.Entity;
    YAML::Node nested = block["NestedPrefabEntityID"];
    prefab.NestedPrefabEntityID = nested.IsDefined() ? nested.as<UUID>() : prefab.Entity;
}

void WriteTransform(YAML::Emitter& out, Entity entity, Scene&)
{
    const TransformComponent& transform = entity.GetComponent<TransformComponent>();
    out << YAML::BeginMap;
    out << YAML::Key << "Position" << YAML::Value << transform.Translation;
    out << YAML::Key << "Rotation" << YAML::Value << transform.RotationEuler;
    out << YAML::Key << "Scale" << YAML::Value << transform.Scale;
    out << YAML::EndMap;
}

void ReadTransform(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    TransformComponent& transform = entity.GetComponent<TransformComponent>();
    transform.Translation = block["Position"].as<glm::vec3>(glm::vec3(0.0f));
    YAML::Node rotation = block["Rotation"];
    if (rotation.size() == 4)
        transform.SetRotation(rotation.as<glm::quat>(glm::quat(0.0f, 0.0f, 0.0f, 0.0f)));
    else
        transform.SetRotationEuler(rotation.as<glm::vec3>(glm::vec3(0.0f)));
    transform.Scale = block["Scale"].as<glm::vec3>();
}

// A script the engine does not know is written as it was read, or with its ID alone when it was not read
// from a file; either way the next reader still sees which script the entity has.
void WriteUnknownScript(YAML::Emitter& out, Entity entity, Scene& scene, uint64_t scriptID)
{
    const auto& kept = scene.GetScriptStorage().KeptBlocks;
    auto block = kept.find(EntityID(entity));
    YAML::Node node;
    if (block != kept.end() && block->second.ScriptID == scriptID)
        node = YAML::Load(block->second.Text);
    if (!node.IsMap()) {
        node = YAML::Node(YAML::NodeType::Map);
        node["ScriptID"] = scriptID;
    }
    const YAML::Node name = std::as_const(node)["ScriptName"];
    const std::string scriptName = name.IsDefined() && name.IsScalar() ? name.Scalar() : std::string();
    TV_CONSOLE_LOG_WARN("Script '{}' ({}) on entity {} is not in the app binary; its component is kept as written",
                        scriptName, scriptID, EntityID(entity));
    out << node;
}

void WriteScript(YAML::Emitter& out, Entity entity, Scene& scene)
{
    const uint64_t scriptID = entity.GetComponent<ScriptComponent>().ScriptID;
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    if (!engine.IsValidScript(DomainOf(entity), scriptID)) {
        WriteUnknownScript(out, entity, scene, scriptID);
        return;
    }
    out << YAML::BeginMap;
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
            if (fieldMetadata == metadata.Fields.end() || !field.Stored)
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
        if (!ScriptEngine::GetInstance().IsValidScript(DomainOf(entity), scriptID)) {
            scene.GetScriptStorage().KeptBlocks[EntityID(entity)] = {scriptID, YAML::Dump(block)};
            return;
        }
        ReadScriptFields(block, entity, scene, scriptID);
    } catch (const std::exception& e) {
        TV_CORE_ERROR_TAG("ScriptEngine", "Failed to deserialize ScriptComponent on entity '{}' : {}", EntityID(entity),
                          e.what());
    }
}

} // namespace Tovin::ComponentKeys
