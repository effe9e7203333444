#include "Tovin/Asset/AssimpMeshImporter.h"

#include <string>

#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin {

// Model files cannot be read yet: no clip is ever found.
bool AssimpMeshImporter::ImportAnimation(std::string_view animationName, const Skeleton*, bool, uint32_t, const bool*,
                                         const bool*, bool, std::unique_ptr<Animation>&)
{
    StandIns::StandInRecorder::Record("AssimpMeshImporter::ImportAnimation " + std::string(animationName));
    return false;
}

} // namespace Tovin
