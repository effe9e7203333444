/*
 * Writes and reads the audio components as a class-name key over a map of members, driven by the
 * rows in ComponentDescription. Writing walks the rows with Keys::Write. Reading first finds the
 * component's node and then tries each row by itself, so a bad value costs one member.
 * DeserializeComponent builds on this to put a filled component on an entity.
 */
#include "Tovin/Scene/Serialization/DescribedComponents.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin {

template <typename T>
bool SerializeDescribed(const T& component, YAML::Emitter& out, bool wrap)
{
    if (wrap)
        out << YAML::BeginMap;
    out << YAML::Key << ComponentDescription<T>::ClassName << YAML::Value << YAML::BeginMap;
    Keys::Write(out, component, ComponentDescription<T>::Members);
    out << YAML::EndMap;
    if (wrap)
        out << YAML::EndMap;
    return true;
}

template <typename T>
bool DeserializeDescribed(T& component, YAML::Node node)
{
    if (!node.IsDefined())
        return false;
    YAML::Node componentNode;
    if (node.IsMap())
        componentNode = node[ComponentDescription<T>::ClassName];
    else if (node.Tag() == ComponentDescription<T>::ClassName)
        componentNode = node;
    else
        return false;
    if (!componentNode.IsDefined() || componentNode.IsNull())
        return false;

    bool allRead = true;
    // A scalar or a list has no members to read, so the component keeps its values and the result
    // is still true.
    if (!componentNode.IsMap())
        return allRead;
    const Keys::MapKeys keys(componentNode);
    // EachRow is used instead of Keys::Read because the try block must surround a single row;
    // around the whole walk, the first error would drop the members after it.
    Keys::EachRow(ComponentDescription<T>::Members, [&](const auto& member) {
        try {
            member.Read(keys, component);
        } catch (const std::exception& e) {
            TV_CONSOLE_LOG_ERROR("{}", e.what()); // shown in the in-engine console
            allRead = false;
        }
    });
    return allRead;
}

template <typename T>
void DeserializeComponent(Entity entity, YAML::Node entityNode)
{
    YAML::Node node = entityNode[ComponentDescription<T>::ClassName];
    if (!node.IsDefined())
        return;
    T component;
    // The result is not used: a null block returns false here, yet the entity still gets a
    // component with its initial values.
    DeserializeDescribed(component, entityNode);
    entity.AddComponent<T>(component);
}

// The template bodies live in this .cpp, so a newly described component type needs its own three
// instantiations here to link.
template bool SerializeDescribed<AudioComponent>(const AudioComponent&, YAML::Emitter&, bool);
template bool SerializeDescribed<AudioListenerComponent>(const AudioListenerComponent&, YAML::Emitter&, bool);
template bool DeserializeDescribed<AudioComponent>(AudioComponent&, YAML::Node);
template bool DeserializeDescribed<AudioListenerComponent>(AudioListenerComponent&, YAML::Node);
template void DeserializeComponent<AudioComponent>(Entity, YAML::Node);
template void DeserializeComponent<AudioListenerComponent>(Entity, YAML::Node);

} // namespace Tovin
