#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>

#include "Tovin/Core/UUID.h"

namespace Tovin {

struct GraphEvent;

// The engine's handle of one managed script object: the address of its slot in the script engine's
// object store (0 for none), as a ScriptComponent keeps it in ManagedInstance.
class CSharpObject {
public:
    CSharpObject() = default;
    explicit CSharpObject(uint64_t handle) : m_Handle(handle) {}

    // Fatal without an object.
    void Invoke(const std::string& method, std::optional<float> argument = {}) const;
    // The method's only argument points at the record, which the managed side reads as it is.
    void Invoke(const std::string& method, const GraphEvent& event) const;
    // One 64-bit argument, an entity's UUID. Only a UUID picks this overload (a float stays a float).
    template <std::same_as<UUID> T>
    void Invoke(const std::string& method, T entityID) const { InvokeWithEntity(method, entityID); }

    uint64_t GetHandle() const { return m_Handle; }
    explicit operator bool() const { return m_Handle != 0; }

private:
    void InvokeWithEntity(const std::string& method, UUID entityID) const;

    uint64_t m_Handle = 0;
};

} // namespace Tovin
