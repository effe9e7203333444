/*
 * Turns each move or turn request into one recorded line of text and changes no state; a rotation
 * is written with w first, then x, y and z.
 */
#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Physics/PhysicsScene.h"

namespace Tovin {

// No character moves yet: the requests are recorded.
void CharacterController::Move(const glm::vec3& displacement)
{
    StandIns::StandInRecorder::Record(
        fmt::format("CharacterController::Move {} {} {}", displacement.x, displacement.y, displacement.z));
}

void CharacterController::Rotate(const glm::quat& rotation)
{
    StandIns::StandInRecorder::Record(
        fmt::format("CharacterController::Rotate {} {} {} {}", rotation.w, rotation.x, rotation.y, rotation.z));
}

} // namespace Tovin
