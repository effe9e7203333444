#include "Tovin/Audio/MiniAudioEngine.h"

#include <yaml-cpp/yaml.h>

namespace Tovin {

void MiniAudioEngine::SerializeSceneSettings(YAML::Emitter& out, Scene*)
{
    out << YAML::Key << "SceneAudio" << YAML::Value << YAML::BeginMap << YAML::EndMap;
}

void MiniAudioEngine::DeserializeSceneSettings(const YAML::Node&) {}

} // namespace Tovin
