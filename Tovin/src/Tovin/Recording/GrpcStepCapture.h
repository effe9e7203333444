#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Tovin/Core/UUID.h"
#include "Tovin/Recording/GrpcCapturePool.h"

namespace Tovin {

class Scene;

// One queued camera; a zero side captures at the scene's viewport size.
struct StepCaptureRequest {
    UUID EntityID = 0;
    std::string Name;
    int32_t Width = 0;
    int32_t Height = 0;
};

// One captured camera: Height x Width x 4 bytes of RGBA8.
struct CapturedFrame {
    std::string Name;
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

// Hands a running scene's rendered frames to remote clients: a client thread submits a list of cameras,
// the scene's capture task renders them after its next step, and the client waits, with a time-out, for
// the frames and takes them. Holds the scene as a plain pointer (never a Ref, which would keep the scene
// alive). Submit, WaitForFrames and TakeFrames from any thread; ProcessQueued and Reset on the main thread.
class GrpcStepCapture {
public:
    explicit GrpcStepCapture(Scene* scene);
    ~GrpcStepCapture();
    Scene* GetScene() const { return m_Scene; }

    // Replaces the pending requests and discards any frames not yet taken.
    void Submit(std::vector<StepCaptureRequest> requests);
    // Renders the pending requests in order and publishes their frames; with none pending, nothing changes.
    // Bound task of a running scene.
    void ProcessQueued();
    // Whether frames are ready, waiting up to the time-out for them. NaN, zero or less does not wait; the
    // wait is at most 2^31 - 1 ms.
    bool WaitForFrames(float seconds);
    std::vector<CapturedFrame> TakeFrames();
    // Hands back frames a client has finished reading: the next captures write into their memory rather
    // than into fresh allocations. Only the latest batch handed back is kept.
    void ReturnFrames(std::vector<CapturedFrame> frames);
    // At scene stop: wakes a waiting client with no frames and drops the renderers; pending requests stay.
    void Reset();

    bool IsPending() const;
    bool IsReady() const;
    const GrpcCapturePool& GetPool() const { return m_Pool; }

private:
    void Publish(std::vector<CapturedFrame> frames);

    Scene* m_Scene;
    GrpcCapturePool m_Pool;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::vector<StepCaptureRequest> m_Pending;
    std::vector<CapturedFrame> m_Ready;
    std::vector<std::vector<uint8_t>> m_SpareBuffers; // pixel memory of returned frames
    bool m_IsPending = false;
    bool m_IsReady = false;
};

} // namespace Tovin
