#pragma once

#include <cstdint>

#include "Tovin/Core/Ref.h"

namespace Tovin {

class Entity;
class PhysicsBody : public RefCounted {};
class CharacterController : public RefCounted {};

// The per-scene physics world, as far as the component listeners call it.
class PhysicsScene : public RefCounted {
public:
    virtual ~PhysicsScene() = default;
    virtual Ref<PhysicsBody> CreateBody(Entity entity, uint32_t mode) = 0;
    virtual void DestroyBody(Entity entity) = 0;
    virtual Ref<CharacterController> CreateCharacterController(Entity entity) = 0;
    virtual void DestroyCharacterController(Entity entity) = 0;
};

} // namespace Tovin
