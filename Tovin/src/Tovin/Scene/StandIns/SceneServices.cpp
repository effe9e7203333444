#include "Tovin/Scene/StandIns/SceneServices.h"

#include <fmt/format.h>

namespace Tovin {

std::vector<std::string>& StandInLog::Events()
{
    // Never destroyed: a scene held in a static may still log here while the process exits.
    static auto* s_Events = new std::vector<std::string>();
    return *s_Events;
}

void MiniAudioEngine::OnSceneDestruct(UUID sceneID)
{
    StandInLog::Events().push_back(fmt::format("OnSceneDestruct {}", uint64_t(sceneID)));
}

} // namespace Tovin
