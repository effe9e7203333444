#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"

#include "Tovin/Renderer/SceneRenderer/DrawLists.h"
#include "Tovin/Renderer/SceneRenderer/Frustum.h"
#include "Tovin/Renderer/SceneRenderer/StaticCullCache.h"

namespace Tovin {

class Material;
class MaterialTable;
class MeshSource;
class StaticMesh;

// Static submissions that repeat the one that opened the run: the same mesh, source, caller's table, override
// material and selection, over a mesh that draws one submesh, with both tables at the versions they had. Such
// a submission resolves to the opener's key, entry fields, material and box, so it is culled as it comes and
// it takes its transform slot; the run is filed in one block (SceneDrawLists::FileHeldStatic) when anything else
// fills or reads the lists. Main thread.
struct StaticSubmitRun {
    bool Open = false;
    const StaticMesh* Mesh = nullptr;
    const MeshSource* Source = nullptr;
    const MaterialTable* Table = nullptr;     // the caller's, may be null
    const MaterialTable* MeshTable = nullptr; // the mesh's own, may be null
    const Material* Override = nullptr;
    uint64_t TableVersion = 0, MeshTableVersion = 0;
    bool Selected = false;
    bool Placed = false; // the submesh's model transform is not the identity
    glm::mat4 SubmeshTransform = glm::mat4(1.0f);
    BoxSphere Box;
    uint32_t CullInputs = 0; // the box and the material's shadow flag, as the culling numbers them
    DrawKey Key;
    SubmeshMaterial Chosen;

    // The waiting submissions: they hold the lists' last transform slots, with their answers.
    uint32_t Count = 0;

    // The opener's objects, which the waiting submissions are filed with, outlive them: an entry the opener
    // was filed into holds them, else these do (a culled opener that casts nowhere).
    Ref<StaticMesh> KeptMesh;
    Ref<MeshSource> KeptSource;
    Ref<MaterialTable> KeptTable;
    Ref<Material> KeptOverride;

    // True when the submission's objects are the opener's; the caller checks the versions and the selection.
    bool Repeats(const StaticMesh* mesh, const MeshSource* source, const MaterialTable* table, const Material* override,
                 bool selected) const
    {
        return Open && mesh == Mesh && source == Source && table == Table && override == Override && selected == Selected;
    }
};

} // namespace Tovin
