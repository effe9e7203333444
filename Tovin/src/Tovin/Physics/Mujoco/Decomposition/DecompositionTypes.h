#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/ConvexHullAsset.h"

namespace Tovin {

// The triangles a decomposition works on, in mesh coordinates.
struct DecompositionMesh {
    std::vector<glm::vec3> Vertices;
    std::vector<std::array<uint32_t, 3>> Triangles;
};

struct ConvexDecompositionResult {
    std::vector<ConvexHullData> Hulls;
    bool FromCache = false;
    uint64_t Key = 0; // the cache key, 0 when not computed
    float Seconds = 0.0f;
};

// Progress of the running decomposition. A display reads it while the decomposition (and, with internal
// threading, the volumetric backend's workers) write it: the numbers are relaxed atomics, the texts are
// written and read under Mutex.
struct ConvexDecompositionProgress {
    static constexpr size_t TextSize = 64;

    std::atomic<float> Overall = 0.0f; // 0..1 for the whole call, -1 while unknown, 1 when done
    std::atomic<float> KitOverall = 0.0f;
    std::atomic<float> Stage = 0.0f; // -1 while unknown
    std::atomic<int32_t> Pass = 0;
    std::atomic<int32_t> PassCount = 1;
    std::atomic<int32_t> HullCount = 0;
    std::atomic<int32_t> MaxHulls = 0;
    mutable std::mutex Mutex;
    char StageText[TextSize] = {};
    char OperationText[TextSize] = {};

    void SetStageText(const std::string& text);
    void SetOperationText(const std::string& text);
    std::string GetStageText() const;
    std::string GetOperationText() const;
};

// What the background decomposition queue reports. Nothing fills the queue yet, so it reports idle but for
// the count of threshold-backend runs that failed over to the volumetric backend.
struct ConvexDecompositionStatus {
    struct Job {
        std::string Name;
        bool Running = false;
        float Overall = 0.0f;
        float KitOverall = 0.0f;
        float Stage = 0.0f;
        int32_t Pass = 0;
        int32_t PassCount = 0;
        int32_t HullCount = 0;
        int32_t MaxHulls = 0;
        std::string StageText;
        std::string OperationText;
    };
    uint8_t Busy = 0;
    int32_t PendingMeshes = 0;
    int32_t RunningJobs = 0;
    int32_t QueuedJobs = 0;
    int32_t TotalJobs = 0; // queued plus running
    uint8_t MainThreadBake = 0;
    std::string CurrentBakeName;
    std::vector<Job> Jobs;
    float SecondsSinceStart = 0.0f;
    float QueueValue = 0.0f;
    int32_t CoACDFailures = 0;
};

class ConvexDecompositionQueue {
public:
    static ConvexDecompositionStatus GetStatus();
    // Counts one threshold-backend run that threw (any thread).
    static void CountCoACDFailure();
};

} // namespace Tovin
