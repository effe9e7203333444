/*
 * Converts graph values to YAML and back. Each value becomes a map with a Type name and a Value,
 * and objects and arrays recurse through Encode on the way out and through Decode and
 * DecodeObjectAt on the way in. The type names and the null forms for empty containers must stay
 * the same on both sides, or written files no longer read back. The convert specializations at the
 * end plug this into yaml-cpp's own node conversions.
 */
#include "Tovin/Asset/GraphValueYAML.h"

#include <array>

namespace Tovin::GraphValueYAML {

using GraphValue::Kind;
using GraphValue::Value;
using GraphValue::ValueView;

namespace {
    // Objects of these classes that hold just an Int64 member named Value are written without a
    // Members map.
    constexpr std::array<std::string_view, 4> HandleClasses = { "AudioAsset", "UUID", "AnimationAsset", "MotionAsset" };

    bool IsHandleClass(std::string_view className)
    {
        for (std::string_view handleClass : HandleClasses) {
            if (className == handleClass)
                return true;
        }
        return false;
    }

    YAML::Node Encode(const ValueView& value);
    bool Decode(const YAML::Node& node, Value& value, int depth);
    bool DecodeObjectAt(const YAML::Node& node, Value& object, int depth);

    // Scalar kinds are written in flow style, objects and arrays in block style.
    YAML::Node Typed(const char* type, const YAML::Node& content, YAML::EmitterStyle::value style = YAML::EmitterStyle::Flow)
    {
        YAML::Node node(YAML::NodeType::Map);
        node["Type"] = type;
        node["Value"] = content;
        node.SetStyle(style);
        return node;
    }

    YAML::Node Encode(const ValueView& value)
    {
        switch (value.GetKind()) {
        // Void still gets a Value entry because Decode rejects a map without one; its content is
        // not looked at when read.
        case Kind::Void: return Typed("void", YAML::Node("null"));
        case Kind::Bool: return Typed("bool", YAML::Node(value.GetBool()));
        case Kind::Int32: return Typed("int", YAML::Node(value.GetInt32()));
        case Kind::Int64: return Typed("int64", YAML::Node(value.GetInt64()));
        case Kind::Float32: return Typed("float", YAML::Node(value.GetFloat32()));
        case Kind::Float64: return Typed("double", YAML::Node(value.GetFloat64()));
        case Kind::String: return Typed("string", YAML::Node(std::string(value.GetString())));
        case Kind::Object: return Typed("Object", EncodeObject(value), YAML::EmitterStyle::Block);
        default: return Typed("Array", EncodeArray(value), YAML::EmitterStyle::Block);
        }
    }

    bool Decode(const YAML::Node& node, Value& value, int depth)
    {
        if (!node.IsMap() || !node["Type"].IsDefined() || !node["Value"].IsDefined())
            return false;
        // Reset before the depth check, so a node nested too deeply leaves a void value. Depth
        // grows by one per container: for an array in an object in an array, the outer array is at
        // 0, the object at 1, the inner array at 2 and its elements at 3.
        value = Value();
        if (depth > MaxDecodeDepth)
            return false;
        const std::string type = node["Type"].as<std::string>();
        const YAML::Node content = node["Value"];
        if (type == "void")
            return true;
        if (type == "string")
            value = Value(content.as<std::string>());
        else if (type == "bool")
            value = Value(content.as<bool>());
        else if (type == "int")
            value = Value(content.as<int32_t>());
        else if (type == "int64")
            value = Value(content.as<int64_t>());
        else if (type == "float")
            value = Value(content.as<float>());
        else if (type == "double")
            value = Value(content.as<double>());
        else if (type == "Object")
            return DecodeObjectAt(content, value, depth + 1);
        else if (type == "Array") {
            value = GraphValue::CreateEmptyArray();
            bool ok = true;
            // EncodeArray writes an empty array as null, so content that is not a sequence reads
            // as no elements.
            const size_t count = content.IsSequence() ? content.size() : 0;
            for (size_t i = 0; i < count; ++i) {
                Value element;
                // Decode stands first so that it runs even after an earlier failure, which keeps
                // elements at their positions. With three elements and an unknown type in the
                // second, the array still has three, the second void, and the result is false.
                ok = Decode(content[i], element, depth + 1) && ok;
                value.AddArrayElement(element);
            }
            return ok;
        } else
            return false;
        return true;
    }

    bool DecodeObjectAt(const YAML::Node& node, Value& object, int depth)
    {
        if (!node.IsMap() || !node["ClassName"].IsDefined())
            return false;
        object = GraphValue::CreateObject(node["ClassName"].as<std::string>());
        if (IsHandleClass(object.GetObjectClassName()) && node["Value"].IsDefined()) {
            // Reverses the cast in EncodeObject: a handle stored as -1 is written as
            // 18446744073709551615 and comes back as -1.
            object.AddMember("Value", int64_t(node["Value"].as<uint64_t>()));
            return true;
        }
        const YAML::Node members = node["Members"];
        if (!members.IsDefined())
            return false;
        // Null is how EncodeObject writes an object without members; a list or other scalar here
        // is an error.
        if (!members.IsMap())
            return members.IsNull();
        // Unlike in arrays, the first member that fails ends the reading, and the object keeps the
        // members added before it.
        for (auto it = members.begin(); it != members.end(); ++it) {
            Value member;
            if (!Decode(it->second, member, depth))
                return false;
            object.AddMember(it->first.as<std::string>(), member);
        }
        return true;
    }
}

YAML::Node EncodeObject(const ValueView& object)
{
    YAML::Node node(YAML::NodeType::Map);
    node["ClassName"] = std::string(object.GetObjectClassName());
    const ValueView handle = object["Value"];
    // The short form must lose nothing, so an object with a second member or a Value of another
    // kind is written with Members instead.
    if (IsHandleClass(object.GetObjectClassName()) && object.Size() == 1 && handle.IsInt64()) {
        node["Value"] = uint64_t(handle.GetInt64());
        return node;
    }
    if (object.Size() == 0) {
        node["Members"] = YAML::Node(YAML::NodeType::Null);
        return node;
    }
    YAML::Node members(YAML::NodeType::Map);
    for (uint32_t i = 0; i < object.Size(); ++i) {
        const ValueView::MemberView member = object.GetObjectMemberAt(i);
        members[std::string(member.Name)] = Encode(member.Value);
    }
    node["Members"] = members;
    return node;
}

bool DecodeObject(const YAML::Node& node, Value& object) { return DecodeObjectAt(node, object, 0); }

YAML::Node EncodeArray(const ValueView& array)
{
    if (array.Size() == 0)
        return YAML::Node(YAML::NodeType::Null);
    YAML::Node node(YAML::NodeType::Sequence);
    for (uint32_t i = 0; i < array.Size(); ++i)
        node.push_back(Encode(array[i]));
    return node;
}

} // namespace Tovin::GraphValueYAML

namespace YAML {

Node convert<Tovin::GraphValue::Value>::encode(const Tovin::GraphValue::Value& value)
{
    return Tovin::GraphValueYAML::Encode(value.GetView());
}

bool convert<Tovin::GraphValue::Value>::decode(const Node& node, Tovin::GraphValue::Value& value)
{
    // When this returns false, yaml-cpp's as<Value>() without a fallback throws a bad conversion.
    return Tovin::GraphValueYAML::Decode(node, value, 0);
}

} // namespace YAML
