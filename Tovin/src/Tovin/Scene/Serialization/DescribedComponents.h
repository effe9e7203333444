#pragma once

// Components written and read through their key table (KeyTable.h) under their class name, each member
// read on its own. Include from .cpp files only: it brings in yaml-cpp.
#include <tuple>

#include "Tovin/Scene/Components/AnimationAudioComponents.h"
#include "Tovin/Scene/Serialization/KeyTable.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin {

class Entity;

template <typename T>
struct ComponentDescription;

template <>
struct ComponentDescription<AudioComponent> {
    static constexpr const char* ClassName = "AudioComponent";
    static inline const auto Members = std::make_tuple(
        Keys::Member<&AudioComponent::StartEvent>("StartEvent"),
        Keys::Member<&AudioComponent::StartCommandID>("StartCommandID").As<Audio::CommandID>(),
        Keys::Member<&AudioComponent::PlayOnAwake>("PlayOnAwake"),
        Keys::Member<&AudioComponent::StopIfEntityDestroyed>("StopIfEntityDestroyed"),
        Keys::Member<&AudioComponent::VolumeMultiplier>("VolumeMultiplier"),
        Keys::Member<&AudioComponent::PitchMultiplier>("PitchMultiplier"),
        Keys::Member<&AudioComponent::AutoDestroy>("AutoDestroy"));
};

template <>
struct ComponentDescription<AudioListenerComponent> {
    static constexpr const char* ClassName = "AudioListenerComponent";
    static inline const auto Members = std::make_tuple(
        Keys::Member<&AudioListenerComponent::Active>("Active"),
        Keys::Member<&AudioListenerComponent::ConeInnerAngleInRadians>("ConeInnerAngleInRadians"),
        Keys::Member<&AudioListenerComponent::ConeOuterAngleInRadians>("ConeOuterAngleInRadians"),
        Keys::Member<&AudioListenerComponent::ConeOuterGain>("ConeOuterGain"));
};

// The class-name key and the member map; wrap puts an enclosing map around them. Returns true.
template <typename T>
bool SerializeDescribed(const T& component, YAML::Emitter& out, bool wrap);
// From the map holding the class-name key, or from the component's own node when it carries the class
// name as its tag. A member that does not convert keeps its value and is reported on the console log;
// true when every member present was read.
template <typename T>
bool DeserializeDescribed(T& component, YAML::Node node);
// Adds the component, filled from the entity's node, when the node holds its class-name key.
template <typename T>
void DeserializeComponent(Entity entity, YAML::Node entityNode);

} // namespace Tovin
