/*
 * Runs the two generation tools that work through outside services: making a 3D model from text or
 * an image, and editing an image. Image paths go through FileTools::resolvePath first, and its
 * refusal text becomes the tool's result. Scene changes are left to the editor's hooks, which the
 * model client receives wrapped in lambdas.
 */
#include <filesystem>

#include "Agent/Tools/Arguments.h"
#include "Agent/Tools/FileTools.h"
#include "Agent/Tools/ToolTable.h"
#include "Core/KavLog.h"
#include "Files/FileExplorer.h"
#include "Services/ImageEdit.h"
#include "Services/TripoClient.h"
#include "Settings/Settings.h"
#include "Shell/KavCallbacks.h"

namespace Kav::MCP {

namespace {

constexpr const char* Tag = "MCP";

void Write(int level, const std::string& text)
{
    if (KavLog::isEnabled())
        KavLog::write(level, Tag, text);
}

} // namespace

std::string Manager::generateModel(FileTools& files, const Arguments& args)
{
    const auto prompt = args.find("prompt");
    const auto imagePath = args.find("image_path");
    const float x = ArgumentDecimal(args, "x", 0);
    const float y = ArgumentDecimal(args, "y", 0);
    const float z = ArgumentDecimal(args, "z", 0);
    const float height = ArgumentDecimal(args, "height_meters", 1.0f);
    // Without an explorer the project counts as not loaded, the same as an empty workspace root.
    const std::string project = explorer ? explorer->getWorkspaceRoot() : std::string();
    if (project.empty())
        return "ERROR: No project loaded. Cannot determine output directory.";
    // The output folder is a sibling of the workspace root: /p/Game/Source gives /p/Game/Meshes.
    const std::string output = (std::filesystem::path(project).parent_path() / "Meshes").string();
    // Both routes end in this hook, and the spawnModel lambda calls it untested, so its absence
    // must stop the tool before the client starts.
    if (!callbacks.spawnModel)
        return "ERROR: Required callbacks not available";

    TripoClient client(settings.getTripoEndpoint().value_or(TripoClient::DefaultApiHost));
    // The hooks are looked up when the client calls them, not now.
    KavCallbacks& hooks = callbacks;
    // An empty uuid stands for no point cloud, so there is nothing to remove and the hook is not
    // called.
    const auto removePointCloud = [&hooks](const std::string& uuid) {
        return !uuid.empty() && hooks.removePointCloud ? hooks.removePointCloud(uuid) : std::string();
    };
    const auto spawnModel = [&hooks](const std::string& path, const std::string& name, float px, float py, float pz,
                                     float h) { return hooks.spawnModel(path, name, px, py, pz, h); };

    // A filled image_path wins over any prompt; an empty one counts as absent and falls through to
    // the text route.
    if (imagePath != args.end() && !imagePath->second.empty()) {
        Write(0, "generateModel tool called with image_path: " + imagePath->second);
        Write(1, "Using image-to-model generation (prompt ignored if provided)");
        std::string error;
        const std::filesystem::path image = files.resolvePath(imagePath->second, error);
        if (image.empty())
            return error;
        // The point cloud is optional on this route: with no hook the lambda returns an empty
        // uuid, which removePointCloud passes over.
        const auto spawnPointCloud = [&hooks](const std::string& path, const std::string& label, float px, float py,
                                              float pz, float h, int32_t count) {
            return hooks.spawnPointCloud ? hooks.spawnPointCloud(path, label, px, py, pz, h, count) : std::string();
        };
        return client.generateModelFromImage(image.string(), output, x, y, z, height, spawnPointCloud,
                                                    removePointCloud, spawnModel);
    }
    if (prompt == args.end())
        return "Error: prompt parameter is required (unless image_path is provided)";
    Write(0, "generateModel tool called with prompt: " + prompt->second);
    // Here the point cloud hook is a precondition, which is why the lambda below calls it without
    // the test the image route makes.
    if (!callbacks.spawnPointCloud)
        return "ERROR: Required callbacks not available";
    const auto spawnPointCloud = [&hooks](const std::string& path, const std::string& label, float px, float py, float pz,
                                          float h, int32_t count) {
        return hooks.spawnPointCloud(path, label, px, py, pz, h, count);
    };
    return client.generateModelFromText(prompt->second, output, x, y, z, height, spawnPointCloud, removePointCloud,
                                               spawnModel);
}

std::string Manager::editImage(FileTools& files, const std::string& imagePath, const std::string& prompt)
{
    std::string error;
    const std::filesystem::path image = files.resolvePath(imagePath, error);
    if (image.empty())
        return error;
    ImageEdit client;
    // Set before the edit starts, so that the client's messages reach the log while it works.
    client.setLogCallback([](const std::string& text) { Write(1, text); });
    return client.editImage(image.string(), prompt);
}

} // namespace Kav::MCP
