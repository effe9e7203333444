#include "Tovin/Renderer/Assets/AssimpSceneReading.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <assimp/DefaultLogger.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Assets/AssimpConfinedIO.h"
#include "Tovin/Renderer/Assets/AssimpLogStream.h"
#include "Tovin/Renderer/Assets/GltfInverseBinds.h"

namespace Tovin {

glm::mat4 Mat4FromAssimpMatrix(const aiMatrix4x4& m)
{
    glm::mat4 result;
    result[0] = {m.a1, m.b1, m.c1, m.d1};
    result[1] = {m.a2, m.b2, m.c2, m.d2};
    result[2] = {m.a3, m.b3, m.c3, m.d3};
    result[3] = {m.a4, m.b4, m.c4, m.d4};
    return result;
}

void InstallAssimpLogStream()
{
    static std::mutex s_Mutex;
    std::lock_guard lock(s_Mutex);
    if (!Assimp::DefaultLogger::isNullLogger())
        return;
    // No file (empty name); the debugger stream does not exist on Linux.
    Assimp::Logger* logger = Assimp::DefaultLogger::create("", Assimp::Logger::VERBOSE,
                                                           aiDefaultLogStream_FILE | aiDefaultLogStream_DEBUGGER);
    logger->attachStream(new AssimpLogStream(), Assimp::Logger::Debugging | Assimp::Logger::Info |
                                                    Assimp::Logger::Warn | Assimp::Logger::Err);
}

namespace {

// Set in the child that tries a file first: it writes no log (another thread of the parent may have held the
// log's lock when the child was made).
bool s_InTrialChild = false;

void Configure(Assimp::Importer& importer) { importer.SetPropertyInteger(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, 0); }

std::string ExtensionOf(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::vector<char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The directory a model's reads stay in: the active project's asset directory when the model lies inside
// it, else the model's own folder.
std::filesystem::path ConfinementOf(const std::filesystem::path& model)
{
    const std::filesystem::path assets = Project::GetAssetDirectory();
    const std::filesystem::path folder = std::filesystem::absolute(model).parent_path();
    if (!assets.empty()) {
        const std::filesystem::path relative = folder.lexically_normal().lexically_relative(std::filesystem::absolute(assets).lexically_normal());
        if (!relative.empty() && *relative.begin() != "..")
            return assets;
    }
    return folder;
}

// The read, through a file system confined to the model's directory; a reference outside it fails the read.
// The model's own bytes are read from `document` when given (the file rewritten).
const aiScene* ReadConfined(Assimp::Importer& importer, const std::filesystem::path& model,
                            const std::function<const aiScene*()>& read, std::optional<std::vector<char>> document = {})
{
    auto* io = new ConfinedIOSystem(ConfinementOf(model)); // the importer owns it
    if (document)
        io->Substitute(model, std::move(*document));
    importer.SetIOHandler(io);
    const aiScene* scene = read();
    if (!io->GetRefused().empty()) {
        importer.FreeScene();
        if (s_InTrialChild)
            return nullptr;
        const std::filesystem::path folder = std::filesystem::absolute(model).parent_path();
        TV_CORE_ERROR_TAG("Mesh", "Model '{}' references '{}', which resolves outside the project directory",
                          model.string(), std::filesystem::path(io->GetRefused()).lexically_relative(folder).string());
        return nullptr;
    }
    return scene;
}

// Triangulating a face costs the square of its corners: one of 32,767 takes seconds, a file of such faces
// minutes. Faces are counted before the post-processing (which triangulates) runs.
constexpr unsigned MaxFaceCorners = 1024;

// The read without post-processing (only the check of the structure), the corner check, then the
// post-processing: the same scene as a read with every flag at once.
const aiScene* ReadChecked(Assimp::Importer& importer, const std::string& model, const std::function<const aiScene*(unsigned)>& read)
{
    const aiScene* scene = read(aiProcess_ValidateDataStructure);
    if (!scene)
        return nullptr;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; mesh && mesh->mFaces && f < mesh->mNumFaces; ++f) {
            if (mesh->mFaces[f].mNumIndices > MaxFaceCorners) {
                if (!s_InTrialChild)
                    TV_CORE_ERROR_TAG("Mesh", "Model '{}': face {} of mesh {} ('{}') has {} corners, more than the {} a face may have",
                                      model, f, m, mesh->mName.C_Str(), mesh->mFaces[f].mNumIndices, MaxFaceCorners);
                importer.FreeScene();
                return nullptr;
            }
        }
    }
    return importer.ApplyPostProcessing(ModelImportFlags & ~unsigned(aiProcess_ValidateDataStructure));
}

const aiScene* ReadModelFileInProcess(Assimp::Importer& importer, const std::filesystem::path& path);
std::optional<std::string> ReasonOf(int status);

// The model library's readers cannot be mended here, and a crash inside one would take the whole process
// down: a file not read before (by path, size and modification time) is read once in a child first, with
// the same settings, at most 4 GiB of address space and 60 s. The reason it failed, or nothing.
std::optional<std::string> TryInChild(const std::filesystem::path& path)
{
    // What each tried file gave: a file that failed fails again without another child.
    static std::mutex s_Mutex;
    static std::map<std::string, std::optional<std::string>> s_Tried;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const auto time = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt; // the read in the process reports the file
    const std::string key = fmt::format("{}|{}|{}", std::filesystem::absolute(path).string(), size, time.time_since_epoch().count());
    {
        std::lock_guard lock(s_Mutex);
        if (auto tried = s_Tried.find(key); tried != s_Tried.end())
            return tried->second;
    }
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        s_InTrialChild = true;
        Assimp::DefaultLogger::kill();
        alarm(60);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // The sanitizers' shadow memory alone is larger than the limit.
        const rlimit limit{4ull << 30, 4ull << 30};
        setrlimit(RLIMIT_AS, &limit);
#endif
        std::set_new_handler([] { _exit(3); });
        Assimp::Importer importer;
        const aiScene* scene = ReadModelFileInProcess(importer, path);
        _exit(scene ? 0 : 2);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const std::optional<std::string> failure = ReasonOf(status);
    std::lock_guard lock(s_Mutex);
    s_Tried.emplace(key, failure);
    return failure;
}

std::optional<std::string> ReasonOf(int status)
{
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? std::string("took longer than 60 s")
                                           : fmt::format("crashed with signal {}", WTERMSIG(status));
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code == 0 || code == 2) // read, or refused with a reason the read in the process gives
            return std::nullopt;
        if (code == 3)
            return std::string("ran out of memory");
        return fmt::format("crashed (exit status {})", code);
    }
    return std::string("crashed");
}

} // namespace

const aiScene* ReadModelFile(Assimp::Importer& importer, const std::filesystem::path& path)
{
    if (const std::optional<std::string> failure = TryInChild(path)) {
        TV_CORE_ERROR_TAG("Mesh", "Model '{}' could not be read: the importer {}", path.string(), *failure);
        return nullptr;
    }
    return ReadModelFileInProcess(importer, path);
}

namespace {

const aiScene* ReadModelFileInProcess(Assimp::Importer& importer, const std::filesystem::path& path)
{
    const std::string extension = ExtensionOf(path);
    Configure(importer);
    if (extension != ".vrm") {
        std::optional<std::vector<char>> document;
        if (extension == ".gltf" || extension == ".glb")
            document = WithIdentityInverseBinds(ReadBytes(path));
        return ReadConfined(importer, path, [&] {
            return ReadChecked(importer, path.string(), [&](unsigned flags) { return importer.ReadFile(path.string(), flags); });
        }, std::move(document));
    }
    // The library knows no ".vrm" reader; the file is a binary glTF.
    std::vector<char> bytes = ReadBytes(path);
    if (bytes.empty())
        return nullptr;
    if (std::optional<std::vector<char>> bound = WithIdentityInverseBinds(bytes))
        bytes = std::move(*bound);
    return ReadConfined(importer, path, [&] {
        return ReadChecked(importer, path.string(),
                           [&](unsigned flags) { return importer.ReadFileFromMemory(bytes.data(), bytes.size(), flags, "glb"); });
    });
}

} // namespace

const aiScene* ReadModelMemory(Assimp::Importer& importer, const void* data, size_t size, const char* hint)
{
    Configure(importer);
    const std::string name = fmt::format("({} bytes of {})", size, hint);
    const std::optional<std::vector<char>> bound = WithIdentityInverseBinds({static_cast<const char*>(data), size});
    if (bound) {
        data = bound->data();
        size = bound->size();
    }
    return ReadChecked(importer, name, [&](unsigned flags) { return importer.ReadFileFromMemory(data, size, flags, hint); });
}

} // namespace Tovin
