#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Pipeline.h"
#include "Tovin/Renderer/Shader.h"

namespace Tovin {

class Framebuffer;

// Bytes of one element of the type.
uint32_t ShaderDataTypeSize(ShaderDataType type);

struct VertexBufferElement {
    std::string Name;
    ShaderDataType Type = ShaderDataType::None;
    uint32_t Size = 0;
    uint32_t Offset = 0;
    bool Normalized = false; // carried; the attribute's format decides how the GPU reads it

    VertexBufferElement(ShaderDataType type, std::string name, bool normalized = false)
        : Name(std::move(name)), Type(type), Size(ShaderDataTypeSize(type)), Normalized(normalized) {}
};

// Vertex attributes in order; offsets follow each other and the stride is the sum of the sizes.
class VertexBufferLayout {
public:
    VertexBufferLayout() = default;
    VertexBufferLayout(std::initializer_list<VertexBufferElement> elements);

    const std::vector<VertexBufferElement>& GetElements() const { return m_Elements; }
    uint32_t GetStride() const { return m_Stride; }
    uint32_t GetElementCount() const { return uint32_t(m_Elements.size()); }
    bool IsInstanced() const { return m_Instanced; }
    void SetInstanced(bool instanced) { m_Instanced = instanced; }

private:
    std::vector<VertexBufferElement> m_Elements;
    uint32_t m_Stride = 0;
    bool m_Instanced = false; // the buffer advances per instance
};

enum class PrimitiveTopology : uint32_t { None = 0, Points = 1, Lines = 2, Triangles = 3, LineStrip = 4, TriangleStrip = 5,
                                          TriangleFan = 6 };
// Depth is reversed: the clear value is 0 and the default test GreaterOrEqual.
enum class DepthCompareOperator : uint32_t { None = 0, Never = 1, NotEqual = 2, Less = 3, LessOrEqual = 4, Greater = 5,
                                             GreaterOrEqual = 6, Equal = 7, Always = 8 };

struct PipelineSpecification {
    Ref<Tovin::Shader> Shader;
    Ref<Framebuffer> TargetFramebuffer; // required: the main pipeline is built for its layout
    VertexBufferLayout Layout; // vertex buffer 0
    VertexBufferLayout InstanceLayout; // carried; not part of the GPU pipeline
    VertexBufferLayout BoneInfluenceLayout; // vertex buffer 1 (skinned meshes)
    PrimitiveTopology Topology = PrimitiveTopology::Triangles;
    DepthCompareOperator DepthOperator = DepthCompareOperator::GreaterOrEqual;
    bool BackfaceCulling = true;
    bool DepthTest = true;
    bool DepthWrite = true;
    bool Wireframe = false;
    float LineWidth = 1.0f; // for line topologies and wireframe
    std::string DebugName;
};

// A graphics pipeline: shader, vertex layouts and fixed-function state, built for the target framebuffer, with
// one more GPU pipeline per other framebuffer it is asked for (the swap chain's images). Created on the main
// thread; GetPipelineForFramebuffer runs on the render thread once creation is over.
class Pipeline : public RefCounted {
public:
    static Ref<Pipeline> Create(const PipelineSpecification& specification);

    explicit Pipeline(const PipelineSpecification& specification);
    ~Pipeline() override;

    // Builds the GPU pipeline for the target framebuffer again and drops every variant.
    void Invalidate();
    // The pipeline to bind when drawing into the framebuffer; a variant is built on first request (render
    // target 0 without blending). A null framebuffer is fatal.
    rhi::GraphicsPipelineHandle GetPipelineForFramebuffer(rhi::IFramebuffer* framebuffer);

    PipelineSpecification& GetSpecification() { return m_Specification; }
    const PipelineSpecification& GetSpecification() const { return m_Specification; }
    const Ref<Tovin::Shader>& GetShader() const { return m_Specification.Shader; }
    rhi::IGraphicsPipeline* GetHandle() const { return m_Handle.Get(); }
    // Lines, line strips and wireframe take the line width of their `PipelineSpecification` as dynamic state.
    bool IsDynamicLineWidth() const;
    size_t GetVariantCount() const { return m_FramebufferVariants.size(); }

private:
    // The device refused the pipeline: one error naming it, its program and its target.
    void ReportRefused(const std::string& target) const;
    struct PointerHash {
        size_t operator()(const rhi::IFramebuffer* pointer) const;
    };

    rhi::GraphicsPipelineDesc BuildDescription() const;

    rhi::GraphicsPipelineHandle m_Handle;
    std::unordered_map<const rhi::IFramebuffer*, rhi::GraphicsPipelineHandle, PointerHash> m_FramebufferVariants;
    PipelineSpecification m_Specification;
};

} // namespace Tovin
