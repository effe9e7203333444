#include "Tovin/Scene/Serialization/DescribedComponents.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin {

namespace {

template <typename T, typename C>
void WriteMember(YAML::Emitter& out, const C& component, const Member<T, C>& member)
{
    out << YAML::Key << member.Name << YAML::Value << component.*member.Field;
}

template <typename C>
void WriteMember(YAML::Emitter& out, const C& component, const CommandIDMember& member)
{
    out << YAML::Key << member.Name << YAML::Value << YAML::Node(Audio::CommandID(component.*member.Field));
}

template <typename T, typename C>
void ReadMember(YAML::Node node, C& component, const Member<T, C>& member)
{
    component.*member.Field = node.as<T>();
}

template <typename C>
void ReadMember(YAML::Node node, C& component, const CommandIDMember& member)
{
    component.*member.Field = node.as<Audio::CommandID>().ID;
}

} // namespace

template <typename T>
bool SerializeDescribed(const T& component, YAML::Emitter& out, bool wrap)
{
    if (wrap)
        out << YAML::BeginMap;
    out << YAML::Key << ComponentDescription<T>::ClassName << YAML::Value << YAML::BeginMap;
    std::apply([&](const auto&... member) { (WriteMember(out, component, member), ...); },
               ComponentDescription<T>::Members);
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
    std::apply(
        [&](const auto&... member) {
            auto read = [&](const auto& m) {
                if (!componentNode.IsMap())
                    return;
                YAML::Node value = componentNode[m.Name];
                if (!value.IsDefined())
                    return;
                try {
                    ReadMember(value, component, m);
                } catch (const std::exception& e) {
                    TV_CONSOLE_LOG_ERROR("{}", e.what()); // shown in the in-engine console
                    allRead = false;
                }
            };
            (read(member), ...);
        },
        ComponentDescription<T>::Members);
    return allRead;
}

template <typename T>
void DeserializeComponent(Entity entity, YAML::Node entityNode)
{
    YAML::Node node = entityNode[ComponentDescription<T>::ClassName];
    if (!node.IsDefined())
        return;
    T component;
    DeserializeDescribed(component, entityNode);
    entity.AddComponent<T>(component);
}

template bool SerializeDescribed<AudioComponent>(const AudioComponent&, YAML::Emitter&, bool);
template bool SerializeDescribed<AudioListenerComponent>(const AudioListenerComponent&, YAML::Emitter&, bool);
template bool DeserializeDescribed<AudioComponent>(AudioComponent&, YAML::Node);
template bool DeserializeDescribed<AudioListenerComponent>(AudioListenerComponent&, YAML::Node);
template void DeserializeComponent<AudioComponent>(Entity, YAML::Node);
template void DeserializeComponent<AudioListenerComponent>(Entity, YAML::Node);

} // namespace Tovin
