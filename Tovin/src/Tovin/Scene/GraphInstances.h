#pragma once

#include "Tovin/Core/Ref.h"

namespace Tovin {
struct Skeleton;
}

// The live graph instances that animation and robot-controller components hold. The graph runtimes do not
// exist yet, so the instances hold only what the scene gives them.
namespace Tovin::AnimationGraph {
class AnimationGraph : public RefCounted {
public:
    explicit AnimationGraph(const Skeleton* skeleton = nullptr) : m_Skeleton(skeleton) {}

    // The skeleton the graph animates; not owned (the mesh source holds it). May be null.
    const Skeleton* GetSkeleton() const { return m_Skeleton; }

private:
    const Skeleton* m_Skeleton;
};
} // namespace Tovin::AnimationGraph

namespace Tovin::MotionGraph {
class MotionGraph : public RefCounted {};
} // namespace Tovin::MotionGraph
