/*
 * Keeps one capture pool in a function-local static. OnRuntimeStop looks at the pointer itself
 * rather than calling GetPool, so stopping a scene does not create a pool just to unbind it.
 */
#include "Tovin/Recording/GrpcCapture.h"

#include <memory>

#include "Tovin/Recording/GrpcCapturePool.h"

namespace Tovin {

namespace {
std::unique_ptr<GrpcCapturePool>& SharedPool()
{
    static std::unique_ptr<GrpcCapturePool> s_Pool;
    return s_Pool;
}
} // namespace

GrpcCapturePool& GrpcCapture::GetPool()
{
    std::unique_ptr<GrpcCapturePool>& pool = SharedPool();
    if (!pool)
        pool = std::make_unique<GrpcCapturePool>();
    return *pool;
}

void GrpcCapture::OnRuntimeStop(Scene& scene)
{
    if (GrpcCapturePool* pool = SharedPool().get(); pool && pool->IsBoundTo(&scene))
        pool->Unbind();
}

} // namespace Tovin
