/*
 * Carries out the tvpack commands that build a project's asset pack and sound bank, write its
 * project file, or generate tone and motion files. The build and project commands parse their
 * arguments, resolve the project directory and hold an ActiveProject, through which the asset
 * manager and the engine's serializers are reached. The tones and motion commands need no project
 * and pass their two paths straight on. Results are reported on out and errors on err, and the
 * return value is 0 for success, 1 for a failed run and 2 for wrong usage.
 */
#include "PackTools/TvpackCommands.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "Brenn/Assembly.h"

#include "PackTools/PackWriter.h"
#include "PackTools/ProjectFileWriter.h"
#include "PackTools/ProjectSettingsFile.h"
#include "PackTools/SoundBankWriter.h"
#include "PackTools/MotionFiles.h"
#include "PackTools/ToneFiles.h"
#include "PackTools/ToolLog.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Asset/AssetRegistryFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Audio/AudioFileInfo.h"
#include "Tovin/Audio/Graph/GraphTypes.h"
#include "Tovin/Core/Core.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Project/ProjectFile.h"
#include "Tovin/Renderer/AnimationAsset.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

// The command's directory and its "--name value" options, each at most once and from the allowed set.
struct Arguments {
    std::filesystem::path Directory;
    std::map<std::string, std::string> Options;

    // The pointer refers into Options, so it holds only as long as this object; null means the
    // option was not given.
    const std::string* Find(const std::string& name) const
    {
        auto it = Options.find(name);
        return it != Options.end() ? &it->second : nullptr;
    }
};

// Starts at index 2, after the program and command names. "tvpack build proj --build-version 7"
// gives the directory "proj" and one option with the value "7". An unknown or repeated option, an
// option without a value, an empty directory or a second one makes the whole line invalid.
std::optional<Arguments> Parse(int argc, const char* const* argv, const std::set<std::string>& allowed)
{
    Arguments arguments;
    bool haveDirectory = false;
    for (int i = 2; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0) {
            if (!allowed.contains(arg) || i + 1 >= argc || arguments.Options.contains(arg))
                return std::nullopt;
            // Steps over the value as well, so it is taken as it stands even when it begins with
            // "--".
            arguments.Options[arg] = argv[++i];
        } else if (!haveDirectory && !arg.empty()) {
            arguments.Directory = arg;
            haveDirectory = true;
        } else {
            return std::nullopt;
        }
    }
    if (!haveDirectory)
        return std::nullopt;
    return arguments;
}

// Accepts plain decimal digits only. from_chars takes no leading space or plus sign, and the end
// check refuses trailing text, so "12x" fails although 12 was read. A number above the 64-bit
// range gives an error code instead of wrapping.
std::optional<uint64_t> ParseUnsigned(const std::string& text)
{
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The project at the canonical directory, active with the editor asset manager while the object lives; the
// engine core is started for it when nothing started it before. Engine errors and the user-facing warnings
// (a scene's script the app binary lacks) go to `err`. With scripts,
// the script engine starts before the project becomes active (its runtime loads the core script assembly
// then) and ends after the project is closed.
class ActiveProject {
public:
    ActiveProject(const std::filesystem::path& directory, std::ostream& err, bool withScripts = false, std::ostream* progress = nullptr)
    {
        // An existing core logger means that somebody else started the core; in that case the
        // destructor must leave it running.
        m_OwnsCore = !Log::GetCoreLogger();
        if (m_OwnsCore)
            InitializeCore();
        // Must follow InitializeCore, because the redirect saves the current loggers in its
        // constructor and puts those back later.
        m_Errors.emplace(err, spdlog::level::warn, progress);
        // A script engine that already has a host belongs to somebody else, so it is neither
        // initialized nor shut down here.
        m_OwnsScripts = withScripts && !ScriptEngine::GetInstance().GetHost();
        if (m_OwnsScripts)
            ScriptEngine::GetMutable().Initialize();
        Ref<Project> project = Ref<Project>::Create();
        // The directory has to be set before SetActive, so that the project is complete when it
        // becomes the active one.
        project->Config.ProjectDirectory = directory;
        Project::SetActive(project);
    }
    ~ActiveProject()
    {
        // Undoes the constructor in reverse. The redirect stays until the project and scripts have
        // ended, so their error messages still reach err, and it goes before the core does, while
        // the saved loggers can still be put back.
        Project::SetActive(nullptr);
        if (m_OwnsScripts)
            ScriptEngine::GetMutable().Shutdown();
        m_Errors.reset();
        if (m_OwnsCore)
            ShutdownCore();
    }
    ActiveProject(const ActiveProject&) = delete;
    ActiveProject& operator=(const ActiveProject&) = delete;

    EditorAssetManager& Manager() const { return *Project::GetAssetManager().As<EditorAssetManager>(); }

private:
    bool m_OwnsCore = false;
    bool m_OwnsScripts = false;
    std::optional<EngineErrorsTo> m_Errors;
};

// Loads the project's script assembly into the active runtime, so that scenes are read and written with
// their scripts known; false when the bytes are no assembly the runtime loads.
bool LoadAppBinary(const std::vector<uint8_t>& bytes)
{
    ScriptEngine& engine = ScriptEngine::GetMutable();
    engine.LoadProjectAssemblyRuntime(Buffer(bytes.data(), bytes.size()));
    // The load call's outcome is read from the engine's client assembly data: there must be a
    // record, an assembly in it, and a load status of success.
    const AssemblyData* data = engine.GetClientAssemblyData();
    return data && data->Assembly && data->Assembly->GetLoadStatus() == Brenn::AssemblyLoadStatus::Success;
}

// The canonical project directory, or nothing after the error line.
std::optional<std::filesystem::path> ProjectDirectory(const std::filesystem::path& directory, std::ostream& err)
{
    std::error_code error;
    // With an error code the test gives false instead of throwing, so a missing path, a plain file
    // and an unreadable parent all end in this message.
    if (!std::filesystem::is_directory(directory, error)) {
        err << fmt::format("tvpack: project directory '{}' does not exist\n", directory.string());
        return std::nullopt;
    }
    std::filesystem::path canonical = std::filesystem::canonical(directory, error);
    if (error) {
        err << fmt::format("tvpack: project directory '{}' cannot be opened: {}\n", directory.string(), error.message());
        return std::nullopt;
    }
    return canonical;
}

std::string FailedAsset(const AssetMetadata& metadata)
{
    return fmt::format("tvpack: failed to pack asset {} {} ({})\n", uint64_t(metadata.Handle), AssetTypeToString(metadata.Type),
                       metadata.FilePath.generic_string());
}

// The Audio entries of the project's registry file as written. The asset manager drops an entry whose file
// it cannot find when it reads the file, and a sound the registry names must not leave the bank silently.
std::map<AssetHandle, std::string> RegisteredSounds(const std::filesystem::path& directory)
{
    std::map<AssetHandle, std::string> sounds;
    // The registry's place comes from a default ProjectConfig, so this works without an active
    // project.
    const std::filesystem::path path = directory / ProjectConfig().AssetRegistryPath;
    const std::optional<std::string> text = ReadNonEmptyFile(path);
    AssetRegistryDocument document;
    std::string error;
    // A registry file that is unreadable or does not parse contributes no sounds here;
    // CollectSounds still adds those the manager knows. If a handle occurs twice, emplace keeps
    // the first entry.
    if (text && ParseAssetRegistry(*text, path, document, error))
        for (const AssetRegistryFileEntry& entry : document.Entries)
            if (entry.Type == AssetTypeToString(AssetType::Audio))
                sounds.emplace(entry.Handle, entry.FilePath);
    return sounds;
}

// Why the sound cannot be packed, or nothing with its information added to the bank.
std::optional<std::string> AddSound(const EditorAssetManager& manager, const AssetMetadata& metadata, SoundBankWriter& bank)
{
    // Tested before the type, so that a handle the manager dropped is reported as a missing file
    // and not as a wrong extension.
    if (!metadata.IsValid())
        return "the file does not exist";
    if (metadata.Type != AssetType::Audio)
        return "its extension is not that of an audio file";
    const std::optional<std::filesystem::path> path = manager.GetFileSystemPath(metadata);
    if (!path)
        return "its path leaves the asset directory";
    std::error_code error;
    if (!std::filesystem::is_regular_file(*path, error))
        return error ? error.message() : std::string("the file does not exist");
    // Opened only as a test, to give an unreadable file its own reason; the format check below
    // could only say that it got no information.
    if (std::ifstream probe(*path, std::ios::binary); !probe)
        return "the file cannot be opened";
    const std::optional<AudioFileInfo> info = Audio::GetAudioFileInfo(metadata);
    if (!info)
        return "it is not a WAV or Ogg Vorbis file the engine can read";
    // Both limits are themselves allowed.
    if (info->SamplingRate < Audio::Graph::MinSampleRate || info->SamplingRate > Audio::Graph::MaxSampleRate)
        return fmt::format("its sample rate (\"SampleRate\" of its header) is {} Hz, outside {} to {} Hz", info->SamplingRate,
                           Audio::Graph::MinSampleRate, Audio::Graph::MaxSampleRate);
    bank.Add(metadata.Handle, *path, *info);
    return std::nullopt;
}

// Every Audio asset of the registry file and the manager, or false after the error line of the first one that
// cannot be packed.
bool CollectSounds(const EditorAssetManager& manager, const std::map<AssetHandle, AssetMetadata>& registry,
                   std::map<AssetHandle, std::string> written, SoundBankWriter& bank, std::ostream& err)
{
    // The map is taken by value so it can be extended here. emplace leaves handles that came from
    // the registry file alone, so an error line shows the path as written there.
    for (const auto& [handle, metadata] : registry)
        if (metadata.Type == AssetType::Audio)
            written.emplace(handle, metadata.FilePath.generic_string());
    // Metadata is looked up in the manager even for sounds known only from the registry file; a
    // dropped entry yields invalid metadata and so fails the build. Handles ascend, so the lowest
    // one that fails is the one reported.
    for (const auto& [handle, file] : written) {
        const std::optional<std::string> reason = AddSound(manager, manager.GetMetadata(handle), bank);
        if (!reason)
            continue;
        err << fmt::format("tvpack: audio asset {} '{}' cannot be packed: {}\n", uint64_t(handle), file, *reason);
        return false;
    }
    return true;
}

} // namespace

int TvpackUsage(std::ostream& err)
{
    err << "usage: tvpack dump <file>\n"
           "       tvpack build <dir> [--build-version N] [--app-binary F]\n"
           "       tvpack project <dir> --start-scene <Assets path | handle> [--settings F]\n"
           "       tvpack tones <description.yaml> <dir>\n"
           "       tvpack motion <description.yaml> <dir>\n"
           "       (any command: --shader-pack F, the shader pack materials take their shaders from)\n";
    return 2;
}

// Works in an order that leaves the output files alone until the inputs have been checked:
// arguments, directory, app binary, scenes and sounds come first, then the pack, and the sound
// bank last.
int RunTvpackBuild(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    const std::optional<Arguments> arguments = Parse(argc, argv, { "--build-version", "--app-binary" });
    if (!arguments)
        return TvpackUsage(err);
    uint64_t buildVersion = 1;
    if (const std::string* text = arguments->Find("--build-version")) {
        const std::optional<uint64_t> value = ParseUnsigned(*text);
        if (!value)
            return TvpackUsage(err);
        buildVersion = *value;
    }
    const std::optional<std::filesystem::path> directory = ProjectDirectory(arguments->Directory, err);
    if (!directory)
        return 1;

    std::vector<uint8_t> appBinary;
    if (const std::string* path = arguments->Find("--app-binary")) {
        std::error_code error;
        std::ifstream stream(*path, std::ios::binary);
        // The stream alone is not enough of a test, because on some platforms a directory can be
        // opened as one.
        if (!std::filesystem::is_regular_file(*path, error) || !stream) {
            err << fmt::format("tvpack: app binary '{}' cannot be read\n", *path);
            return 1;
        }
        appBinary.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    // Decided by the option and not by the bytes, so an empty app binary is still tried as an
    // assembly instead of passing for a build without scripts.
    const bool withScripts = arguments->Find("--app-binary") != nullptr;
    const std::map<AssetHandle, std::string> writtenSounds = RegisteredSounds(*directory);
    ActiveProject project(*directory, err, withScripts, &out);
    // Needs the active project, whose runtime receives the assembly, and must come before any
    // scene is serialized.
    if (withScripts && !LoadAppBinary(appBinary)) {
        err << fmt::format("tvpack: app binary '{}' is not a script assembly\n", *arguments->Find("--app-binary"));
        return 1;
    }
    // By handle, so the same registry always gives the same pack.
    std::map<AssetHandle, AssetMetadata> registry;
    for (const auto& [handle, metadata] : project.Manager().GetAssetRegistry())
        registry.emplace(handle, metadata);

    // Complete before the packing loop starts, since AddAsset is given the full list for every
    // asset that is not a scene.
    std::vector<AssetHandle> scenes;
    for (const auto& [handle, metadata] : registry)
        if (metadata.Type == AssetType::Scene)
            scenes.push_back(handle);
    if (scenes.empty()) {
        err << fmt::format("tvpack: no scene registered in '{}'\n", directory->string());
        return 1;
    }

    // Remembers the asset whose serializer failed, which tells that case apart from a pack file
    // that could not be written. The record callbacks refer to this variable, so it must outlive
    // the writer's use of them; each holds its own copy of the metadata.
    std::optional<AssetMetadata> failed;
    auto recordOf = [&failed](const AssetMetadata& metadata) {
        return [&failed, metadata](StreamWriter& stream, AssetSerializationInfo& info) {
            // A serializer with no data to pack (motions) writes nothing and leaves the info alone: its entry
            // then holds an empty record where it stands, which the player reads as no asset.
            info = { stream.GetStreamPosition(), 0 };
            if (AssetImporter::SerializeToAssetPack(metadata.Handle, metadata.Type, stream, info))
                return true;
            // Only the first failure is kept, so a later one cannot hide it.
            if (!failed)
                failed = metadata;
            return false;
        };
    };
    SoundBankWriter bank;
    // Checked before the pack is written, so a sound that cannot be packed leaves an existing pack
    // as it was.
    if (!CollectSounds(project.Manager(), registry, writtenSounds, bank, err))
        return 1;

    // A mesh source's record holds the clips in its cache, which the animation assets fill on demand.
    for (const auto& [handle, metadata] : registry)
        if (metadata.Type == AssetType::Animation)
            if (Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle); asset && asset->GetAssetType() == AssetType::Animation)
                asset.As<AnimationAsset>()->GetAnimation();

    PackWriter writer;
    size_t assetCount = 0;
    for (const auto& [handle, metadata] : registry) {
        if (metadata.Type == AssetType::Scene) {
            writer.AddScene(handle, 0, recordOf(metadata));
        } else {
            writer.AddAsset(scenes, handle, metadata.Type, 0, recordOf(metadata));
            assetCount++;
        }
    }
    writer.SetAppBinary(Buffer(appBinary.data(), appBinary.size()));

    const std::filesystem::path packPath = Project::GetAssetDirectory() / "AssetPack.tap";
    if (!writer.Write(packPath, buildVersion)) {
        // A recorded asset means that a serializer refused; without one the writer's own error
        // says what went wrong.
        if (failed)
            err << FailedAsset(*failed);
        else
            err << fmt::format("tvpack: '{}' could not be written: {}\n", packPath.string(), writer.GetError());
        return 1;
    }
    out << fmt::format("tvpack: wrote '{}' (build {}, {} scenes, {} assets, app binary {} bytes)\n", packPath.string(),
                       buildVersion, scenes.size(), assetCount, appBinary.size());
    // Without sounds the command ends here, successfully and with the pack alone.
    if (bank.GetCount() == 0)
        return 0;
    const std::filesystem::path bankPath = Project::GetAssetDirectory() / "SoundBank.tsb";
    // The pack is already in place at this point, so a failure here returns 1 but leaves the new
    // pack behind.
    if (!bank.Write(bankPath)) {
        err << fmt::format("tvpack: '{}' could not be written: {}\n", bankPath.string(), bank.GetError());
        return 1;
    }
    out << fmt::format("tvpack: wrote '{}' ({} sounds)\n", bankPath.string(), bank.GetCount());
    return 0;
}

int RunTvpackTones(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    // Exactly four arguments: the program, the command, the description and the output directory;
    // no options are parsed.
    if (argc != 4)
        return TvpackUsage(err);
    std::string error;
    if (!WriteToneFiles(argv[2], argv[3], out, error)) {
        err << "tvpack: tones: " << error << '\n';
        return 1;
    }
    return 0;
}

int RunTvpackMotion(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    if (argc != 4)
        return TvpackUsage(err);
    std::string error;
    if (!WriteMotionFiles(argv[2], argv[3], out, error)) {
        err << "tvpack: motion: " << error << '\n';
        return 1;
    }
    return 0;
}

int RunTvpackProject(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    const std::optional<Arguments> arguments = Parse(argc, argv, { "--start-scene", "--settings" });
    if (!arguments || !arguments->Find("--start-scene"))
        return TvpackUsage(err);
    const std::string& startScene = *arguments->Find("--start-scene");
    const std::optional<std::filesystem::path> directory = ProjectDirectory(arguments->Directory, err);
    if (!directory)
        return 1;

    ProjectFile file;
    if (const std::string* settings = arguments->Find("--settings")) {
        // A relative settings path is taken from the project directory, not the working directory;
        // an absolute one replaces the directory entirely.
        const std::filesystem::path path = *directory / *settings;
        const std::optional<std::string> text = ReadNonEmptyFile(path);
        // This text serves the case where there is no content and Read is not called; when Read
        // fails, it puts its own reason here.
        std::string error = "the file cannot be read or is empty";
        if (!text || !ProjectSettingsFile::Read(*text, file, error)) {
            err << fmt::format("tvpack: settings file '{}': {}\n", path.string(), error);
            return 1;
        }
    } else {
        // Matches what Read gives for an absent StreamingThreshold, so leaving out the settings
        // file and leaving out the key have the same result.
        file.StreamingThreshold = 10.0;
    }

    ActiveProject project(*directory, err);
    EditorAssetManager& manager = project.Manager();
    // A number is tried first: "1234" is taken as a handle, while "Scenes/Main" is looked up as a
    // path. A file name made only of digits therefore cannot be given as a path.
    const std::optional<uint64_t> number = ParseUnsigned(startScene);
    const AssetHandle handle = number ? AssetHandle(*number) : manager.GetAssetHandleFromFilePath(startScene);
    // The type check also catches a handle that exists but belongs to another kind of asset, such
    // as a texture.
    if (handle == 0 || manager.GetMetadata(handle).Type != AssetType::Scene) {
        err << fmt::format("tvpack: start scene '{}' is not a registered Scene asset\n", startScene);
        return 1;
    }
    // Read leaves the start scene out, so it is filled in here, once the handle is known to be a
    // scene.
    file.StartScene = handle;

    const std::filesystem::path projectPath = *directory / "Project.tdat";
    if (!ProjectFileWriter::Write(projectPath, file)) {
        err << fmt::format("tvpack: '{}' could not be written\n", projectPath.string());
        return 1;
    }
    out << fmt::format("tvpack: wrote '{}' (start scene {})\n", projectPath.string(), uint64_t(handle));
    return 0;
}

} // namespace Tovin
