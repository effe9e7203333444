/*
 * Records one row per multirotor drone and step, made of the controller's values as observations
 * and no actions. BuildColumns names the columns for each drone, and RecordStep appends the values
 * to the batch that the base class's Tick has obtained.
 */
#include "Tovin/Recording/Recorders/DroneRecorder.h"

#include <fmt/format.h>

#include "Tovin/Scene/Scene.h"

namespace Tovin::Data {

// The order is shared with the values array in RecordStep, which is matched by position alone: a
// feature added, removed or moved here needs the same change there.
const char* const DroneRecorder::Features[FeatureCount] = {
    "PN",    "PE",      "PD",       "VN",     "VE",    "VD",    "Roll",  "Pitch", "Yaw",  "AccX",
    "AccY",  "AccZ",    "GyrX",     "GyrY",   "GyrZ",  "DesRoll", "DesPitch", "DesYaw", "DVelX", "DVelY",
    "DAcX",  "DAcY",    "SPD",      "GCrs",   "TimeUS", "WPDst", "WPBrg", "MagX",  "MagY", "MagZ"};

void DroneRecorder::BuildColumns()
{
    DataState& state = *m_ObserverState;
    // Emptied first, so building again does not append a second set of names.
    state.ObservationNames.clear();
    state.RawNames.clear();
    state.ActionNames.clear();
    if (!m_OwnerScene)
        return;
    Registry& registry = m_OwnerScene->GetRegistry();
    const auto view = registry.View<TagComponent, IDComponent, MultirotorDroneControllerComponent>();
    // At least 1, even in a scene without drones.
    state.EntityCount = std::max<uint64_t>(1, view.SizeHint());
    view.Each([&](EntityHandle, TagComponent& tag, IDComponent& id, MultirotorDroneControllerComponent&) {
        for (const char* feature : Features) {
            state.ObservationNames.push_back(fmt::format("{}_{}", tag.Tag, feature));
            // Each column gets two names: a drone tagged Quad with ID 42 gives Quad_PN and 42_PN.
            state.RawNames.push_back(fmt::format("{}_{}", uint64_t(id.ID), feature));
        }
    });
}

void DroneRecorder::RecordStep(const StepContext&)
{
    if (!m_OwnerScene || !m_CurrentBatch)
        return;
    TimeSliceBuffer& batch = *m_CurrentBatch;
    m_OwnerScene->GetAllEntitiesWith<MultirotorDroneControllerComponent>().Each(
        [&](EntityHandle handle, MultirotorDroneControllerComponent& d) {
            AppendRowIdentity(batch, int64_t(uint64_t(Entity(handle, m_OwnerScene).GetUUID())));
            const double values[FeatureCount] = {
                d.PN,    d.PE,     d.PD,      d.VN,     d.VE,    d.VD,    d.Roll,  d.Pitch,   d.Yaw,     d.AccX,
                d.AccY,  d.AccZ,   d.GyrX,    d.GyrY,   d.GyrZ,  d.DesRoll, d.DesPitch, d.DesYaw, d.DVelX, d.DVelY,
                d.DAcX,  d.DAcY,   d.SPD,     d.GCrs,   double(d.TimeUS), d.WPDst, d.WPBrg, d.MagX, d.MagY, d.MagZ};
            batch.Observations.insert(batch.Observations.end(), std::begin(values), std::end(values));
            // Offsets mark where each row ends. In an empty batch two drones with 30 values each
            // add 30 and 60, while the action offset repeats unchanged, giving each row an empty
            // action list.
            batch.ObservationOffsets.push_back(int32_t(batch.Observations.size()));
            batch.ActionOffsets.push_back(int32_t(batch.Actions.size()));
        });
}

} // namespace Tovin::Data
