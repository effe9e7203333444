/*
 * Pairs a compute pipeline with a descriptor manager and forwards the input calls to it. Inputs
 * are set by shader name first, Bake then builds the binding sets, and Prepare runs before use to
 * rebuild them when it finds that an input's GPU object has changed.
 */
#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/DescriptorSetManager.h"

namespace Tovin {

class PipelineCompute;

struct ComputePassSpecification {
    Ref<PipelineCompute> Pipeline; // required
    std::string DebugName;
    std::optional<glm::vec4> MarkerColor;
};

// A compute pipeline with the named inputs of sets 1 to 3 of its shader, as MaterialPass has for graphics.
class ComputePass : public RefCounted {
public:
    static Ref<ComputePass> Create(const ComputePassSpecification& specification);
    explicit ComputePass(const ComputePassSpecification& specification);
    ~ComputePass() override;

    // The resource type picks the DescriptorSetManager overload. No element index is passed on, so
    // the overload's default applies.
    template <typename T>
    void SetInput(const std::string& name, const Ref<T>& resource) { m_DescriptorSetManager.SetInput(name, resource); }
    bool Validate() const { return m_DescriptorSetManager.Validate(); }
    void Bake() { m_DescriptorSetManager.Bake(); }
    void Prepare() { m_DescriptorSetManager.InvalidateAndUpdate(); }

    // Virtual, so a subclass can supply another pipeline than the one in the specification.
    virtual Ref<PipelineCompute> GetPipeline() const { return m_Specification.Pipeline; }
    const ComputePassSpecification& GetSpecification() const { return m_Specification; }
    const DescriptorSetManager& GetDescriptorSetManager() const { return m_DescriptorSetManager; }

private:
    ComputePassSpecification m_Specification;
    DescriptorSetManager m_DescriptorSetManager;
};

} // namespace Tovin
