#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"

namespace Tovin {

class Framebuffer;
class Image2D;

struct RenderPassSpecification {
    Ref<Framebuffer> TargetFramebuffer; // required
    std::string DebugName; // in messages and GPU debug markers
    std::optional<glm::vec4> MarkerColor;
};

// A render target: the framebuffer a group of draws renders into, whose images are the pass's outputs.
class RenderPass : public RefCounted {
public:
    static Ref<RenderPass> Create(const RenderPassSpecification& specification);
    explicit RenderPass(const RenderPassSpecification& specification);
    ~RenderPass() override;

    const RenderPassSpecification& GetSpecification() const { return m_Specification; }
    const Ref<Framebuffer>& GetTargetFramebuffer() const { return m_Specification.TargetFramebuffer; }

    // Colour images by index, then the depth image at the colour count; null past it. A swap-chain target
    // counts one colour output.
    Ref<Image2D> GetOutput(uint32_t index) const;
    Ref<Image2D> GetDepthOutput() const;

private:
    RenderPassSpecification m_Specification;
};

} // namespace Tovin
