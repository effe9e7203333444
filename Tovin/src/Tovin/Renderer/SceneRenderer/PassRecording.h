#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/Ref.h"

// Small pieces shared by the flush's pass recordings: push bytes, group counts and the timed one-step passes.
namespace Tovin {

class ComputePass;
class Material;
class MaterialPass;
class Pipeline;
class RenderCommandBuffer;
class RenderPass;

namespace PassRecording {

// A push block's bytes, read where they stand.
template <typename Block>
Buffer PushBytes(const Block& block)
{
    return Buffer(&block, sizeof(Block));
}

// Groups of `group` covering `size`.
inline uint32_t GroupsOf(uint32_t size, uint32_t group) { return (size + group - 1) / group; }
inline glm::uvec3 GroupsCovering(glm::uvec2 size, uint32_t group) { return {GroupsOf(size.x, group), GroupsOf(size.y, group), 1u}; }

// One dispatch of a compute pass inside a timer of its own.
void TimedDispatch(const Ref<RenderCommandBuffer>& commandBuffer, const char* timer, const Ref<ComputePass>& pass,
                   const Ref<Material>& material, const glm::uvec3& groups, Buffer push);

// One fullscreen quad onto a render pass's target inside a timer of its own.
void TimedFullscreenPass(const Ref<RenderCommandBuffer>& commandBuffer, const char* timer, const Ref<RenderPass>& renderPass,
                         const Ref<MaterialPass>& materialPass, const Ref<Pipeline>& pipeline, const Ref<Material>& material);

} // namespace PassRecording

} // namespace Tovin
