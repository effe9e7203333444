/*
 * Turns a loaded scene description into a MuJoCo model by mounting its asset files and its
 * serialised XML in a virtual file system and loading from there. Assets are mounted first, then
 * the document under a fresh name, and the loader runs under a process-wide lock. Names added by a
 * call are taken out again on success and on failure alike. The returned model belongs to the
 * caller.
 */
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include <fmt/format.h>
#include <mujoco/mujoco.h>

#include "Tovin/Physics/Mujoco/MjcfSpec.h"
#include "Tovin/Physics/Mujoco/MujocoLibrary.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

namespace {

// MuJoCo 2.2.2's loader keeps a process-wide last model: the asset thread and the main thread take turns.
std::mutex s_CompileMutex;
std::atomic<uint64_t> s_CompileCount{0};

// TV_MJCF_DUMP=1 keeps the last compiled document of each scene under the project's Cache/Mujoco folder.
void DumpDocument(const std::string& stem, const std::string& text)
{
    const char* dump = std::getenv("TV_MJCF_DUMP");
    Ref<Project> project = Project::GetActive();
    if (!dump || std::string(dump) != "1" || !project)
        return;
    const std::filesystem::path folder = project->Config.ProjectDirectory / "Cache" / "Mujoco";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::ofstream(folder / fmt::format("Last-{}.xml", stem), std::ios::binary) << text;
}

} // namespace

mjModel_* MjcfSpec::Compile(MujocoVFS& vfs, std::string& error)
{
    MujocoLibrary::InstallMessageHandlers();
    const std::string stem = m_Root.stem().string();
    // The counter keeps two compiles of the same scene apart: with the stem arm, the first is
    // mjcf_0_arm.xml and the next mjcf_1_arm.xml.
    const std::string name = fmt::format("mjcf_{}_{}.xml", s_CompileCount++, stem);
    std::vector<std::string> mounted;
    auto unmount = [&]() {
        for (const std::string& file : mounted)
            vfs.Remove(file);
    };
    for (const File& file : m_Files) {
        // A file that is already in the file system is reused and stays out of the list, so
        // unmount leaves it where it was.
        if (vfs.Contains(file.Alias))
            continue;
        if (const int result = vfs.AddBuffer(file.Alias, file.Data, file.Size); result != 0) {
            error = fmt::format("could not mount '{}' for compiling (result={})", file.Alias, result);
            unmount();
            return nullptr;
        }
        mounted.push_back(file.Alias);
    }
    const std::string text = Write();
    if (const int result = vfs.AddBuffer(name, text.data(), text.size()); result != 0) {
        error = fmt::format("could not mount the scene document '{}' (result={})", name, result);
        unmount();
        return nullptr;
    }
    mounted.push_back(name);
    DumpDocument(stem, text);

    char message[1024] = {};
    mjModel* model = nullptr;
    {
        std::lock_guard lock(s_CompileMutex);
        model = mj_loadXML(name.c_str(), vfs.Get(), message, sizeof(message));
    }
    unmount();
    // The buffer starts zeroed, so an empty message means the loader gave no reason.
    if (!model)
        error = message[0] ? message : "<unknown error>";
    return model;
}

} // namespace Tovin
