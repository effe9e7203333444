#pragma once

#include <cstdint>
#include <string>

#include "Tovin/Core/Ref.h"

namespace Tovin {

// One shader program, fetched by name from the shader library.
class Shader : public RefCounted {
public:
    explicit Shader(std::string name);

    const std::string& GetName() const { return m_Name; }
    // Keys the renderer's shader registries.
    uint64_t GetHash() const;
    // Rebuilds the program; forceCompile rebuilds it even when nothing changed.
    void RT_Reload(bool forceCompile);

private:
    std::string m_Name;
};

} // namespace Tovin
