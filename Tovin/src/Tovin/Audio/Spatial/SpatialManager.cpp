/*
 * Tracks listeners and sources and works out what a source sounds like from its listener: distance
 * attenuation, cone factor, spread and panning gains. Changing a transform just marks the sources
 * concerned; EvaluateDirtySources later computes the marked ones and stores the results, which the
 * getters read. A source's id is both its slot index here and its handle in the panning service,
 * so the two must be created and released together.
 */
#include "Tovin/Audio/Spatial/SpatialManager.h"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "Tovin/Audio/Spatial/PanMath.h"

namespace JPL {

// One listener exists from the start, so id 0 is valid before any transform is set.
SpatialManager::SpatialManager() : m_Listeners(1) {}

const Position* SpatialManager::GetListenerTransform(ListenerId listener) const
{
    return listener >= 0 && size_t(listener) < m_Listeners.size() ? &m_Listeners[size_t(listener)] : nullptr;
}

void SpatialManager::SetListenerTransform(ListenerId listener, const Position& transform)
{
    if (listener < 0 || size_t(listener) >= m_Listeners.size())
        return;
    m_Listeners[size_t(listener)] = transform;
    // Results are relative to the listener, so its move makes those of its live sources stale even
    // though they stood still.
    for (Source& source : m_Sources)
        if (source.Live && source.Parameters.Listener == listener)
            source.Marked = true;
}

SourceId SpatialManager::CreateSource(const SourceInitParameters& parameters)
{
    if (!GetListenerTransform(parameters.Listener))
        return InvalidSource;
    // Takes the first free slot, which keeps ids small and dense as the panning service's table
    // expects. The search is linear in the number of slots.
    size_t slot = 0;
    while (slot < m_Sources.size() && m_Sources[slot].Live)
        ++slot;
    if (slot == m_Sources.size())
        m_Sources.emplace_back();
    Source& source = m_Sources[slot];
    source = Source{};
    source.Live = true;
    source.Parameters = parameters;
    source.AttenuationValues.Resize(parameters.Attenuations.size(), 1.0f);
    source.BaseModels.Resize(parameters.Attenuations.size(), nullptr);
    // The type is looked up once here so that evaluation can call the base model directly. Null
    // marks another kind of function, which goes through the virtual call.
    for (size_t i = 0; i < parameters.Attenuations.size(); ++i)
        source.BaseModels[i] = dynamic_cast<const AttenuationBaseModel*>(parameters.Attenuations[i].get());
    // The cone angles are full openings, so half of each is compared: an inner angle of 120
    // degrees gives cos 60 = 0.5.
    source.ConeInnerCos = std::cos(parameters.Cone.InnerAngle * 0.5f);
    source.ConeOuterCos = std::cos(parameters.Cone.OuterAngle * 0.5f);
    const SourceId id = SourceId(slot);
    // A refused layout does not fail the source: it gets no panning gains, while attenuation, cone
    // and spread are still evaluated.
    m_Panning.CreatePanningEntry(id, parameters.SourceMap, parameters.TargetMap);
    return id;
}

bool SpatialManager::ReleaseSource(SourceId source)
{
    if (!Find(source))
        return false;
    m_Panning.ReleasePanningEntry(source);
    // Frees the slot. The next CreateSource may hand out the same id, so callers must drop theirs.
    m_Sources[size_t(source)] = Source{};
    return true;
}

const SpatialManager::Source* SpatialManager::Find(SourceId source) const
{
    return source >= 0 && size_t(source) < m_Sources.size() && m_Sources[size_t(source)].Live ? &m_Sources[size_t(source)]
                                                                                                 : nullptr;
}

const Position* SpatialManager::GetSourceTransform(SourceId source) const
{
    const Source* found = Find(source);
    return found ? &found->Transform : nullptr;
}

void SpatialManager::SetSourceTransform(SourceId source, const Position& transform)
{
    if (Source* found = Find(source)) {
        found->Transform = transform;
        found->Marked = true;
    }
}

void SpatialManager::MoveSource(SourceId source, const Position& transform)
{
    // Unlike SetSourceTransform, an equal transform leaves the source unmarked and saves an
    // evaluation.
    if (Source* found = Find(source); found && !(found->Transform == transform)) {
        found->Transform = transform;
        found->Marked = true;
    }
}

// Evaluates the marked sources in slot order and returns the ids that succeeded. The list is a
// member that the next call clears, so callers must not hold on to it across calls.
const std::vector<SourceId>& SpatialManager::EvaluateDirtySources(EvaluatedCallback onEvaluated, void* context)
{
    m_Evaluated.clear();
    m_Skipped.clear();
    m_Frames.resize(m_Listeners.size());
    for (size_t l = 0; l < m_Listeners.size(); ++l) {
        const Position& listener = m_Listeners[l];
        const glm::vec3 back = -listener.Forward;
        // Built once per listener and shared by its sources. Forward (0, 0, -1) and up (0, 1, 0)
        // give right (1, 0, 0). Nothing is normalized here, so forward and up must be
        // perpendicular unit vectors for distances to come out true.
        m_Frames[l] = {listener.Location, glm::cross(listener.Up, back), listener.Up, back};
    }
    for (size_t i = 0; i < m_Sources.size(); ++i) {
        Source& source = m_Sources[i];
        if (!source.Live || !source.Marked)
            continue;
        // Cleared before the outcome is known: a source that fails is listed as skipped and is not
        // tried again until something marks it.
        source.Marked = false;
        if (Evaluate(SourceId(i), source, m_Frames[size_t(source.Parameters.Listener)])) {
            m_Evaluated.push_back(SourceId(i));
            if (onEvaluated)
                onEvaluated(context, SourceId(i), EvaluationOf(SourceId(i), source));
        } else
            m_Skipped.push_back(SourceId(i));
    }
    return m_Evaluated;
}

bool SpatialManager::Evaluate(SourceId id, Source& source, const Frame& listener)
{
    const glm::vec3& back = listener.Back;
    const glm::vec3& right = listener.Right;
    const glm::vec3 relative = source.Transform.Location - listener.Location;
    glm::vec3 local(glm::dot(relative, right), glm::dot(relative, listener.Up), glm::dot(relative, back));
    // Leaves before anything is written, so a source with a NaN or infinite position keeps its
    // previous results.
    if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z))
        return false;

    const float rawDistance = glm::length(local);
    float distance = rawDistance;
    // A source at the listener, or straight above or below, has no horizontal direction. Moving it
    // 1e-5 ahead pans it to the front and keeps the divisions below away from zero.
    if (std::abs(local.x) <= 1e-6f && std::abs(local.z) <= 1e-6f) {
        local += 1e-5f * glm::vec3(0.0f, 0.0f, -1.0f);
        distance = glm::length(local);
    }

    for (size_t i = 0; i < source.BaseModels.size(); ++i)
        source.AttenuationValues[i] = source.BaseModels[i] ? source.BaseModels[i]->EvaluateModel(distance)
                                                           : source.Parameters.Attenuations[i]->Evaluate(distance);

    // The cosine between the source's forward vector and its direction to the listener, in the listener's frame.
    const glm::vec3& forward = source.Transform.Forward;
    const glm::vec3 localForward(glm::dot(forward, right), glm::dot(forward, listener.Up), glm::dot(forward, back));
    // One square root and one division for both lengths: |f| |l| = sqrt(|f|^2 |l|^2).
    const float forwardSquared = glm::dot(localForward, localForward);
    // local runs from listener to source, hence the minus. A source at (0, 0, -2) with forward (0,
    // 0, 1) faces the listener: 2 / sqrt(1 * 4) = 1. A zero forward vector also counts as facing
    // it.
    const float c = forwardSquared > 0.0f
                        ? -glm::dot(localForward, local) / std::sqrt(forwardSquared * glm::dot(local, local))
                        : 1.0f;
    const float ci = source.ConeInnerCos;
    const float co = source.ConeOuterCos;
    // 0 inside the inner cone, 1 outside the outer, linear in the cosine between. With ci 0.5 and
    // co 0, c 0.25 gives 0.5. The last branch needs co < c <= ci, so equal angles never divide by
    // zero.
    if (c > ci)
        source.ConeFactor = 0.0f;
    else if (c <= co)
        source.ConeFactor = 1.0f;
    else
        source.ConeFactor = (ci - c) / (ci - co);

    source.Spread = source.Parameters.Panning.Spread;
    // A source size replaces the configured spread with half the angle it subtends, over pi: size
    // 2 at distance 1 gives atan(1) / pi = 0.25. The test for 0 uses the raw distance because the
    // nudge has already changed the other.
    if (source.Parameters.SourceSize)
        source.Spread = rawDistance == 0.0f
                            ? 1.0f
                            : std::atan(0.5f * *source.Parameters.SourceSize / distance) / std::numbers::pi_v<float>;

    // The direction's sine and cosine come from the vector itself (the nudge keeps its length above 0).
    const float horizontal = 1.0f / std::sqrt(local.x * local.x + local.z * local.z);
    // Ahead is -z in the listener's frame, so a source at (1, 0, 0) gets azimuth pi / 2, to the
    // right.
    const PanDirection2D direction{Atan2(local.x, -local.z), local.x * horizontal, -local.z * horizontal};
    m_Panning.EvaluatePanning(id, direction, source.Spread, source.Parameters.Panning.Focus);
    source.Evaluated = true;
    return true;
}

const PanningGains* SpatialManager::GetPanningGains(SourceId source, ChannelMap target) const
{
    return Find(source) ? m_Panning.GetPanningGains(source, target) : nullptr;
}

std::optional<float> SpatialManager::GetAttenuationValue(SourceId source, const AttenuationFunction* function) const
{
    const Source* found = Find(source);
    if (!found || !found->Evaluated)
        return std::nullopt;
    // Functions are matched by address, not by their settings, so the caller must pass the same
    // object the source was created with.
    for (size_t i = 0; i < found->Parameters.Attenuations.size(); ++i)
        if (found->Parameters.Attenuations[i].get() == function)
            return found->AttenuationValues[i];
    return std::nullopt;
}

SpatialManager::Evaluation SpatialManager::EvaluationOf(SourceId id, const Source& source) const
{
    // The gains and attenuations are views into stored results, not copies. Use them before
    // sources are created, released or evaluated again. The gains are null when the layout was
    // refused.
    return {m_Panning.GetPanningGains(id, source.Parameters.TargetMap),
            std::span<const float>(source.AttenuationValues.data(), source.AttenuationValues.size()), source.ConeFactor};
}

bool SpatialManager::GetEvaluation(SourceId source, Evaluation& evaluation) const
{
    const Source* found = Find(source);
    if (!found || !found->Evaluated)
        return false;
    evaluation = EvaluationOf(source, *found);
    return true;
}

float SpatialManager::GetConeFactor(SourceId source) const
{
    const Source* found = Find(source);
    return found && found->Evaluated ? found->ConeFactor : 1.0f;
}

float SpatialManager::GetSpread(SourceId source) const
{
    const Source* found = Find(source);
    // Evaluation is not checked here, so before the first one this is the field's initial value.
    return found ? found->Spread : 0.0f;
}

} // namespace JPL
