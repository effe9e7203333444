/*
 * Builds and classifies the graph values that pins and runtime graphs exchange. Objects are told
 * apart by their class name strings, so a name used to create a value must match the one tested
 * here. Pin types come from one shared function that each graph kind calls with its own asset
 * class. The object types at the end are built once each and handed out by reference.
 */
#include "Tovin/NodeGraph/NodeGraphUtils.h"

#include "Tovin/Core/Log.h"

namespace Tovin {

using GraphValue::Kind;
using GraphValue::Type;
using GraphValue::Value;
using GraphValue::ValueView;

namespace Utils {

    // PinTypeOfValue compares with this same class name to give pin type 4, so the two strings
    // must change together.
    Value MakeVec3Value(const glm::vec3& vector)
    {
        Value object = GraphValue::CreateObject("vec<3,float,0>");
        object.AddMember("x", vector.x);
        object.AddMember("y", vector.y);
        object.AddMember("z", vector.z);
        return object;
    }

    Value MakeObjectWithString(std::string_view className, std::string_view memberName, std::string_view text)
    {
        Value object = GraphValue::CreateObject(className);
        object.AddMember(memberName, Value(text));
        return object;
    }

    // The handle's 64 bits are stored as a signed integer, and the cast brings them back
    // unchanged: a stored -1 gives 0xFFFFFFFFFFFFFFFF.
    AssetHandle GetAssetHandleFromValue(const ValueView& value) { return AssetHandle(uint64_t(value["Value"].GetInt64())); }

    bool IsAssetHandleValue(const ValueView& value)
    {
        return value.IsObjectWithClassName("AudioAsset") || value.IsObjectWithClassName("UUID") ||
               value.IsObjectWithClassName("AnimationAsset") || value.IsObjectWithClassName("MotionAsset");
    }

    // A plain "UUID" object counts as audio, while the animation and motion tests below accept
    // just their own class.
    bool IsAudioAssetValue(const ValueView& value)
    {
        return value.IsObjectWithClassName("AudioAsset") || value.IsObjectWithClassName("UUID");
    }

    bool IsAnimationAssetValue(const ValueView& value) { return value.IsObjectWithClassName("AnimationAsset"); }
    bool IsMotionAssetValue(const ValueView& value) { return value.IsObjectWithClassName("MotionAsset"); }

} // namespace Utils

namespace {
    // The two graph kinds differ only in the class of their asset reference.
    int PinTypeOfValue(const ValueView& value, std::string_view assetClass)
    {
        // An array is classified by its element type, so a float and an array of floats both give
        // 3. A mixed array has no single element type and raises an error here.
        const Type& type = value.GetType().IsArray() ? value.GetType().GetElementType() : value.GetType();
        if (!type.IsObject()) {
            // The results are indices into the pin tables of the animation and motion graphs.
            // Kinds without a pin of their own fall back to 0, the flow pin.
            switch (type.GetKind()) {
            case Kind::Float32:
            case Kind::Float64: return 3;
            case Kind::Int32: return 2;
            case Kind::Bool: return 1;
            case Kind::String: return 6;
            default: return 0;
            }
        }
        std::string_view className = type.GetClassName();
        if (className == "TFlow")
            return 0;
        // The other graph kind's asset class does not match: a "MotionAsset" value in an animation
        // graph passes on to the checks below and ends as 0.
        if (className == assetClass)
            return 5;
        if (className == "vec<3,float,0>")
            return 4;
        // A negative index means there is no such member. Its presence affects just the warning,
        // not the result.
        int32_t typeMember = type.GetMemberIndex("Type");
        if (typeMember >= 0) {
            // The member is read from the value itself, or from the first element of an array.
            ValueView object = value.GetType().IsArray() ? value[0u] : value;
            TV_CORE_WARN("Found pin with custom type {}, need to handle it!", object["Type"].GetString());
        }
        return 0;
    }

    // Members are added in the order of the list.
    Type MakeObjectType(std::string_view className, std::initializer_list<std::pair<std::string_view, Type>> members)
    {
        Type type = Type::CreateObject(className);
        for (const auto& [name, memberType] : members)
            type.AddMember(name, memberType);
        return type;
    }
}

int AnimationGraph::GetPinTypeOfValue(const ValueView& value) { return PinTypeOfValue(value, "AnimationAsset"); }
int MotionGraph::GetPinTypeOfValue(const ValueView& value) { return PinTypeOfValue(value, "MotionAsset"); }

const Type& AnimationGraph::RootMotionValueType()
{
    // Three elements of different types: a float[3], a single float and a float[4], 8 floats
    // together. As the array is mixed, GetPinTypeOfValue raises an error for a value of this type.
    // The local static is initialised once, even when threads race to the first call.
    static const Type s_Type = [] {
        Type type = Type::CreateArray(Type::CreateArray(Type(Kind::Float32), 3), 1);
        type.AddArrayElements(Type(Kind::Float32), 1);
        type.AddArrayElements(Type::CreateArray(Type(Kind::Float32), 4), 1);
        return type;
    }();
    return s_Type;
}

const Type& AnimationGraph::PoseValueType()
{
    // The root motion type is nested as the first member; calling its function here makes sure it
    // is built before this one.
    static const Type s_Type = MakeObjectType("Pose", { { "RootMotion", RootMotionValueType() },
                                                        { "AnimationDuration", Type(Kind::Float32) },
                                                        { "AnimationTime", Type(Kind::Float32) },
                                                        { "NumBones", Type(Kind::Int32) } });
    return s_Type;
}

const Type& AnimationGraph::BoneValueType()
{
    static const Type s_Type = MakeObjectType("Bone", { { "Index", Type(Kind::Int32) } });
    return s_Type;
}

const Type& MotionGraph::JointStatesValueType()
{
    static const Type s_Type = MakeObjectType("JointStates", { { "MotionDuration", Type(Kind::Float32) },
                                                               { "MotionTimePos", Type(Kind::Float32) },
                                                               { "Nq", Type(Kind::Int32) },
                                                               { "Nv", Type(Kind::Int32) } });
    return s_Type;
}

const Type& MotionGraph::BodyOrSiteValueType()
{
    static const Type s_Type = MakeObjectType("BodyOrSite", { { "Index", Type(Kind::Int32) } });
    return s_Type;
}

} // namespace Tovin
