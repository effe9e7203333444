#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Registry/EntityHandle.h"

namespace Tovin {

class Entity;
class PhysicsBody : public RefCounted {};
class CharacterController : public RefCounted {};

// The part of the per-scene physics world that the component listeners call.
class PhysicsScene : public RefCounted {
public:
    virtual ~PhysicsScene() = default;
    virtual Ref<PhysicsBody> CreateBody(Entity entity, uint32_t mode) = 0;
    virtual void DestroyBody(Entity entity) = 0;
    virtual Ref<CharacterController> CreateCharacterController(Entity entity) = 0;
    virtual void DestroyCharacterController(Entity entity) = 0;
};

// Stands in for the physics world until the physics subsystem exists: records each call, creates
// nothing.
class NullPhysicsScene final : public PhysicsScene {
public:
    enum class Call : uint8_t { CreateBody, DestroyBody, CreateCharacterController, DestroyCharacterController };
    struct Record {
        Call Kind;
        EntityHandle Entity;
        uint32_t Mode; // CreateBody only
    };

    Ref<PhysicsBody> CreateBody(Entity entity, uint32_t mode) override;
    void DestroyBody(Entity entity) override;
    Ref<CharacterController> CreateCharacterController(Entity entity) override;
    void DestroyCharacterController(Entity entity) override;

    const std::vector<Record>& GetCalls() const { return m_Calls; }

private:
    std::vector<Record> m_Calls;
};

} // namespace Tovin
