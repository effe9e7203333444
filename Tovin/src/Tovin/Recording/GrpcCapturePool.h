#pragma once

#include <cstdint>
#include <unordered_map>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

class Scene;
class SceneRenderer;

// One capture: tight RGBA8 rows in the image's row order, owned by the pool entry and valid until the next
// capture of that size, a scene change of the pool or its reset. Not Ok: nothing captured, every field zero.
struct CaptureResult {
    const uint8_t* Data = nullptr;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Stride = 0; // Width x 4
    bool Ok = false;
};

// The off-screen renderer of one size and its two host copies: the final image as read back (RGBA16F rows
// of the staging pitch) and the converted RGBA8 pixels.
struct CaptureEntry {
    int32_t Width = 0;
    int32_t Height = 0;
    Ref<SceneRenderer> CaptureRenderer;
    Buffer Readback;
    Buffer Pixels;
};

// Renders a scene from a camera entity into an off-screen renderer of the requested size, reads the final
// image back and converts it to RGBA8. One renderer per distinct size, kept between captures; bound to one
// scene at a time, whose change drops every entry first. Main thread only.
class GrpcCapturePool {
public:
    GrpcCapturePool();
    ~GrpcCapturePool();
    GrpcCapturePool(const GrpcCapturePool&) = delete;
    GrpcCapturePool& operator=(const GrpcCapturePool&) = delete;

    // A null scene, an entity that is not valid or a zero side gives a failed result at once; a negative
    // side or one above the device's largest 2D image is logged as an invalid size.
    CaptureResult Capture(const Ref<Scene>& scene, Entity camera, int32_t width, int32_t height);
    // Frees every entry's buffers and renderer; the bound scene stays.
    void Reset();
    // Reset, and no scene bound.
    void Unbind();

    bool IsBoundTo(const Scene* scene) const { return scene && m_BoundScene == scene && m_BoundSceneID == SceneIDOf(scene); }
    bool HasBoundScene() const { return m_BoundScene != nullptr; }
    size_t GetEntryCount() const { return m_Entries.size(); }
    const SceneRenderer* GetRenderer(int32_t width, int32_t height) const;

    static uint64_t Key(int32_t width, int32_t height) { return (uint64_t(uint32_t(width)) << 32) | uint32_t(height); }

    // RGBA16F rows, readback.Size / height / 2 halves apart, into width x height x 4 tight bytes.
    static void ConvertReadback(const Buffer& readback, uint32_t width, uint32_t height, uint8_t* pixels);

private:
    static UUID SceneIDOf(const Scene* scene);
    void Bind(const Scene* scene);
    CaptureEntry& EntryFor(int32_t width, int32_t height);
    static void Free(CaptureEntry& entry);

    std::unordered_map<uint64_t, CaptureEntry> m_Entries;
    // Compared for identity only; the ID tells a later scene at the same address apart.
    const Scene* m_BoundScene = nullptr;
    UUID m_BoundSceneID = 0;
};

} // namespace Tovin
