/*
 * Turns a Box2D ray cast into engine results: Raycast gives the world a callback, which appends
 * one entry per reported fixture and finds its entity through the body's user data.
 */
#include "Tovin/Physics/Physics2D.h"

#include <box2d/box2d.h>
#include <glm/geometric.hpp>

#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

// Reports every fixture: returning 1 keeps the whole segment.
class RayCastCallback final : public b2RayCastCallback {
public:
    RayCastCallback(const Ref<Scene>& scene, std::vector<Raycast2DResult>& results, const glm::vec2& point1, const glm::vec2& point2)
        : m_Scene(scene), m_Results(results), m_Length(glm::length(point2 - point1))
    {
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        // The user data's pointer field carries the entity's UUID as an integer; it is not an
        // address to dereference.
        const UUID id = UUID(uint64_t(fixture->GetBody()->GetUserData().pointer));
        // The fraction is relative to the whole segment: length 10 with fraction 0.25 gives
        // distance 2.5.
        m_Results.push_back({m_Scene->GetEntityWithUUID(id), {point.x, point.y}, {normal.x, normal.y}, m_Length * fraction});
        return 1.0f;
    }

private:
    Ref<Scene> m_Scene;
    // Refers to Raycast's local vector, so the callback must not outlive that call.
    std::vector<Raycast2DResult>& m_Results;
    float m_Length;
};

} // namespace

std::vector<Raycast2DResult> Physics2D::Raycast(const Ref<Scene>& scene, const glm::vec2& point1, const glm::vec2& point2)
{
    std::vector<Raycast2DResult> results;
    b2World* world = scene->GetBox2DWorld();
    if (!world)
        return results;
    RayCastCallback callback(scene, results, point1, point2);
    world->RayCast(&callback, {point1.x, point1.y}, {point2.x, point2.y});
    return results;
}

} // namespace Tovin
