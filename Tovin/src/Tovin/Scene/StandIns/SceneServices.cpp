#include "Tovin/Scene/StandIns/SceneServices.h"

#include <fmt/format.h>

namespace Tovin {

std::vector<std::string>& StandInLog::Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

void MiniAudioEngine::OnSceneDestruct(UUID sceneID)
{
    StandInLog::Events().push_back(fmt::format("OnSceneDestruct {}", uint64_t(sceneID)));
}

} // namespace Tovin
