/*
 * Writes and reads the metadata, task, prefab and transform blocks of an entity as YAML. Each
 * writer emits one map as the block's value and needs the component to exist. The matching reader
 * adds the component and fills it from that map, except for the transform, which the entity must
 * already have. Keys with a fallback or an IsDefined check may be absent; other missing keys raise
 * a yaml-cpp exception.
 */
#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

uint64_t EntityID(Entity entity) { return entity.GetComponent<IDComponent>().ID; }

void WriteMetadata(YAML::Emitter& out, Entity entity, Scene&)
{
    out << YAML::BeginMap << YAML::Key << "Data" << YAML::Value << entity.GetComponent<MetadataComponent>().Data
        << YAML::EndMap;
}

void ReadMetadata(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    // The right side is evaluated first, so a missing Data key raises before the component is
    // added.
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
        // Each subroutine gets its own map with a Type key, the shape ReadTask looks for.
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
    // Taken from the file as it stands, not counted from the Tasks list below.
    tasks.PendingTaskCount = block["PendingTaskCount"].as<int32_t>(0);
    YAML::Node list = block["Tasks"];
    // A missing or non-sequence list adds no tasks, but the two fields above are kept.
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
    // Emits the value for the key just written, so nothing may be emitted between the two.
    EmitU64Set(out, prefab.OverriddenComponentHashes);
    out << YAML::EndMap;
}

void ReadPrefab(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    PrefabComponent& prefab = entity.AddComponent<PrefabComponent>();
    prefab.Prefab = block["Prefab"].as<uint64_t>();
    prefab.Entity = block["Entity"].as<uint64_t>();
    // Absent flags keep the component's default; a value too large for 16 bits, such as 70000,
    // raises.
    if (YAML::Node flags = block["Flags"]; flags.IsDefined())
        prefab.Flags = flags.as<uint16_t>();
    if (YAML::Node hashes = block["OverriddenComponentHashes"]; hashes.IsDefined())
        DecodeU64Set(hashes, prefab.OverriddenComponentHashes);
    // Both links fall back to Entity, which must therefore be read first: a block with just Prefab
    // 7 and Entity 9 gives SourceEntity 9 and NestedPrefabEntityID 9.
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
    // Four elements mean a quaternion. Everything else is read as Euler angles; an absent Rotation
    // has size 0 and ends up as zero angles.
    if (rotation.size() == 4)
        transform.SetRotation(rotation.as<glm::quat>(glm::quat(0.0f, 0.0f, 0.0f, 0.0f)));
    else
        transform.SetRotationEuler(rotation.as<glm::vec3>(glm::vec3(0.0f)));
    // Scale has no fallback, unlike Position and Rotation: a missing one raises after those two
    // have been set.
    transform.Scale = block["Scale"].as<glm::vec3>();
}

} // namespace Tovin::ComponentKeys
