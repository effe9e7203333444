#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Brenn/InteropArray.h"
#include "Brenn/String.h"

namespace Brenn {
class Type;
}

namespace Tovin::InternalCalls {

// The records the internal calls exchange with C# (Tovin.InternalCalls), in the layouts both sides share.

// Tovin.Transform: translation, Euler rotation in radians, scale.
struct TransformRecord {
    glm::vec3 Translation;
    glm::vec3 Rotation;
    glm::vec3 Scale;
};

// Tovin.NativeObject: a managed object's GC handle and its type; the null object is {null, null}.
struct ObjectRecord {
    void* Handle = nullptr;
    Brenn::Type* ObjectType = nullptr;
};

static_assert(sizeof(glm::vec2) == 8 && sizeof(glm::vec3) == 12 && sizeof(glm::vec4) == 16);
static_assert(sizeof(glm::mat4) == 64 && sizeof(glm::quat) == 16);
// C# reads a quaternion as x, y, z, w and a matrix column after column.
static_assert(std::bit_cast<std::array<float, 4>>(glm::quat(4.0f, 1.0f, 2.0f, 3.0f)) == std::array<float, 4>{1, 2, 3, 4});
static_assert(sizeof(TransformRecord) == 36 && std::is_trivially_copyable_v<TransformRecord>);
static_assert(sizeof(ObjectRecord) == 16 && std::is_trivially_copyable_v<ObjectRecord>);
static_assert(sizeof(Brenn::String) == 16 && sizeof(Brenn::InteropArray<uint8_t>) == 32);

} // namespace Tovin::InternalCalls
