#include "Services/ImageEdit.h"
#include "Services/TripoClient.h"

// The service clients are not built yet: every call reports that the service is not available.
namespace Kav {

std::string TripoClient::generateModelFromText(const std::string&, const std::string&, float, float, float, float,
                                               const SpawnPointCloud&, const RemovePointCloud&, const SpawnModel&)
{
    return "ERROR: model generation is not available in this build.";
}

std::string TripoClient::generateModelFromImage(const std::string&, const std::string&, float, float, float, float,
                                                const SpawnPointCloud&, const RemovePointCloud&, const SpawnModel&)
{
    return "ERROR: model generation is not available in this build.";
}

std::string ImageEdit::editImage(const std::string&, const std::string&)
{
    return "Error: image editing is not available in this build.";
}

} // namespace Kav
