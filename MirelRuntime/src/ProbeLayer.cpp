/*
 * Logs the project path on attach and the number of counted updates on detach, opening nothing in
 * between.
 */
#include "ProbeLayer.h"

#include "Tovin/Core/Log.h"

namespace Tovin {

void ProbeLayer::OnAttach() { TV_CORE_INFO_TAG("Core", "Project directory {} (not opened: no runtime layer yet)", m_ProjectDirectory.string()); }

void ProbeLayer::OnDetach() { TV_CORE_INFO_TAG("Core", "Ran {} frames", m_FrameCount); }

} // namespace Tovin
