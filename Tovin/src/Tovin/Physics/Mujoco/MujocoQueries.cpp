/*
 * Answers read-only questions about an instance: ids by name, body and site motion, and contacts.
 * The id lookups need just the model, while the rest also need simulation data and return zero,
 * identity, false or an empty pose without it. Values come from arrays that MuJoCo fills as it
 * computes, so they are as recent as its last computation. Several body queries can turn the
 * result from MuJoCo's axes to the engine's.
 */
#include <algorithm>
#include <cmath>

#include <mujoco/mujoco.h>

#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"

namespace Tovin {

namespace {

glm::vec3 ToVec3(const double* v) { return glm::vec3(float(v[0]), float(v[1]), float(v[2])); }

bool InRange(int32_t index, int count) { return index >= 0 && index < count; }

} // namespace

// -1 stands both for an unknown name and for a missing model, and the range checks in the queries
// below turn it away.
int32_t MujocoSceneInstance::GetBodyID(const std::string& name) const
{
    return m_Model ? mj_name2id(m_Model, mjOBJ_BODY, name.c_str()) : -1;
}

int32_t MujocoSceneInstance::GetGeomID(const std::string& name) const
{
    return m_Model ? mj_name2id(m_Model, mjOBJ_GEOM, name.c_str()) : -1;
}

int32_t MujocoSceneInstance::GetSiteID(const std::string& name) const
{
    return m_Model ? mj_name2id(m_Model, mjOBJ_SITE, name.c_str()) : -1;
}

glm::vec3 MujocoSceneInstance::GetBodyPosition(int32_t body, bool engineAxes) const
{
    if (!HasSimulation() || !InRange(body, m_Model->nbody))
        return glm::vec3(0.0f);
    const glm::vec3 position = ToVec3(m_Data->xpos + 3 * body);
    return engineAxes ? MjToEngineRotation * position : position;
}

glm::quat MujocoSceneInstance::GetBodyOrientation(int32_t body, bool engineAxes) const
{
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (HasSimulation() && InRange(body, m_Model->nbody)) {
        const double* q = m_Data->xquat + 4 * body;
        // MuJoCo stores quaternions as w, x, y, z, the order this glm constructor takes.
        rotation = glm::quat(float(q[0]), float(q[1]), float(q[2]), float(q[3]));
    }
    // The turn is applied on the left, so it changes the world axes and leaves the body's local
    // axes as MuJoCo has them. The identity used for an invalid body is turned as well.
    return engineAxes ? MjToEngineRotation * rotation : rotation;
}

// cvel is [angular, linear] about the subtree centre of mass of the body's root; the origin moves with
// v + w x (p - c).
glm::vec3 MujocoSceneInstance::GetBodyVelocity(int32_t body, bool engineAxes) const
{
    if (!HasSimulation() || !InRange(body, m_Model->nbody))
        return glm::vec3(0.0f);
    const double* cvel = m_Data->cvel + 6 * body;
    const double* p = m_Data->xpos + 3 * body;
    // The reference point belongs to the root of the body's tree, not to the body itself, so the
    // lookup goes through body_rootid.
    const double* c = m_Data->subtree_com + 3 * m_Model->body_rootid[body];
    const double r[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    double wr[3];
    // With w = (0, 0, 2) and r = (1, 0, 0) this adds (0, 2, 0) to the linear part.
    mju_cross(wr, cvel, r);
    const double v[3] = {cvel[3] + wr[0], cvel[4] + wr[1], cvel[5] + wr[2]};
    const glm::vec3 velocity = ToVec3(v);
    return engineAxes ? MjToEngineRotation * velocity : velocity;
}

glm::vec3 MujocoSceneInstance::GetBodyAngularVelocity(int32_t body, bool engineAxes) const
{
    if (!HasSimulation() || !InRange(body, m_Model->nbody))
        return glm::vec3(0.0f);
    // Angular velocity is the same at each point of a rigid body, so no offset term is needed; it
    // fills the first three of the six numbers.
    const glm::vec3 velocity = ToVec3(m_Data->cvel + 6 * body);
    return engineAxes ? MjToEngineRotation * velocity : velocity;
}

glm::vec3 MujocoSceneInstance::GetSitePositionMj(int32_t site) const
{
    if (!HasSimulation() || !InRange(site, m_Model->nsite))
        return glm::vec3(0.0f);
    return ToVec3(m_Data->site_xpos + 3 * site);
}

glm::vec3 MujocoSceneInstance::GetSiteLinearVelocityMj(int32_t site) const
{
    if (!HasSimulation() || !InRange(site, m_Model->nsite))
        return glm::vec3(0.0f);
    mjtNum velocity[6];
    // The last argument, 0, asks for world-aligned axes rather than the site's own. The result is
    // angular first, so the linear part starts at 3.
    mj_objectVelocity(m_Model, m_Data, mjOBJ_SITE, site, velocity, 0);
    return ToVec3(velocity + 3);
}

bool MujocoSceneInstance::IsGeomInContact(int32_t geom) const
{
    if (!HasSimulation() || !InRange(geom, m_Model->ngeom))
        return false;
    // Each listed contact counts, including those that carry no force; GetGeomContactForce skips
    // those without constraint rows.
    for (int i = 0; i < m_Data->ncon; i++) {
        const mjContact& contact = m_Data->contact[i];
        if (contact.geom1 == geom || contact.geom2 == geom)
            return true;
    }
    return false;
}

// Adds up the absolute values of constraint rows, which is not the length of a force vector: rows
// 3, -4 and 0 give 7, not 5.
float MujocoSceneInstance::GetGeomContactForce(int32_t geom) const
{
    if (!HasSimulation() || !InRange(geom, m_Model->ngeom))
        return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < m_Data->ncon; i++) {
        const mjContact& contact = m_Data->contact[i];
        // A negative efc_address marks a contact that has no rows in the constraint solver.
        if ((contact.geom1 != geom && contact.geom2 != geom) || contact.efc_address < 0 || contact.dim <= 0)
            continue;
        // The second bound keeps the read within the nefc active rows.
        for (int k = 0; k < contact.dim && contact.efc_address + k < m_Data->nefc; k++)
            sum += std::abs(m_Data->efc_force[contact.efc_address + k]);
    }
    return float(sum);
}

bool MujocoSceneInstance::HasNonFootGroundContact(const int32_t* allowedGeoms, int32_t count) const
{
    if (!HasSimulation())
        return false;
    // A null list or a count of 0 gives an empty range, so any contact between the robot and the
    // world is then reported.
    const int32_t* allowedEnd = allowedGeoms && count > 0 ? allowedGeoms + count : allowedGeoms;
    const int* bodyOf = m_Model->geom_bodyid;
    // The contact points of one geom pair come one after another: a foot found once is not looked up again.
    int32_t lastAllowed = -1;
    for (int i = 0; i < m_Data->ncon; i++) {
        const mjContact& contact = m_Data->contact[i];
        // Body 0 is the world, so ground here means every geom fixed directly to it, walls
        // included.
        const bool worldFirst = bodyOf[contact.geom1] == 0;
        if (worldFirst == (bodyOf[contact.geom2] == 0))
            continue; // both on the robot, or both on the world
        // The geom that is not on the world is the one looked up in the allowed list.
        const int32_t geom = worldFirst ? contact.geom2 : contact.geom1;
        if (geom == lastAllowed)
            continue;
        if (std::find(allowedGeoms, allowedEnd, geom) == allowedEnd)
            return true;
        lastAllowed = geom;
    }
    return false;
}

MujocoPose MujocoSceneInstance::GetGeomWorldPose(int32_t geom) const
{
    if (!HasSimulation() || !InRange(geom, m_Model->ngeom))
        return {};
    return ConvertPoseToEngine(m_Data->geom_xpos + 3 * geom, m_Data->geom_xmat + 9 * geom, false);
}

} // namespace Tovin
