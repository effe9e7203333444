// An asset registry file (".tvr" text), read by a new editor manager over a small project, which then writes
// the registry back.
#include "Support/FuzzTarget.h"
#include "Tovin/Asset/AssetRegistryFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Project/Project.h"

namespace Tovin::Fuzzing {

namespace {
    std::filesystem::path ProjectDirectory() { return ScratchDirectory() / "Project"; }

    // WriteScratchFile puts the text at the top of the scratch directory, and the rename moves it
    // into place: "Meshes/leg.fbx" ends up as Project/Assets/Meshes/leg.fbx.
    void WriteFile(const std::filesystem::path& relative, std::string_view text)
    {
        const std::filesystem::path path = ProjectDirectory() / "Assets" / relative;
        // A rename does not create directories, so the parent has to exist first.
        std::filesystem::create_directories(path.parent_path());
        WriteScratchFile("file", AsBytes(text));
        std::filesystem::rename(ScratchDirectory() / "file", path);
    }
}

void Setup()
{
    SetMainThread();
    // "leg.fbx" exists in two folders and "arm.fbx" in one, so a search by file name alone can
    // find two matches or a single one.
    for (const char* file : { "Textures/a.png", "Meshes/Robots/arm.fbx", "Meshes/leg.fbx", "Props/leg.fbx", "a/b.wav", "notes.txt" })
        WriteFile(file, "A");
    Ref<Project> project = Ref<Project>::Create();
    project->Config.ProjectDirectory = ProjectDirectory();
    Project::SetActiveProject(project);
}

void Run(std::span<const uint8_t> input)
{
    const std::filesystem::path registry = ProjectDirectory() / "Assets" / "AssetRegistry.tvr";
    WriteScratchFile("registry", input);
    // Replaces the registry left by the run before. It must be in place before the manager is
    // created, since that is when it is read.
    std::filesystem::rename(ScratchDirectory() / "registry", registry);
    Ref<EditorAssetManager> manager = Ref<EditorAssetManager>::Create();
    manager->Shutdown();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("Tovin/tests/Asset/data/EditorRegistry.tvr");
    seeds.Add("empty.tvr", "Assets: []\n");
    // Handle 1 leaves out the "Robots" folder the file really lies in, handle 2 separates its path
    // with backslashes, and handle 3 climbs two levels from Assets, out of the project directory.
    seeds.Add("moved.tvr", "Assets:\n  - Handle: 1\n    FilePath: Meshes/arm.fbx\n    Type: MeshSource\n"
                           "  - Handle: 2\n    FilePath: Meshes\\\\leg.fbx\n    Type: MeshAsset\n"
                           "  - Handle: 3\n    FilePath: ../../x.png\n    Type: Texture\n");
}

} // namespace Tovin::Fuzzing
