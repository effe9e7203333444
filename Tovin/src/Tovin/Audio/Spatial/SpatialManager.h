#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "Tovin/Audio/DSP/InlineVector.h"
#include "Tovin/Audio/Spatial/Attenuation.h"
#include "Tovin/Audio/Spatial/PanningService.h"
#include "Tovin/Math/JPLPosition.h"

namespace JPL {

using SourceId = int32_t;
using ListenerId = int32_t;
constexpr SourceId InvalidSource = -1;

struct ConeParameters {
    float InnerAngle = 6.283185f; // full angles, radians
    float OuterAngle = 6.283185f;
};

struct PanningParameters {
    float Focus = 1.0f;
    float Spread = 0.0f;
};

struct SourceInitParameters {
    ChannelMap SourceMap;
    ChannelMap TargetMap;
    ListenerId Listener = 0;
    std::vector<std::shared_ptr<AttenuationFunction>> Attenuations;
    ConeParameters Cone;
    PanningParameters Panning;
    std::optional<float> SourceSize; // when set, the spread follows the source's apparent size
};

// Listeners and sources in space. Moving a source marks it, moving a listener marks its sources; an
// evaluation computes, for every marked source, its distance, attenuation values, cone factor and panning
// gains in its listener's frame (right = up x back, back = -forward). Audio thread.
class SpatialManager {
public:
    // A source's last evaluation at once: its panning gains for its own target map (null without them),
    // the values of its attenuation functions in the order it was made with, and its cone factor.
    struct Evaluation {
        const PanningGains* Panning = nullptr;
        std::span<const float> Attenuations;
        float ConeFactor = 1.0f;
    };

    // With one default listener at the origin, up (0, 1, 0), forward (0, 0, -1).
    SpatialManager();

    ListenerId GetDefaultListener() const { return 0; }
    // Null for an unknown listener.
    const Position* GetListenerTransform(ListenerId listener) const;
    // Stores the transform and marks the listener's sources.
    void SetListenerTransform(ListenerId listener, const Position& transform);

    // InvalidSource on failure. A source whose layouts cannot be panned is made without a panning entry.
    SourceId CreateSource(const SourceInitParameters& parameters);
    bool ReleaseSource(SourceId source);
    const Position* GetSourceTransform(SourceId source) const;
    // Stores the transform and marks the source.
    void SetSourceTransform(SourceId source, const Position& transform);
    // As SetSourceTransform, for a transform that differs from the stored one; nothing otherwise.
    void MoveSource(SourceId source, const Position& transform);

    // Evaluates the marked sources, clears every mark and returns the evaluated ones. A marked source whose
    // position relative to its listener is not finite is left as it was and listed in GetSkippedSources.
    // The callback, when given, gets each evaluated source's results as soon as they are made.
    using EvaluatedCallback = void (*)(void* context, SourceId source, const Evaluation& evaluation);
    const std::vector<SourceId>& EvaluateDirtySources(EvaluatedCallback onEvaluated = nullptr, void* context = nullptr);
    const std::vector<SourceId>& GetSkippedSources() const { return m_Skipped; }

    const PanningGains* GetPanningGains(SourceId source, ChannelMap target) const;
    // The value the function gave at the last evaluation; none before it or for a function not the source's.
    std::optional<float> GetAttenuationValue(SourceId source, const AttenuationFunction* function) const;
    // 0 inside the inner cone, 1 outside the outer one; 1 until evaluated.
    float GetConeFactor(SourceId source) const;
    // The spread used at the last evaluation.
    float GetSpread(SourceId source) const;

    // False for an unknown source or one not evaluated yet.
    bool GetEvaluation(SourceId source, Evaluation& evaluation) const;

    PanningService& GetPanningService() { return m_Panning; }

private:
    struct Source {
        bool Live = false; // false: a free handle
        bool Marked = false;
        bool Evaluated = false;
        Position Transform;
        float ConeFactor = 1.0f;
        float Spread = 0.0f;
        float ConeInnerCos = -1.0f, ConeOuterCos = -1.0f; // of the half angles
        Tovin::Audio::DSP::InlineVector<float, 2> AttenuationValues;
        // Per attenuation function, the base model it is (evaluated without a virtual call), or null.
        Tovin::Audio::DSP::InlineVector<const AttenuationBaseModel*, 2> BaseModels;
        SourceInitParameters Parameters;
    };
    // A listener's axes (right = up x back, back = -forward), made once per evaluation.
    struct Frame {
        glm::vec3 Location, Right, Up, Back;
    };

    const Source* Find(SourceId source) const;
    Source* Find(SourceId source) { return const_cast<Source*>(std::as_const(*this).Find(source)); }
    bool Evaluate(SourceId id, Source& source, const Frame& listener);
    Evaluation EvaluationOf(SourceId id, const Source& source) const;

    std::vector<Position> m_Listeners;
    std::vector<Frame> m_Frames;    // by listener, during an evaluation
    std::vector<Source> m_Sources; // by handle, in one block
    std::vector<SourceId> m_Evaluated;
    std::vector<SourceId> m_Skipped;
    PanningService m_Panning;
};

} // namespace JPL
