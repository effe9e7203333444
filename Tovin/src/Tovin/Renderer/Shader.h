#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Shader.h"
#include "Tovin/Renderer/ShaderPackFormat/ShaderReflectionData.h"

namespace Tovin {

// One shader program: a module per stage, its reflection data and the binding layouts made from it. Built
// only from the shader pack and handed out by the shader library.
class Shader : public RefCounted {
public:
    using ShaderHandleMap = std::map<rhi::ShaderType, rhi::ShaderHandle>;

    ~Shader() override = default;

    // Posts a render command that calls RT_Reload.
    virtual void Reload(bool forceCompile = false) = 0;
    // Nothing is compiled at run time: no effect.
    virtual void RT_Reload(bool forceCompile) = 0;
    // The Identifier of the shader's source path, the key of its program in the pack.
    virtual uint32_t GetHash() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual const std::unordered_map<std::string, ShaderBuffer>& GetShaderBuffers() const = 0;
    virtual const std::unordered_map<std::string, ShaderResourceDeclaration>& GetResources() const = 0;
    // A stage the program does not have is fatal.
    virtual rhi::ShaderHandle GetShaderHandle(rhi::ShaderType stage) const = 0;
    // The lowest stage's handle: vertex for a graphics program, compute for a compute program.
    virtual rhi::ShaderHandle GetShaderHandle() const = 0;
    virtual const ShaderHandleMap& GetShaderHandles() const = 0;
};

} // namespace Tovin
