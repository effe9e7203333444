#pragma once

#include <chrono>
#include <cmath>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Brenn/InteropArray.h"
#include "Brenn/String.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/RepeatLimiter.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ComponentTypeName.h"
#include "Tovin/Script/ScriptEntityCache.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

// The checks an internal call makes on what a script handed it, and the reports of what they find. Every
// body, generated or written by hand, makes one on its stack first, with its registration name.
//
// A broken precondition (no active scene, an entity not in it, an entity without the component) is logged
// as an error with the Verify prefix naming the body's file and line:
//     "{call}: no active scene"
//     "{call}: entity {id} is not in the active scene"
//     "{call}: entity {id} ("{tag}") has no {Component}"     (no parenthesis for an entity without a tag)
// A bad argument is a warning without the prefix:
//     "{call}: argument '{role}' is null" / "is not finite" / "has count {n} and no data" /
//     "has a negative count {n}"
// Both are tagged "Scripting". Each call name writes at most one line a second; the next line it writes
// ends with " (and {n} more since the last report)". After a report the body returns its default and
// changes nothing. Main thread, or the thread of a network callback; between calls only the thread's
// ScriptEntityCache of the entities found lately is kept.
class ScriptCall {
public:
    explicit ScriptCall(std::string_view name, std::source_location where = std::source_location::current())
        : m_Name(name), m_Where(where)
    {
    }
    // A literal name (every generated body's): its text never changes where it lies, so a report finds the
    // name's repeat count by the address alone, without comparing the text.
    template <size_t N>
    explicit ScriptCall(const char (&name)[N], std::source_location where = std::source_location::current())
        : m_Name(name, std::char_traits<char>::length(name)), m_Where(where), m_NameIsLiteral(true)
    {
    }
    // A name in a writable buffer is compared by its text, as any other.
    template <size_t N>
    explicit ScriptCall(char (&name)[N], std::source_location where = std::source_location::current())
        : ScriptCall(std::string_view(name), where)
    {
    }
    ScriptCall(const ScriptCall&) = delete;
    ScriptCall& operator=(const ScriptCall&) = delete;

    std::string_view Name() const { return m_Name; }

    // The active scene; null after the report. The script engine's own reference keeps it alive for the
    // call: nothing a call does replaces the scene context at once (scene switches wait for the frame).
    Tovin::Scene* Scene()
    {
        Tovin::Scene* scene = SceneIfAny();
        if (!scene) [[unlikely]]
            ReportBroken("no active scene");
        return scene;
    }
    // The active scene or null, without a report: for calls to which no scene is no error.
    Tovin::Scene* SceneIfAny()
    {
        if (!m_SceneRead) {
            m_Scene = ScriptEngine::GetSceneContextScene();
            m_SceneRead = true;
        }
        return m_Scene;
    }
    // The active scene renderer; null after the report "{call}: no active scene renderer". The script
    // engine holds it beside the scene context and keeps it alive for the call.
    Tovin::SceneRenderer* SceneRenderer()
    {
        Tovin::SceneRenderer* renderer = ScriptEngine::GetInstance().GetSceneRenderer().Raw();
        if (!renderer) [[unlikely]]
            ReportBroken("no active scene renderer");
        return renderer;
    }

    // The entity of that ID in the active scene; the null Entity after the report.
    Tovin::Entity Entity(UUID id)
    {
        Tovin::Scene* scene = Scene();
        if (!scene) [[unlikely]]
            return {};
        Tovin::Entity entity = scene->TryGetEntityWithUUID(id);
        if (!IsLive(entity)) [[unlikely]]
            ReportEntityNotInScene(id);
        return entity;
    }
    // As Entity, but an ID not in the scene gives the null Entity without a report.
    Tovin::Entity LenientEntity(UUID id)
    {
        Tovin::Scene* scene = Scene();
        return scene ? scene->TryGetEntityWithUUID(id) : Tovin::Entity();
    }

    // The entity's T; null after the report. With `entity`, the entity too when its T is found. The
    // thread's ScriptEntityCache answers a UUID it found lately, a miss included (reported as a miss is).
    template <typename T>
    [[gnu::always_inline]] T* Component(UUID id, Tovin::Entity* entity = nullptr)
    {
        Tovin::Scene* scene = SceneIfAny();
        ScriptEntityCache::Entry* cached =
            scene ? ScriptEntityCache::Find<T>(scene->GetRegistry(), id) : nullptr;
        return Component<T>(id, cached, entity);
    }
    // As Component, after CachedComponent gave that entry (or null) for the UUID's T: what it found is not
    // looked up again.
    template <typename T>
    [[gnu::always_inline]] T* Component(UUID id, ScriptEntityCache::Entry* cached, Tovin::Entity* entity = nullptr)
    {
        Tovin::Scene* scene = SceneIfAny();
        if (!cached || cached->Owner != scene) [[unlikely]]
            return FindComponent<T>(id, PeekComponentTypeIndex<T>(), entity);
        if (!cached->Record) [[unlikely]] {
            m_Cached = nullptr;
            ReportEntityNotInScene(id);
            return nullptr;
        }
        m_Cached = cached;
        if (entity)
            *entity = Tovin::Entity(cached->Handle, scene);
        return static_cast<T*>(cached->Record);
    }
    // The cache entry of the record Component found last, or null: what a body learns of the entity is
    // kept in its Marks, ended with it.
    ScriptEntityCache::Entry* CachedEntry() const { return m_Cached; }
    bool Marked(uint32_t mark) const { return m_Cached && (m_Cached->Marks & mark); }

    // A generated body's first step, before it makes its ScriptCall: the UUID's T in the active scene
    // when the thread's cache holds it, else null (no report: the body's ScriptCall then looks it up
    // again and reports). With `entry`, the entry found.
    template <typename T>
    [[gnu::always_inline]] static T* CachedComponent(UUID id, ScriptEntityCache::Entry** entry = nullptr)
    {
        // The scene context's registry is the watched one (ScriptEngine::SetSceneContext).
        ScriptEntityCache::Entry* cached = ScriptEntityCache::FindWatched<T>(id);
        if (!cached) [[unlikely]]
            return nullptr;
        if (entry)
            *entry = cached;
        return static_cast<T*>(cached->Record);
    }

    // For an entity from Entity or LenientEntity: a null or stale Entity gives null without a second
    // report. The pool's probe matches the whole handle, so a record found proves the entity valid.
    template <typename T>
    T* Component(Tovin::Entity entity)
    {
        // The pool of the scene already at hand, read before the entity is known; the entity's own scene's
        // when it is another (or the call read none).
        Pool<T>* pool = m_Scene ? m_Scene->GetRegistry().FindStorage<T>() : nullptr;
        Tovin::Scene* scene = entity.GetScene();
        if (scene != m_Scene) [[unlikely]] {
            if (!scene)
                return nullptr;
            pool = scene->GetRegistry().FindStorage<T>();
        }
        T* component = pool ? pool->TryGet(entity.GetHandle()) : nullptr;
        if (!component && entity.IsValid()) [[unlikely]]
            ReportMissingComponent(entity, ComponentTypeName<T>());
        return component;
    }

    bool NotNull(const void* pointer, std::string_view role)
    {
        if (pointer) [[likely]]
            return true;
        Warn(role, "is null");
        return false;
    }
    bool NotNull(const Brenn::String& text, std::string_view role) { return NotNull(text.m_String, role); }

    // Floats, doubles and glm vectors, quaternions and matrices: every element finite.
    template <typename T>
    bool Finite(const T& value, std::string_view role)
    {
        if (IsFinite(value)) [[likely]]
            return true;
        Warn(role, "is not finite");
        return false;
    }

    // An array argument a call reads: present, a count of 0 or more, data behind a positive count.
    template <typename T>
    bool ArrayIn(const Brenn::InteropArray<T>* array, std::string_view role)
    {
        if (!NotNull(array, role))
            return false;
        return CountIsUsable(array->m_Length, array->m_Elements != nullptr, role);
    }

    // A broken precondition of the body's own, as the checks above report theirs.
    void ReportBroken(std::string_view problem);
    // A lesser problem of the body's own: "{call}: {problem}", as a warning or an error.
    void ReportWarning(std::string_view problem);
    void ReportError(std::string_view problem);

    // The repeat limit starts over, on that clock (tests). Its own clock is the steady clock at a
    // millisecond's grain (TickClock), one load at every failed call.
    static void ResetReports(RepeatLimiter::Clock clock = &TickClock::Now);

    template <typename T>
    static bool IsFinite(const T& value)
    {
        if constexpr (std::is_floating_point_v<T>) {
            return std::isfinite(value);
        } else if constexpr (requires { value.length(); value[0]; }) {
            for (typename T::length_type i = 0; i < value.length(); i++)
                if (!IsFinite(value[i]))
                    return false;
            return true;
        } else {
            static_assert(std::is_floating_point_v<T>, "Finite takes floats and glm vectors, quaternions, matrices");
            return true;
        }
    }

private:
    // Component's look-up past the cache, which keeps what it finds.
    template <typename T>
    [[gnu::noinline]] T* FindComponent(UUID id, uint32_t type, Tovin::Entity* entityOut)
    {
        m_Cached = nullptr;
        const Tovin::Entity entity = Entity(id);
        T* component = Component<T>(entity);
        if (m_Scene && type < MaxComponentTypes && (entity.GetScene() == m_Scene || !entity.GetScene())) {
            if (component)
                m_Cached = &ScriptEntityCache::Keep<T>(m_Scene, m_Scene->GetRegistry(), id, entity.GetHandle(), component);
            else if (!IsLive(entity))
                ScriptEntityCache::Keep<T>(m_Scene, m_Scene->GetRegistry(), id, NullEntity, nullptr);
        }
        if (component && entityOut)
            *entityOut = entity;
        return component;
    }

    // Entity::IsValid, reading the registry of the call's scene, already at hand, for an entity of it.
    bool IsLive(Tovin::Entity entity) const
    {
        if (entity.GetScene() != m_Scene || !m_Scene) [[unlikely]]
            return entity.IsValid();
        return EntityIndex(entity.GetHandle()) != NullEntityIndex && m_Scene->GetRegistry().Valid(entity.GetHandle());
    }

    void Warn(std::string_view role, std::string_view problem);
    bool CountIsUsable(int32_t count, bool hasData, std::string_view role);
    void ReportEntityNotInScene(UUID id);
    [[gnu::noinline]] void DecideEntityNotInScene(UUID id); // past a held-back occurrence
    void ReportMissingComponent(Tovin::Entity entity, std::string_view component);
    // The repeat limit's verdict on one more report of this call: whether to write a line, and how many
    // were held back before it. The text is formatted only for a line that is written.
    bool Admit(uint64_t& heldBack);
    [[gnu::noinline]] bool Decide(uint64_t& heldBack); // Admit past a held-back occurrence
    void Write(LogSeverity level, uint64_t heldBack, std::string text);

    std::string_view m_Name;
    std::source_location m_Where;
    Tovin::Scene* m_Scene = nullptr;
    bool m_SceneRead = false;
    bool m_NameIsLiteral = false;
    ScriptEntityCache::Entry* m_Cached = nullptr; // the entry of the last component found
};

} // namespace Tovin
