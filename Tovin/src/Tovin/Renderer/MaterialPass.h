#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/DescriptorSetManager.h"

namespace Tovin {

class Pipeline;

struct MaterialPassSpecification {
    Ref<Tovin::Pipeline> Pipeline; // required
    std::string DebugName;
    std::optional<glm::vec4> MarkerColor;
};

// A graphics pipeline with the named inputs of sets 1 to 3 of its shader; set 0 belongs to each draw's material.
// Inputs are set, validated and baked on the main thread; Prepare and the binding sets are read on the render
// thread when the pass is bound.
class MaterialPass : public RefCounted {
public:
    static Ref<MaterialPass> Create(const MaterialPassSpecification& specification);
    explicit MaterialPass(const MaterialPassSpecification& specification);
    ~MaterialPass() override;

    template <typename T>
    void SetInput(const std::string& name, const Ref<T>& resource) { m_DescriptorSetManager.SetInput(name, resource); }
    bool Validate() const { return m_DescriptorSetManager.Validate(); }
    void Bake() { m_DescriptorSetManager.Bake(); }
    void Prepare() { m_DescriptorSetManager.InvalidateAndUpdate(); }

    Ref<Tovin::Pipeline> GetPipeline() const { return m_Specification.Pipeline; }
    const MaterialPassSpecification& GetSpecification() const { return m_Specification; }
    const DescriptorSetManager& GetDescriptorSetManager() const { return m_DescriptorSetManager; }

private:
    MaterialPassSpecification m_Specification;
    DescriptorSetManager m_DescriptorSetManager;
};

} // namespace Tovin
