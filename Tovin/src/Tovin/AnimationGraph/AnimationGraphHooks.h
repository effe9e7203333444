#pragma once

namespace Tovin {

// The animation graph parts of every scene: the "UpdateAnimation" task row.
class AnimationGraphHooks {
public:
    static void Install();
};

} // namespace Tovin
