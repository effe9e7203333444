/*
 * Stores graph input values as a map from numeric id to plain value, and puts them back into live
 * inputs. The map holds no type, so Read takes the kind from the input that the find callback
 * returns and converts the text to it. When there is no instance to read into, KeepUnread holds
 * the map as text and WriteUnread emits it again under the same key.
 */
#include "Tovin/NodeGraph/GraphInputsYAML.h"

#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::GraphInputsYAML {

namespace {

constexpr const char* Vec3ClassName = "vec<3,float,0>";

bool IsVec3(const GraphValue::ValueView& value)
{
    return value.IsObjectWithClassName(Vec3ClassName) && value.Size() >= 3;
}

void ReadValue(YAML::Node node, GraphValue::ValueView value)
{
    if (value.IsBool())
        value.Set(node.as<bool>());
    else if (value.IsInt32())
        value.Set(node.as<int32_t>());
    else if (value.IsInt64())
        value.Set(node.as<int64_t>());
    else if (value.IsFloat32())
        value.Set(node.as<float>());
    else if (value.IsFloat64())
        value.Set(node.as<double>());
    else if (IsVec3(value)) {
        // Converted whole before the first Set, so a conversion that throws leaves all three
        // components unchanged.
        const glm::vec3 vector = node.as<glm::vec3>();
        for (uint32_t i = 0; i < 3; i++)
            value[i].Set(vector[int(i)]);
    }
}

} // namespace

void Write(YAML::Emitter& out, const std::vector<std::pair<uint32_t, GraphValue::ValueView>>& inputs)
{
    out << YAML::Key << "GraphInputs" << YAML::Value << YAML::BeginMap;
    for (const auto& [id, value] : inputs) {
        if (value.IsVoid())
            continue;
        out << YAML::Key << id << YAML::Value;
        // The kinds match the branches of ReadValue. The final 0 stands for a kind ReadValue has
        // no branch for, so reading it back changes nothing.
        if (value.IsBool())
            out << value.GetBool();
        else if (value.IsInt32())
            out << value.GetInt32();
        else if (value.IsInt64())
            out << value.GetInt64();
        else if (value.IsFloat32())
            out << value.GetFloat32();
        else if (value.IsFloat64())
            out << value.GetFloat64();
        else if (IsVec3(value))
            out << glm::vec3(value[0u].GetFloat32(), value[1u].GetFloat32(), value[2u].GetFloat32());
        else
            out << int32_t(0);
    }
    out << YAML::EndMap;
}

void WriteUnread(YAML::Emitter& out, const std::string& text)
{
    YAML::Node kept = YAML::Load(text);
    kept.SetStyle(YAML::EmitterStyle::Block); // as a map written from an instance
    out << YAML::Key << "GraphInputs" << YAML::Value << kept;
}

std::string KeepUnread(YAML::Node map)
{
    YAML::Emitter text;
    text << map;
    return text.c_str();
}

void Read(YAML::Node map, const std::function<std::optional<GraphValue::ValueView>(uint32_t)>& find, const Messages& messages)
{
    for (auto pair : map) {
        // Outside the try: a key such as "abc" throws out of Read, with the entries before it
        // already applied.
        const uint32_t id = pair.first.as<uint32_t>();
        const std::optional<GraphValue::ValueView> input = find(id);
        if (!input) {
            TV_CORE_WARN(fmt::runtime(messages.NotFound), id);
            continue;
        }
        // Caught per entry, so "abc" for an int32 input is logged and the next entries are still
        // read.
        try {
            ReadValue(pair.second, *input);
        } catch (const YAML::Exception& e) {
            TV_CORE_WARN(fmt::runtime(messages.Unreadable), id, e.msg);
        }
    }
}

} // namespace Tovin::GraphInputsYAML
