#include "Tovin/Renderer/Pipeline.h"

namespace Tovin {

uint32_t ShaderDataTypeSize(ShaderDataType type)
{
    switch (type) {
        case ShaderDataType::Float: return 4;
        case ShaderDataType::Float2: return 4 * 2;
        case ShaderDataType::Float3: return 4 * 3;
        case ShaderDataType::Float4: return 4 * 4;
        case ShaderDataType::Mat3: return 4 * 3 * 3;
        case ShaderDataType::Mat4: return 4 * 4 * 4;
        case ShaderDataType::Int: return 4;
        case ShaderDataType::Int2: return 4 * 2;
        case ShaderDataType::Int3: return 4 * 3;
        case ShaderDataType::Int4: return 4 * 4;
        case ShaderDataType::Bool: return 1;
        case ShaderDataType::None: break;
    }
    return 0;
}

VertexBufferLayout::VertexBufferLayout(std::initializer_list<VertexBufferElement> elements) : m_Elements(elements)
{
    for (VertexBufferElement& element : m_Elements) {
        element.Offset = m_Stride;
        m_Stride += element.Size;
    }
}

} // namespace Tovin
