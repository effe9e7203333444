/*
 * Holds the small state vocabulary of the rendering interface: resource states as combinable bits,
 * CPU access, queues and a colour.
 */
#pragma once

#include <cstdint>

namespace rhi {

// What the next use of a resource needs; the command list turns changes into barriers.
enum class ResourceStates : uint32_t {
    Unknown = 0,
    Common = 0x00000001,
    ConstantBuffer = 0x00000002,
    VertexBuffer = 0x00000004,
    IndexBuffer = 0x00000008,
    IndirectArgument = 0x00000010,
    ShaderResource = 0x00000020,
    UnorderedAccess = 0x00000040,
    RenderTarget = 0x00000080,
    DepthWrite = 0x00000100,
    DepthRead = 0x00000200,
    CopyDest = 0x00000800,
    CopySource = 0x00001000,
    Present = 0x00008000,
};

constexpr ResourceStates operator|(ResourceStates a, ResourceStates b)
{
    return ResourceStates(uint32_t(a) | uint32_t(b));
}
// Masks states: (ShaderResource | CopySource) & CopySource leaves 0x1000, which Any reports as
// true, while masking with CopyDest leaves 0 and gives false.
constexpr ResourceStates operator&(ResourceStates a, ResourceStates b)
{
    return ResourceStates(uint32_t(a) & uint32_t(b));
}
// Needed because a scoped enum does not convert to bool by itself.
constexpr bool Any(ResourceStates states) { return uint32_t(states) != 0; }

enum class CpuAccessMode : uint8_t { None, Read, Write };

enum class CommandQueue : uint8_t { Graphics = 0, Compute, Copy };

struct Color {
    float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
};

} // namespace rhi
