#pragma once

#include <filesystem>
#include <memory>

#include "Support/TestSupport.h"

namespace Tovin {
class RuntimeAssetManager;
}

namespace Tovin::Testing {

// What an import needs: the renderer on the null device (shaders, textures, buffers) and an active asset
// manager that keeps the memory-only materials and textures; a folder for the model files.
class ModelImportScope {
public:
    ModelImportScope();
    ~ModelImportScope();
    ModelImportScope(const ModelImportScope&) = delete;
    ModelImportScope& operator=(const ModelImportScope&) = delete;

    const std::filesystem::path& Directory() const { return m_Directory.Path(); }

private:
    struct State;
    std::unique_ptr<State> m_State;
    TempDirectory m_Directory;
};

} // namespace Tovin::Testing
