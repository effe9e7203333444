#pragma once

#include "Tovin/Asset/Asset.h"

namespace Tovin {
class AnimationGraphAsset;
class MotionGraphAsset;
}

namespace Tovin::ComponentKeys {

// The asset when it exists and holds a compiled prototype, else null. The graph systems' component keys
// (AnimationGraph/AnimationComponentKeys.h, MotionGraph/RobotControllerComponentKeys.h) read through them.
Ref<AnimationGraphAsset> GetAnimationGraphPrototype(AssetHandle handle);
Ref<MotionGraphAsset> GetMotionGraphPrototype(AssetHandle handle);

} // namespace Tovin::ComponentKeys
