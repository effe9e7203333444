/*
 * Turns a camera's view into RGBA8 bytes in host memory. Capture checks its input, binds the pool
 * to the scene, takes the entry for the size, draws, reads the half-float image back into Readback
 * and converts it into Pixels, which the result points into. Entries are keyed by size and live
 * until Reset, which a change of scene also runs, so pointers from earlier results end there.
 */
#include "Tovin/Recording/GrpcCapturePool.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Recording/FramePainter.h"
#include "Tovin/Recording/HalfToRgba8.h"
#include "Tovin/Recording/RecordingSpecification.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {
constexpr uint64_t kHalfTexelBytes = 8; // RGBA16F

uint32_t LargestImageSide()
{
    rhi::IDevice* device = Renderer::GetDevice();
    return device ? device->getLimits().maxImageDimension2D : rhi::DeviceLimits().maxImageDimension2D;
}

CaptureResult Failed() { return {}; }
} // namespace

// At least eight buckets at load factor 1 let eight sizes in before the table has to grow.
GrpcCapturePool::GrpcCapturePool()
{
    m_Entries.max_load_factor(1.0f);
    m_Entries.rehash(8);
}

GrpcCapturePool::~GrpcCapturePool() { Reset(); }

UUID GrpcCapturePool::SceneIDOf(const Scene* scene) { return scene ? scene->GetUUID() : UUID(0); }

void GrpcCapturePool::Free(CaptureEntry& entry)
{
    entry.Readback.Release();
    entry.Pixels.Release();
}

void GrpcCapturePool::Reset()
{
    for (auto& [key, entry] : m_Entries)
        Free(entry);
    m_Entries.clear();
}

void GrpcCapturePool::Unbind()
{
    Reset();
    m_BoundScene = nullptr;
    m_BoundSceneID = 0;
}

void GrpcCapturePool::Bind(const Scene* scene)
{
    Reset();
    m_BoundScene = scene;
    m_BoundSceneID = SceneIDOf(scene);
}

// Uses find, not operator[], so asking for a size that was never captured adds no empty entry.
const SceneRenderer* GrpcCapturePool::GetRenderer(int32_t width, int32_t height) const
{
    auto it = m_Entries.find(Key(width, height));
    return it == m_Entries.end() ? nullptr : it->second.CaptureRenderer.Raw();
}

// operator[] creates a missing entry, and its null renderer marks it as new, so the set-up runs
// once per size. The reference stays good when other sizes are added, since unordered_map does not
// move its elements, but not past Reset.
CaptureEntry& GrpcCapturePool::EntryFor(int32_t width, int32_t height)
{
    CaptureEntry& entry = m_Entries[Key(width, height)];
    if (!entry.CaptureRenderer) {
        entry.Width = width;
        entry.Height = height;
        // The recording set-up, without the effects a remote client does not need.
        entry.CaptureRenderer =
            Ref<SceneRenderer>::Create(nullptr, MakeRecordingSpecification(uint32_t(width), uint32_t(height)));
        SceneRenderer& renderer = *entry.CaptureRenderer;
        renderer.GetBloomSettings().Enabled = false;
        renderer.GetOptions().EnableGTAO = false;
        renderer.GetOptions().EnableSSR = false;
        renderer.GetOptions().ShowGrid = false;
    }
    return entry;
}

CaptureResult GrpcCapturePool::Capture(const Ref<Scene>& scene, Entity camera, int32_t width, int32_t height)
{
    if (!scene || !camera.IsValid() || width == 0 || height == 0)
        return Failed();
    const uint32_t largest = LargestImageSide();
    // The sign is tested before the casts are reached: -1 as uint32_t would be 4294967295.
    if (width < 0 || height < 0 || uint32_t(width) > largest || uint32_t(height) > largest) {
        TV_CORE_ERROR_TAG("Grpc", "GrpcCapturePool::Capture — invalid size {}x{}", width, height);
        return Failed();
    }
    // Drawing reads the camera component; an entity without one has no view to render.
    if (!camera.HasComponent<CameraComponent>()) {
        TV_CORE_ERROR_TAG("Grpc", "GrpcCapturePool::Capture — entity {} has no CameraComponent", uint64_t(camera.GetUUID()));
        return Failed();
    }
    // Has to come before EntryFor: Bind clears the map, which would leave an entry reference
    // dangling.
    if (!IsBoundTo(scene.Raw()))
        Bind(scene.Raw());

    CaptureEntry& entry = EntryFor(width, height);
    const uint32_t w = uint32_t(width);
    const uint32_t h = uint32_t(height);
    const Ref<SceneRenderer>& renderer = entry.CaptureRenderer;
    // The renderer reads the scene only while it draws it, so no entry keeps a scene alive. An immediate
    // renderer records its passes inline at the flush.
    renderer->SetScene(scene);
    renderer->SetViewportSize(w, h);
    ScenePrepare::Prepare(*scene, renderer, camera, 0, 0, w, h);
    renderer->FlushDrawList();
    renderer->SetScene(nullptr);

    Ref<Image2D> image = renderer->GetFinalPassImage();
    if (image && !FramePainter::PaintCameraAfterFlush(*image, camera))
        image = nullptr;
    auto invalidImage = [&] {
        TV_CORE_ERROR_TAG("Grpc", "GrpcCapturePool::Capture — GetFinalPassImage() returned null/invalid for {}x{}",
                          width, height);
        return Failed();
    };
    // An image of another size (a resize not yet applied) cannot fill the requested rows.
    if (!image || !image->GetTextureHandle() || image->GetWidth() != w || image->GetHeight() != h)
        return invalidImage();
    image->CopyToHostBuffer(entry.Readback);
    // For 640x480 this asks for at least 2,457,600 bytes. It also ensures that the pitch
    // ConvertReadback derives is no shorter than a row of w * 4 halves, so no read runs past the
    // buffer. The product is 64-bit, so large sides do not wrap.
    if (entry.Readback.Size < uint64_t(w) * h * kHalfTexelBytes)
        return invalidImage();
    entry.Pixels.Release();
    entry.Pixels.Allocate(uint64_t(w) * h * 4);
    ConvertReadback(entry.Readback, w, h, entry.Pixels.Data);
    return {entry.Pixels.Data, w, h, w * 4, true};
}

void GrpcCapturePool::ConvertReadback(const Buffer& readback, uint32_t width, uint32_t height, uint8_t* pixels)
{
    if (height == 0)
        return;
    // The pitch is derived from the total size, so the buffer must include the last row's padding.
    // A 3x2 image with 256-byte rows has Size 512, and 512 / 2 / 2 gives 128 halves: row 1 starts
    // at half 128, though a row uses just 12. Height 0 returned above, as it would divide by zero.
    const uint64_t pitch = readback.Size / height / 2; // in halves
    const auto* halves = reinterpret_cast<const uint16_t*>(readback.Data);
    for (uint32_t y = 0; y < height; ++y)
        HalfToRgba8(halves + y * pitch, pixels + uint64_t(y) * width * 4, width);
}

} // namespace Tovin
