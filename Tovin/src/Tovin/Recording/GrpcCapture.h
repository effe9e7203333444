#pragma once

namespace Tovin {

class GrpcCapturePool;
class Scene;

// The process-wide capture pool of the scripts' on-demand captures. Main thread only.
class GrpcCapture {
public:
    // Created on first use.
    static GrpcCapturePool& GetPool();
    // At a scene's runtime stop: a pool bound to that scene lets its renderers (and so the scene) go and
    // is bound to none.
    static void OnRuntimeStop(Scene& scene);
};

} // namespace Tovin
