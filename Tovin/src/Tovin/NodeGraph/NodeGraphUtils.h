#pragma once

#include <string_view>

#include <glm/vec3.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/GraphValue/Value.h"

namespace Tovin::Utils {

// "vec<3,float,0>" {x, y, z: float32}.
GraphValue::Value MakeVec3Value(const glm::vec3& vector);
GraphValue::Value MakeObjectWithString(std::string_view className, std::string_view memberName, std::string_view text);

// The int64 member "Value" of an object (the class is not checked); "Value is not an int64" otherwise.
AssetHandle GetAssetHandleFromValue(const GraphValue::ValueView& value);
inline AssetHandle GetAssetHandleFromValue(const GraphValue::Value& value) { return GetAssetHandleFromValue(value.GetView()); }

// True only for objects of exactly these classes: "AudioAsset", "UUID", "AnimationAsset", "MotionAsset".
bool IsAssetHandleValue(const GraphValue::ValueView& value);
// "AudioAsset" or "UUID".
bool IsAudioAssetValue(const GraphValue::ValueView& value);
bool IsAnimationAssetValue(const GraphValue::ValueView& value);
bool IsMotionAssetValue(const GraphValue::ValueView& value);

} // namespace Tovin::Utils

namespace Tovin::AnimationGraph {

// The pin-type index for a value (arrays by their element type). "This array does not contain a single
// element type" for a mixed array; an object of an unknown class with a "Type" member is logged.
int GetPinTypeOfValue(const GraphValue::ValueView& value);

// The object types the runtime graphs exchange; built on first use, never changed.
const GraphValue::Type& PoseValueType();
const GraphValue::Type& RootMotionValueType();
const GraphValue::Type& BoneValueType();

} // namespace Tovin::AnimationGraph

namespace Tovin::MotionGraph {

int GetPinTypeOfValue(const GraphValue::ValueView& value);

const GraphValue::Type& JointStatesValueType();
const GraphValue::Type& BodyOrSiteValueType();

} // namespace Tovin::MotionGraph
