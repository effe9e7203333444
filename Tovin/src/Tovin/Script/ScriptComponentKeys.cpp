/*
 * Writes and reads an entity's script block, with the script's metadata deciding which fields are
 * known and how each value converts. Both directions first check the script ID against the
 * entity's domain. A valid script goes field by field through the scene's script storage; for any
 * other, reading leaves the block's text in KeptBlocks and writing looks for it there. The domain
 * is taken at the moment of the call, so a DomainComponent added after the script block was read
 * has no say in that check.
 */
#include "Tovin/Script/ScriptComponentKeys.h"

#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include <utility>

#include <fmt/format.h>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Script/ScriptFieldValues.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"
#include "Tovin/Script/ScriptEngine.h"

// The script component's keys: its fields are read and written by the script's metadata.
namespace Tovin::ComponentKeys {

namespace {

// An entity without a DomainComponent counts as a client one when its script is checked.
EntityDomain DomainOf(Entity entity)
{
    const DomainComponent* domain = entity.TryGetComponent<DomainComponent>();
    return domain ? domain->Domain : EntityDomain::Client;
}

// ReadScriptFields matches such an entry by ID and converts Value by the metadata's type; Type is
// not read back, and Name matters only in the older form.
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
    // Comes before the field list is looked for, so a block without one still has its entity's
    // storage set up.
    scene.GetScriptStorage().InitializeEntityStorage(scriptID, entityID);

    YAML::Node fields = block["Fields"];
    // The older form has no "Fields" key: its list is "StoredFields", its values lie under "Data",
    // and a field's ID is hashed from its full name, so field "Speed" of script "Game.Door" is
    // looked up as Identifier("Game.Door.Speed"). An empty "Fields" list still counts as the
    // current form.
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
            // A field the script does not have is passed over before any storage is made for it,
            // so the next save leaves it out.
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

// A script the engine does not know is written as it was read, or with its ID alone when it was not read
// from a file; either way the next reader still sees which script the entity has.
void WriteUnknownScript(YAML::Emitter& out, Entity entity, Scene& scene, uint64_t scriptID)
{
    const auto& kept = scene.GetScriptStorage().KeptBlocks;
    auto block = kept.find(EntityID(entity));
    YAML::Node node;
    // The kept text counts only while the component still names the same script: with text kept
    // for script 5 and the component now set to 7, the map written holds just ScriptID 7.
    if (block != kept.end() && block->second.ScriptID == scriptID)
        node = YAML::Load(block->second.Text);
    if (!node.IsMap()) {
        node = YAML::Node(YAML::NodeType::Map);
        node["ScriptID"] = scriptID;
    }
    // The const look-up adds nothing to the node that is about to be written. IsDefined has to be
    // asked first, because IsScalar throws on the result of a failed const look-up.
    const YAML::Node name = std::as_const(node)["ScriptName"];
    const std::string scriptName = name.IsDefined() && name.IsScalar() ? name.Scalar() : std::string();
    TV_CONSOLE_LOG_WARN("Script '{}' ({}) on entity {} is not in the app binary; its component is kept as written",
                        scriptName, scriptID, EntityID(entity));
    out << node;
}

} // namespace

void WriteScript(YAML::Emitter& out, Entity entity, Scene& scene)
{
    const uint64_t scriptID = entity.GetComponent<ScriptComponent>().ScriptID;
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    if (!engine.IsValidScript(DomainOf(entity), scriptID)) {
        WriteUnknownScript(out, entity, scene, scriptID);
        return;
    }
    // Opened only after the unknown-script branch, which emits a whole map of its own.
    out << YAML::BeginMap;
    const ScriptMetadata& metadata = engine.GetScriptMetadata(scriptID);
    out << YAML::Key << "ScriptID" << YAML::Value << UUID(scriptID);
    out << YAML::Key << "ScriptName" << YAML::Value << metadata.FullName;
    out << YAML::Key << "Fields" << YAML::Value << YAML::BeginSeq;
    auto storage = scene.GetScriptStorage().EntityStorage.find(EntityID(entity));
    // The sequence is already open, so the block still gets an empty "Fields" and reads back as
    // the current form.
    if (storage == scene.GetScriptStorage().EntityStorage.end()) {
        TV_CORE_WARN_TAG("ScriptEngine", "Entity '{}' has script '{}' but no script storage; its fields are not saved",
                         EntityID(entity), metadata.FullName);
    } else {
        for (const auto& [fieldID, field] : storage->second.Fields) {
            auto fieldMetadata = metadata.Fields.find(fieldID);
            if (fieldMetadata == metadata.Fields.end() || !field.Stored)
                continue;
            // Checked before WriteFieldEntry, since a map begun in the emitter cannot be taken
            // back.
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
        // Blocks may carry the ID under "ClassHandle" instead: with only ClassHandle 42 present,
        // the first read falls back to 0 and this one gives 42. If both give 0, the entity gets no
        // script component.
        if (scriptID == 0)
            scriptID = block["ClassHandle"].as<uint64_t>(0);
        if (scriptID == 0) {
            TV_CORE_ERROR_TAG("Scripting", "Failed to deserialize ScriptComponent on entity '{}', script id of 0 is not "
                              "valid.", EntityID(entity));
            return;
        }
        // Added before the validity check, so an entity with an unknown script keeps its ID, which
        // WriteUnknownScript later compares with the kept block's. It also stays when reading the
        // fields throws.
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

namespace Tovin {

void ScriptComponentKeys::Install()
{
    // One row ties the block's name to its presence test, writer and reader; the last two must
    // agree on the keys inside the block.
    ComponentKeys::AddBlockRows(
        {{50, "ScriptComponent", ComponentKeys::HasBlock<ScriptComponent>, ComponentKeys::WriteScript, ComponentKeys::ReadScript}});
}

} // namespace Tovin
