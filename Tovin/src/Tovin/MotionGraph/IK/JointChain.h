#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct mjModel_;

namespace Tovin::MotionGraph {

// The actuated joints from an end effector (a body or a site) up to a chain root, with their qpos and qvel
// addresses, root side first. Indices follow the body-or-site convention of the graph's pins: <= 0 names
// nothing, below nbody a body, otherwise the site (index - nbody), which stands for the body carrying it.
struct JointChain {
    std::vector<int32_t> Joints;
    std::vector<int32_t> QposAddresses; // every position coordinate of every joint, in Joints order (each list
                                        // is gathered end first and reversed as a whole)
    std::vector<int32_t> DofAddresses;  // every degree of freedom of every joint, in Joints order
    std::vector<int32_t> Bodies;        // bodies the walk visited; the first may contribute no joint
    std::vector<double> Solution;       // one stored position per entry of QposAddresses
    bool EndIsSite = false;
    int32_t EndId = 0;    // body id, or site id when EndIsSite
    int32_t RootBody = 0; // the chain-root body when the walk reached it, else 0
    int32_t MidBody = 0;  // Bodies[size / 2], 0 when Bodies is empty

    // Walks from the end effector's body towards the world, taking each body's joints while every one of them
    // is actuated; stops at the first body with an unactuated joint (listed, none of its joints taken), at the
    // chain root or at the world. A missing model or an index naming nothing gives an empty chain.
    void Build(const mjModel_* model, int32_t endEffector, int32_t chainRoot);

    // The joints an actuator can drive into a pose: joint transmissions of position servos and plain motors
    // (not pure velocity servos) and every joint wrapped by an actuated tendon; muscles never count.
    // Indexed by joint id.
    static std::vector<bool> ActuatedJoints(const mjModel_* model);

    // The joint wraps of a tendon as (joint id, coefficient); an id outside the model gives nothing.
    static std::vector<std::pair<int32_t, double>> CollectTendonJoints(const mjModel_* model, int32_t tendon);
};

} // namespace Tovin::MotionGraph
