#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Tovin/Core/Ref.h"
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

    VertexBufferElement(ShaderDataType type, std::string name)
        : Name(std::move(name)), Type(type), Size(ShaderDataTypeSize(type)) {}
};

// Vertex attributes in order; offsets follow each other and the stride is the sum of the sizes.
class VertexBufferLayout {
public:
    VertexBufferLayout() = default;
    VertexBufferLayout(std::initializer_list<VertexBufferElement> elements);

    const std::vector<VertexBufferElement>& GetElements() const { return m_Elements; }
    uint32_t GetStride() const { return m_Stride; }

private:
    std::vector<VertexBufferElement> m_Elements;
    uint32_t m_Stride = 0;
};

enum class PrimitiveTopology : uint32_t { None = 0, Points = 1, Lines = 2, Triangles = 3, LineStrip = 4, TriangleStrip = 5,
                                          TriangleFan = 6 };
enum class DepthCompareOperator : uint32_t { None = 0, Never = 1, NotEqual = 2, Less = 3, LessOrEqual = 4, Greater = 5,
                                             GreaterOrEqual = 6, Equal = 7, Always = 8 };

struct PipelineSpecification {
    Ref<Tovin::Shader> Shader;
    Ref<Framebuffer> TargetFramebuffer;
    VertexBufferLayout Layout;
    PrimitiveTopology Topology = PrimitiveTopology::Triangles;
    DepthCompareOperator DepthOperator = DepthCompareOperator::GreaterOrEqual;
    bool BackfaceCulling = true;
    bool DepthTest = true;
    bool DepthWrite = true;
    bool Wireframe = false;
    float LineWidth = 1.0f;
    std::string DebugName;
};

// A graphics pipeline: shader, vertex layout and fixed-function state for one target framebuffer. Until the
// GPU pipeline objects exist, a temporary body keeps the settings it was given and records its creation
// ("Pipeline::Pipeline <debug name>").
class Pipeline : public RefCounted {
public:
    explicit Pipeline(const PipelineSpecification& specification);
    ~Pipeline() override;

    const PipelineSpecification& GetSpecification() const { return m_Specification; }
    const Ref<Tovin::Shader>& GetShader() const { return m_Specification.Shader; }

private:
    PipelineSpecification m_Specification;
};

} // namespace Tovin
