#include "Tovin/Script/ScriptEngine.h"

#include <cstring>
#include <optional>
#include <vector>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/StandIns/ManagedHost.h"

namespace Tovin {

namespace {

Ref<Scene>& SceneContext()
{
    static Ref<Scene> s_Context;
    return s_Context;
}

Ref<SceneRenderer>& SceneRendererContext()
{
    static Ref<SceneRenderer> s_Renderer;
    return s_Renderer;
}

const char* NameOrUnnamed(Entity entity)
{
    const TagComponent* tag = entity.TryGetComponent<TagComponent>();
    return tag ? tag->Tag.c_str() : "Unnamed";
}

using StandIns::ManagedHost;

// The first 8 bytes of a bound field's live value, else of its stored value; none when fewer are held.
std::optional<uint64_t> ReadID(const FieldStorage& field)
{
    ScopedBuffer live;
    const Buffer& value = field.Current(live);
    if (value.Size < sizeof(uint64_t))
        return std::nullopt;
    uint64_t id = 0;
    std::memcpy(&id, value.Data, sizeof(id));
    return id;
}

void ReportShortBuffer(const FieldStorage& field, Entity entity, uint64_t size, uint64_t expected)
{
    TV_CORE_ERROR_TAG("Scripting", "Field '{}' of entity '{}' ({}) holds {} bytes, {} expected", field.Name,
                      entity.Name(), uint64_t(entity.GetUUID()), size, expected);
}

// Stored bytes go to the object as they are; a scalar buffer shorter than its type is refused, a String
// ends at its first NUL or the buffer's end.
void ApplyFieldValue(ManagedHost::Object& object, const FieldStorage& field, const FieldMetadata& metadata,
                     Entity entity, Scene& scene)
{
    const ScriptEngine& engine = ScriptEngine::GetInstance();
    const std::string type = metadata.GetManagedType();
    const bool assignable = engine.IsAssignableType(type);

    if (field.IsArray() && assignable) {
        const uint64_t length = field.GetLength();
        ScopedBuffer live;
        const Buffer& ids = field.Current(live);
        std::vector<ManagedHost::Object> elements;
        elements.reserve(length);
        for (uint64_t i = 0; i < length && (i + 1) * sizeof(uint64_t) <= ids.Size; i++) {
            uint64_t id = 0;
            std::memcpy(&id, ids.Data + i * sizeof(uint64_t), sizeof(id));
            elements.push_back(ManagedHost::CreateInstance(type, id));
        }
        ManagedHost::SetFieldObjects(object, field.Name, elements);
        return;
    }
    if (field.IsArray()) {
        const uint64_t length = field.GetLength();
        ManagedHost::SetFieldBytes(object, field.Name, field.Value.Data, length * GetDataTypeSize(field.Type));
        return;
    }
    if (assignable) {
        const std::optional<uint64_t> id = ReadID(field);
        if (!id) {
            ReportShortBuffer(field, entity, field.Value.Size, sizeof(uint64_t));
            return;
        }
        if (type == "Tovin.Entity" && !scene.TryGetEntityWithUUID(*id).IsValid())
            return; // the script keeps its own default
        ManagedHost::SetFieldObject(object, field.Name, ManagedHost::CreateInstance(type, *id));
        return;
    }
    const uint64_t size = field.Value.Size;
    if (field.Type == DataType::String) {
        const char* text = reinterpret_cast<const char*>(field.Value.Data);
        const size_t length = text ? strnlen(text, size) : 0;
        ManagedHost::SetField(object, field.Name, std::string(text ? text : "", length));
        return;
    }
    const uint32_t expected = GetDataTypeSize(field.Type);
    if (size < expected) {
        ReportShortBuffer(field, entity, size, expected);
        return;
    }
    ManagedHost::SetFieldBytes(object, field.Name, field.Value.Data, expected);
}

} // namespace

std::string FieldMetadata::GetManagedType() const
{
    return ManagedType.empty() ? std::string(GetManagedTypeName(Type)) : ManagedType;
}

void ScriptEngine::SetSceneContext(const Ref<Scene>& scene) { SceneContext() = scene; }

const Ref<Scene>& ScriptEngine::GetSceneContext() const { return SceneContext(); }

void ScriptEngine::SetSceneRenderer(const Ref<SceneRenderer>& sceneRenderer) { SceneRendererContext() = sceneRenderer; }

const Ref<SceneRenderer>& ScriptEngine::GetSceneRenderer() const { return SceneRendererContext(); }

std::optional<SceneTimings> ScriptEngine::GetActiveSceneTimings() const
{
    const Ref<Scene>& scene = SceneContext();
    if (!scene)
        return std::nullopt;
    return SceneTimings{scene->GetScriptUpdateTimeMs(), scene->GetPhysicsStepTimeMs()};
}

uint64_t ScriptEngine::Instantiate(UUID entityID, ScriptStorage& storage, uint64_t argument)
{
    auto it = storage.EntityStorage.find(entityID);
    TV_CORE_VERIFY(it != storage.EntityStorage.end());
    Scene& scene = *SceneContext();
    Entity entity = scene.GetEntityWithUUID(entityID);
    TV_CORE_VERIFY(entity.IsValid());
    EntityScriptStorage& entityStorage = it->second;
    if (!IsValidScript(entity.GetDomain(), entityStorage.ScriptID))
        return 0;

    ManagedHost::Object* object =
        ManagedHost::CreateScript(GetScriptTypeName(entity.GetDomain(), entityStorage.ScriptID), argument);
    entityStorage.Instance = object;
    for (auto& [fieldID, field] : entityStorage.Fields) {
        const ScriptMetadata* metadata = FindScriptMetadata(entityStorage.ScriptID);
        TV_CORE_VERIFY(metadata, "Could not instantiate entity {} ({}), script ID {} not found in script metadata.",
                       NameOrUnnamed(entity), uint64_t(entityID), entityStorage.ScriptID);
        auto fieldMetadata = metadata->Fields.find(fieldID);
        TV_CORE_VERIFY(fieldMetadata != metadata->Fields.end(),
                       "Could not instantiate entity {} ({}), field ID {} not found in script metadata.",
                       NameOrUnnamed(entity), uint64_t(entityID), fieldID);
        ApplyFieldValue(*object, field, fieldMetadata->second, entity, scene);
        field.Instance = object;
    }
    return uint64_t(reinterpret_cast<uintptr_t>(object));
}

void ScriptEngine::DestroyInstance(UUID entityID, ScriptStorage& storage)
{
    auto it = storage.EntityStorage.find(entityID);
    TV_CORE_VERIFY(it != storage.EntityStorage.end());
    Entity entity = SceneContext()->GetEntityWithUUID(entityID);
    TV_CORE_VERIFY(entity.IsValid());
    EntityScriptStorage& entityStorage = it->second;
    TV_CORE_VERIFY(IsValidScript(entity.GetDomain(), entityStorage.ScriptID));
    for (auto& [fieldID, field] : entityStorage.Fields)
        field.Instance = nullptr;
    ManagedHost::Destroy(static_cast<ManagedHost::Object*>(entityStorage.Instance));
    entityStorage.Instance = nullptr;
}

} // namespace Tovin
