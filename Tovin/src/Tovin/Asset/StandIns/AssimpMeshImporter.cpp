#include "Tovin/Asset/AssimpMeshImporter.h"

namespace Tovin {

// Model files cannot be read yet: no clip is ever found.
bool AssimpMeshImporter::ImportAnimation(std::string_view, const Skeleton*, bool, uint32_t, const bool*, const bool*,
                                         bool, std::unique_ptr<Animation>&)
{
    return false;
}

} // namespace Tovin
