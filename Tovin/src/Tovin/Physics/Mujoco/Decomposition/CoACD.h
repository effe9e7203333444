#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

namespace Tovin {

struct ConvexDecompositionProgress;

// The threshold-driven surface decomposition, over the HACD library of the installed physics kit: the
// mesh's triangles are clustered until merging two clusters would exceed the concavity threshold.
struct CoACDMesh {
    std::vector<std::array<double, 3>> Vertices;
    std::vector<std::array<int, 3>> Indices;
};

// Throws std::runtime_error when the decomposition fails, no triangle remains or every vertex lies in one
// plane. Options HACD has no counterpart for (preprocessing, sampling, the tree search, PCA, merging,
// decimation, extrusion, the approximation mode and the seed) change nothing.
std::vector<CoACDMesh> CoACD(const CoACDMesh& input, double threshold, int maxConvexHull, const std::string& preprocessMode,
                             int preprocessResolution, int sampleResolution, int mctsNodes, int mctsIteration,
                             int mctsMaxDepth, bool pca, bool merge, bool decimate, int maxChVertex, bool extrude,
                             double extrudeMargin, const std::string& approximationMode, unsigned int seed);

// What the decomposition running on this thread reports into and stops on (either may be null).
struct CoACDContext {
    ConvexDecompositionProgress* Progress = nullptr;
    const std::atomic<bool>* Cancel = nullptr;
};
// Sets this thread's context for the lifetime of the object.
class CoACDContextScope {
public:
    explicit CoACDContextScope(CoACDContext context);
    ~CoACDContextScope();
    CoACDContextScope(const CoACDContextScope&) = delete;
    CoACDContextScope& operator=(const CoACDContextScope&) = delete;

private:
    CoACDContext m_Previous;
};

} // namespace Tovin
