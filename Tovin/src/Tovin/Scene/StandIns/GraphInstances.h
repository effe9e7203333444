#pragma once

#include "Tovin/Core/Ref.h"

namespace Tovin::SceneStandIns {
struct Skeleton;
}

// Shells of the live graph instances that animation and robot-controller components hold, until
// the graph runtimes exist.
namespace Tovin::AnimationGraph {
class AnimationGraph : public RefCounted {
public:
    explicit AnimationGraph(const SceneStandIns::Skeleton* skeleton = nullptr) : m_Skeleton(skeleton) {}

    // The skeleton the graph animates; not owned (the mesh source holds it). May be null.
    const SceneStandIns::Skeleton* GetSkeleton() const { return m_Skeleton; }

private:
    const SceneStandIns::Skeleton* m_Skeleton;
};
} // namespace Tovin::AnimationGraph

namespace Tovin::MotionGraph {
class MotionGraph : public RefCounted {};
} // namespace Tovin::MotionGraph
