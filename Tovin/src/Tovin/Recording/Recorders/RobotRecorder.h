#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Tovin/Recording/Recorders/DataOrchestrator.h"
#include "Tovin/Recording/Recorders/DataRecorder.h"

struct mjModel_;
struct mjData_;

namespace Tovin::Data {

// Records the MuJoCo roots of the scene that have a joint an actuator drives (a pendulum or a prop beside
// the robot records nothing), a row per root and step: the positions of the joints an actuator drives ("observation.state", labelled with the actuators' names) and every actuator's control, mapped
// onto its joint's range where both ranges are known ("action").
class RobotRecorder : public DataRecorder {
public:
    using DataRecorder::DataRecorder;

    void BuildColumns() override;
    void RecordStep(const StepContext& tick) override;

protected:
    // The full recorder records every joint and names the undriven ones itself.
    virtual bool RecordsAllJoints() const { return false; }
    virtual std::string UndrivenJointLabel(const std::string& jointName) const { return jointName; }

    struct Root {
        int64_t Entity;
        const mjModel_* Model;
        const mjData_* Data; // null for an instance without data
    };
    // The recorded roots whose component holds an instance with a model, in the view's order.
    std::vector<Root> Roots();

private:
    // Every root for the full recorder; the ones with an actuated joint for the robot recorder.
    bool RecordsRoot(const mjModel_* model);
    const ActuatedJointMask& MaskOf(const mjModel_* model);
    const std::vector<ActionRangeMap>& MapsOf(const mjModel_* model);

    std::unordered_map<const mjModel_*, ActuatedJointMask> m_JointMaskCache;
    std::unordered_map<const mjModel_*, std::vector<ActionRangeMap>> m_ActionMapCache;
};

} // namespace Tovin::Data
