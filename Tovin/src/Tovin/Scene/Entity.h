#pragma once

#include <string>

#include "Tovin/Core/UUID.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/Components/EntityDomain.h"
#include "Tovin/Scene/Registry/EntityHandle.h"

namespace Tovin {

class Scene;

// A registry entity of one scene; a value, usable only while its scene lives. Every component access
// checks validity first, so a stale or null entity ends the process at the access instead of reading
// another entity's data. The component templates are in EntityTemplates.h, which Scene.h includes.
class Entity {
public:
    Entity() = default;
    Entity(EntityHandle handle, Scene* scene) : m_EntityHandle(handle), m_Scene(scene) {}

    // Component references stay valid until the next insertion into or removal from the same pool.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);
    template <typename T>
    T& GetComponent();
    template <typename T>
    const T& GetComponent() const;
    template <typename T>
    T* TryGetComponent();
    template <typename T>
    bool HasComponent();
    template <typename T>
    bool HasComponent() const;
    // True at the first listed type the entity holds; later types are not tested.
    template <typename... T>
    bool HasAny();
    // Runs T's destroy listeners and removes the record; nothing when the entity has no T.
    template <typename T>
    void RemoveComponentIfExists();

    // Not null, and the scene's registry holds exactly this handle (same version).
    bool IsValid() const;
    EntityDomain GetDomain() const;
    // The parent by ParentHandle, or the null entity when the scene does not know that UUID.
    Entity GetParent() const;

    UUID GetSceneUUID() const;
    UUID GetUUID() const;
    UUID GetParentUUID() const;
    const std::string& Name() const; // the Tag; empty without a TagComponent
    // newParent must be valid; a parent inside this entity's own subtree is refused (error line).
    void SetParent(Entity newParent);

    EntityHandle GetHandle() const { return m_EntityHandle; }
    Scene* GetScene() const { return m_Scene; }

    bool operator==(const Entity& other) const = default;

private:
    // Null when stale, null or without T; never fatal.
    template <typename T>
    T* FindComponent() const;

    EntityHandle m_EntityHandle = NullEntity;
    Scene* m_Scene = nullptr;
};

// Fatal without a DomainComponent: every entity the scene creates has one. Needs Scene.h.
inline EntityDomain Entity::GetDomain() const
{
    TV_CORE_VERIFY(HasComponent<DomainComponent>());
    return GetComponent<DomainComponent>().Domain;
}

} // namespace Tovin
