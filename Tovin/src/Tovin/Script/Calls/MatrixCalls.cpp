#include <glm/gtc/matrix_transform.hpp>

#include "InternalCalls.g.h"
#include "Tovin/Script/Calls/TransformMath.h"
#include "Tovin/Script/ScriptCall.h"

// Transform and matrix arithmetic for scripts. A null pointer, argument or result, is refused with a
// warning and nothing is written.
namespace Tovin::InternalCalls {

// b is applied first.
void Transform_Multiply(TransformRecord* a, TransformRecord* b, TransformRecord* result)
{
    ScriptCall call("Transform_Multiply");
    if (call.NotNull(a, "a") && call.NotNull(b, "b") && call.NotNull(result, "result"))
        TransformMath::ToRecord(TransformMath::ToMatrix(*a) * TransformMath::ToMatrix(*b), *result);
}

void Transform_Inverse(TransformRecord* transform, TransformRecord* result)
{
    ScriptCall call("Transform_Inverse");
    if (call.NotNull(transform, "transform") && call.NotNull(result, "result"))
        TransformMath::ToRecord(glm::inverse(TransformMath::ToMatrix(*transform)), *result);
}

void Matrix4_LookAt(glm::vec3* eye, glm::vec3* center, glm::vec3* up, glm::mat4* result)
{
    ScriptCall call("Matrix4_LookAt");
    if (call.NotNull(eye, "eye") && call.NotNull(center, "center") && call.NotNull(up, "up") &&
        call.NotNull(result, "result"))
        *result = glm::lookAtRH(*eye, *center, *up);
}

void Matrix4_Inverse(glm::mat4* matrix, glm::mat4* result)
{
    ScriptCall call("Matrix4_Inverse");
    if (call.NotNull(matrix, "matrix") && call.NotNull(result, "result"))
        *result = glm::inverse(*matrix);
}

// No division by w.
void Matrix4_MultiplyPoint(glm::mat4* matrix, glm::vec3* point, glm::vec3* result)
{
    ScriptCall call("Matrix4_MultiplyPoint");
    if (call.NotNull(matrix, "matrix") && call.NotNull(point, "point") && call.NotNull(result, "result"))
        *result = glm::vec3(*matrix * glm::vec4(*point, 1.0f));
}

void Matrix4_MultiplyVector(glm::mat4* matrix, glm::vec3* direction, glm::vec3* result)
{
    ScriptCall call("Matrix4_MultiplyVector");
    if (call.NotNull(matrix, "matrix") && call.NotNull(direction, "direction") && call.NotNull(result, "result"))
        *result = glm::vec3(*matrix * glm::vec4(*direction, 0.0f));
}

} // namespace Tovin::InternalCalls
