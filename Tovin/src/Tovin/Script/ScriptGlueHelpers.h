#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "Brenn/Assembly.h"
#include "Brenn/Type.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ComponentTypeName.h"

namespace Tovin {

// The component registry: per managed type id of a component's C# class, what adds a default component to
// an entity, tests for it and removes it. Filled by ScriptGlue::RegisterGlue at every runtime start (main
// thread); read by the internal calls that name a component by its class. No locks.
using ComponentAddFunction = std::function<void(Entity&)>;
using ComponentHasFunction = std::function<bool(Entity&)>;
using ComponentRemoveFunction = std::function<void(Entity&)>;

extern std::unordered_map<int32_t, ComponentAddFunction> ComponentAddFunctions;
extern std::unordered_map<int32_t, ComponentHasFunction> ComponentHasFunctions;
extern std::unordered_map<int32_t, ComponentRemoveFunction> ComponentRemoveFunctions;

// "Tovin.{name}"; SubmeshComponent is reached through "Tovin.MeshComponent".
template <typename T>
std::string ManagedComponentClassName()
{
    if constexpr (std::is_same_v<T, SubmeshComponent>)
        return "Tovin.MeshComponent";
    else
        return fmt::format("Tovin.{}", ComponentTypeName<T>());
}

template <typename T>
void StoreTestAndRemove(int32_t id)
{
    ComponentHasFunctions[id] = [](Entity& entity) { return entity.HasComponent<T>(); };
    ComponentRemoveFunctions[id] = [](Entity& entity) { entity.RemoveComponentIfExists<T>(); };
}

// T's class must exist in the core assembly; a missing one is a broken build of the core assembly.
template <typename T>
void RegisterManagedComponent(Brenn::ManagedAssembly& coreAssembly)
{
    const std::string className = ManagedComponentClassName<T>();
    const int32_t id = coreAssembly.GetType(className).GetId();
    TV_CORE_VERIFY(id != -1, "No C# component class found for {}!", className);
    ComponentAddFunctions[id] = [](Entity& entity) { entity.AddComponent<T>(); };
    StoreTestAndRemove<T>(id);
}

} // namespace Tovin
