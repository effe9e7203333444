#pragma once

#include <optional>
#include <string>

#include "Tovin/Recording/DataState.h"

namespace Tovin {

// Why a recording configuration cannot arm a session, as "Recording configuration refused: <field> =
// <value> (<rule>)", or none. Checks what the session would use: the divisors of the file numbering, the
// data rate, the cameras (names become directory names, sizes must suit 4:2:0 video and stay bounded) and, with
// discarding, the held-episode pool for the planned columns.
std::optional<std::string> FindRecordingRefusal(const ObserverConfig& config);
std::optional<std::string> FindPoolRefusal(const ObserverConfig& config, const DataState& plannedColumns);

// The largest camera side, and the most pixels all of a session's cameras may render per frame: each
// camera keeps several frames in flight, in half floats, on the device and in host memory.
inline constexpr uint32_t MaxCameraSide = 4096;
inline constexpr uint64_t MaxSessionCameraPixels = uint64_t(4096) * 4096 * 4;

// The largest pool of held episode batches a session may allocate.
inline constexpr double MaxHeldPoolMegabytes = 1024.0;

} // namespace Tovin
