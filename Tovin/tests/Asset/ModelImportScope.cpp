/*
 * Keeps a renderer and an active asset manager alive for one scope and takes them down at its end.
 */
#include "Asset/ModelImportScope.h"

#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"

namespace Tovin::Testing {

struct ModelImportScope::State {
    NullRendererScope Renderer;
    Ref<RuntimeAssetManager> Manager = Ref<RuntimeAssetManager>::Create();
};

ModelImportScope::ModelImportScope() : m_State(std::make_unique<State>())
{
    Project::SetActiveAssetManager(m_State->Manager);
}

ModelImportScope::~ModelImportScope()
{
    // Cleared first, so Project no longer hands out a manager being shut down; the renderer
    // outlives both shutdowns.
    Project::SetActiveAssetManager(nullptr);
    m_State->Manager->Shutdown();
    AssetImporter::Shutdown();
}

} // namespace Tovin::Testing
