#pragma once

#include "Tovin/Asset/Asset.h"

namespace Tovin {
class AnimationGraphAsset;
class MotionGraphAsset;
}

namespace Tovin::ComponentKeys {

// The asset when it exists and holds a compiled prototype, else null.
Ref<AnimationGraphAsset> GetAnimationGraphPrototype(AssetHandle handle);
Ref<MotionGraphAsset> GetMotionGraphPrototype(AssetHandle handle);

} // namespace Tovin::ComponentKeys

namespace Tovin {

// The scene file's animation block and the animation graphs' part of the scene's reads, writes and prefab
// copies: before a write every graph instance restarts and runs one zero step, so the transforms written are
// the start pose; after a read, instances made for another mesh than the entity's are made again and their
// bones matched. The systems' start-up installs them.
struct GraphComponentKeys {
    static void Install();
};

} // namespace Tovin
