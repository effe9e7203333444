#include "Tovin/Audio/MiniAudioEngine.h"

#include <array>

#include <yaml-cpp/yaml.h>

#include "Tovin/Audio/DSP/Reverb.h"

namespace Tovin {

namespace {

// The master reverb parameters the scene file keeps, in file order.
constexpr std::array<uint32_t, 4> SceneReverbParameters { 0, 2, 3, 4 };

} // namespace

// The reverb's parameters are set from the main thread: Reverb::SetParameter is safe while it renders.
void MiniAudioEngine::SerializeSceneAudio(YAML::Emitter& out)
{
    out << YAML::Key << "SceneAudio" << YAML::Value << YAML::BeginMap;
    if (const Audio::DSP::Reverb* reverb = s_Instance ? s_Instance->m_MasterReverb.get() : nullptr) {
        out << YAML::Key << "MasterReverb" << YAML::Value << YAML::BeginMap;
        for (uint32_t index : SceneReverbParameters)
            out << YAML::Key << Audio::DSP::Reverb::GetParameterName(index) << YAML::Value
                << reverb->GetParameter(index);
        out << YAML::EndMap;
    }
    out << YAML::EndMap;
}

void MiniAudioEngine::DeserializeSceneAudio(const YAML::Node& node)
{
    const YAML::Node reverbNode = node["MasterReverb"];
    Audio::DSP::Reverb* reverb = s_Instance ? s_Instance->m_MasterReverb.get() : nullptr;
    if (!reverbNode || reverbNode.IsNull() || !reverb)
        return;
    for (uint32_t index : SceneReverbParameters)
        reverb->SetParameter(index, reverbNode[Audio::DSP::Reverb::GetParameterName(index)].as<float>());
}

} // namespace Tovin
