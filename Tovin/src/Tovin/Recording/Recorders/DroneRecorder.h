#pragma once

#include "Tovin/Recording/Recorders/DataRecorder.h"

namespace Tovin::Data {

// Records every drone of the scene: a row per drone and step holding its 30 telemetry values
// ("observation.state") and an empty action list.
class DroneRecorder : public DataRecorder {
public:
    using DataRecorder::DataRecorder;

    static constexpr size_t FeatureCount = 30;
    // The telemetry features in row order ("PN", "PE", ... "MagZ").
    static const char* const Features[FeatureCount];

    void BuildColumns() override;
    void RecordStep(const StepContext& tick) override;
};

} // namespace Tovin::Data
