#pragma once

// Components written and read through a member table instead of hand-written key code. Include from .cpp
// files only: it brings in yaml-cpp.
#include <tuple>

#include <yaml-cpp/yaml.h>

#include "Tovin/Scene/Components/AnimationAudioComponents.h"

namespace Tovin {

class Entity;

template <typename T>
struct ComponentDescription;

// A member stored as an audio command ID (its u32 value).
struct CommandIDMember {
    const char* Name;
    uint32_t AudioComponent::*Field;
};

template <typename T, typename C>
struct Member {
    const char* Name;
    T C::*Field;
};

template <>
struct ComponentDescription<AudioComponent> {
    static constexpr const char* ClassName = "AudioComponent";
    static constexpr auto Members = std::make_tuple(
        Member<std::string, AudioComponent>{"StartEvent", &AudioComponent::StartEvent},
        CommandIDMember{"StartCommandID", &AudioComponent::StartCommandID},
        Member<bool, AudioComponent>{"PlayOnAwake", &AudioComponent::PlayOnAwake},
        Member<bool, AudioComponent>{"StopIfEntityDestroyed", &AudioComponent::StopIfEntityDestroyed},
        Member<float, AudioComponent>{"VolumeMultiplier", &AudioComponent::VolumeMultiplier},
        Member<float, AudioComponent>{"PitchMultiplier", &AudioComponent::PitchMultiplier},
        Member<bool, AudioComponent>{"AutoDestroy", &AudioComponent::AutoDestroy});
};

template <>
struct ComponentDescription<AudioListenerComponent> {
    static constexpr const char* ClassName = "AudioListenerComponent";
    static constexpr auto Members = std::make_tuple(
        Member<bool, AudioListenerComponent>{"Active", &AudioListenerComponent::Active},
        Member<float, AudioListenerComponent>{"ConeInnerAngleInRadians", &AudioListenerComponent::ConeInnerAngleInRadians},
        Member<float, AudioListenerComponent>{"ConeOuterAngleInRadians", &AudioListenerComponent::ConeOuterAngleInRadians},
        Member<float, AudioListenerComponent>{"ConeOuterGain", &AudioListenerComponent::ConeOuterGain});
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
