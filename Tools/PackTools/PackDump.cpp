/*
 * Runs the tvpack command line: RunTvpack takes out the shader pack option, and RunTvpackCommand
 * passes the writing subcommands on or, for "dump", picks a printer by the file's first four
 * bytes. DumpPack, DumpSoundBank and DumpProject load the file through the engine's readers and
 * print only once that load has succeeded, so a refused file gives exit code 1 and nothing on
 * `out`. An EngineErrorsTo built on `err` is alive during each load. ShaderPackScope has to
 * outlive the command, because it holds the renderer device the command may need.
 */
#include "PackTools/PackDump.h"

#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <string_view>

#include <fmt/format.h>

#include <yaml-cpp/yaml.h>

#include "PackTools/ToolLog.h"
#include "PackTools/TvpackCommands.h"
#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Asset/SerializationUtils.h"
#include "Tovin/Audio/Assets/SpatializationConfigSerializer.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Project/ProjectFile.h"
#include "Tovin/Project/ProjectSerializer.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin {

namespace {
    // File strings are outside data: every byte that is not printable ASCII, and the quote and backslash,
    // is written as \xNN so the output stays one line per record.
    std::string Escaped(std::string_view text)
    {
        // Each byte is taken as unsigned, so 0xE9 stays 233, fails the upper bound and comes out
        // as \xE9; a newline becomes \x0A. Escaping the backslash as \x5C keeps a literal "\x41"
        // in the file distinct from an escape written here.
        std::string result;
        for (unsigned char c : text) {
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\')
                result += fmt::format("\\x{:02X}", c);
            else
                result += char(c);
        }
        return result;
    }

    // Escaped turns an inner quote into \x22, so the two quotes added here are the only ones in
    // the result and mark its ends without doubt.
    std::string Quoted(std::string_view text) { return "\"" + Escaped(text) + "\""; }

    // Each line of a record's text, indented below its asset line and escaped like the file strings.
    void PrintLines(std::string_view text, std::ostream& out)
    {
        // Without a newline `end` is npos, and substr then takes the whole rest. "a\n\nb" gives
        // three lines, the middle one only the indent; a final newline adds no empty line, and
        // empty text prints nothing.
        while (!text.empty()) {
            const size_t end = text.find('\n');
            out << "    " << Escaped(text.substr(0, end)) << '\n';
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        }
    }

    // Sound configs show their YAML text, spatialization configs the members of their record.
    void DumpAssetRecord(const char* path, const AssetPackAssetInfo& asset, std::ostream& out, std::ostream& err)
    {
        // For other types the asset line DumpPack has already printed is all there is, so the file
        // is not opened again for them.
        if (asset.Type != AssetType::SoundConfig && asset.Type != AssetType::SpatializationConfig)
            return;
        // Lives to the end of the function, so it covers the reader and the deserializer below.
        EngineErrorsTo errors(err);
        FileStreamReader reader(path);
        if (asset.Type == AssetType::SoundConfig) {
            // ReadString reads from the current position, so the seek to the record must come
            // first. The stream's state is asked after the read and before anything is printed, so
            // a string cut short is replaced by the note instead of being shown in part.
            reader.SetStreamPosition(asset.PackedOffset);
            std::string text;
            reader.ReadString(text);
            if (reader.IsStreamGood())
                PrintLines(text, out);
            else
                out << "    (the record is truncated)\n";
            return;
        }
        // The serializer gets the whole asset entry, which carries the record's offset, so there
        // is no seek here. A null result must be caught before the cast below; it only adds a
        // note, and the dump goes on with the next asset.
        Ref<Asset> config = SpatializationConfigSerializer().DeserializeFromAssetPack(reader, asset);
        if (!config) {
            out << "    (the record is damaged)\n";
            return;
        }
        // The emitter owns the characters the view below points to, so it has to stay alive until
        // PrintLines returns.
        YAML::Emitter members;
        SerializationUtils::SerializeMembers(members, *config.As<SpatializationConfig>());
        PrintLines(std::string_view(members.c_str(), members.size()), out);
    }

    // Walks the index scene by scene, so an asset listed under two scenes is printed twice, its
    // record included. A damaged or truncated record is noted in the output and does not change
    // the return value of 0.
    int DumpPack(const char* path, std::ostream& out, std::ostream& err)
    {
        Ref<AssetPack> pack;
        {
            // The inner block destroys this object right after the load, so it is never alive
            // together with the one DumpAssetRecord creates.
            EngineErrorsTo errors(err);
            pack = AssetPack::Load(path);
        }
        if (!pack)
            return 1;
        const AssetPackFile& file = pack->GetFile();
        out << fmt::format("TVAP v{} build {}\n", file.Header.Version, file.Header.BuildVersion);
        out << fmt::format("app-binary offset {} size {}\n", file.Index.PackedAppBinaryOffset, file.Index.PackedAppBinarySize);
        for (const auto& [handle, scene] : file.Index.Scenes) {
            out << fmt::format("scene {} offset {} size {} flags {} assets {}\n", uint64_t(handle), scene.PackedOffset,
                               scene.PackedSize, scene.Flags, scene.Assets.size());
            for (const auto& [assetHandle, asset] : scene.Assets) {
                out << fmt::format("  asset {} {} offset {} size {} flags {}\n", uint64_t(assetHandle),
                                   AssetTypeToString(asset.Type), asset.PackedOffset, asset.PackedSize, asset.Flags);
                DumpAssetRecord(path, asset, out, err);
            }
        }
        return 0;
    }

    // The engine's reader says what is damaged; a foreign version it passes over silently, so that is said here.
    int DumpSoundBank(const char* path, uint32_t version, std::ostream& out, std::ostream& err)
    {
        if (version != SoundBank::Version) {
            err << fmt::format("tvpack: '{}' is a sound bank of version {}, which the engine does not read (only {})\n",
                               path, version, SoundBank::Version);
            return 1;
        }
        Ref<SoundBank> bank;
        {
            EngineErrorsTo errors(err);
            bank = Ref<SoundBank>::Create(path);
        }
        // A constructor has no result to return, so a failed load shows in IsLoaded and not as a
        // null reference, which is how AssetPack::Load reports it.
        if (!bank->IsLoaded())
            return 1;
        out << fmt::format("SoundBank '{}': TVSB v{}, {} files\n", path, bank->GetHeader().Version, bank->GetHeader().FileCount);
        // Copying the index into an ordered map lists the sounds by ascending handle, whatever
        // order the bank's own index iterates in.
        const std::map<AssetHandle, SoundBankEntry> entries(bank->GetIndex().begin(), bank->GetIndex().end());
        for (const auto& [handle, entry] : entries) {
            const AudioFileInfo& info = entry.Info;
            out << fmt::format("  sound {} offset {} size {} duration {:.3f} s rate {} Hz bits {} channels {} file-size {}\n",
                               uint64_t(handle), entry.Offset, entry.Size, info.Duration, info.SamplingRate, info.BitDepth,
                               info.NumChannels, info.FileSize);
        }
        return 0;
    }

    // Prints the settings as one line per group, layer and tag. Names and the listen address go
    // through Quoted, so a space or newline inside one cannot be taken for the end of a field or a
    // record.
    int DumpProject(const char* path, std::ostream& out, std::ostream& err)
    {
        ProjectFile file;
        {
            EngineErrorsTo errors(err);
            if (!ProjectSerializer::ReadProjectFile(path, file))
                return 1;
        }
        out << fmt::format("TDAT v{} start-scene {} streaming-threshold {}\n", file.Version, uint64_t(file.StartScene),
                           file.StreamingThreshold);
        const PhysicsSettings& physics = file.Physics;
        out << fmt::format("physics fixed-timestep {} gravity {} {} {} position-iterations {} velocity-iterations {} reserved {}\n",
                           physics.FixedTimestep, physics.Gravity.x, physics.Gravity.y, physics.Gravity.z,
                           physics.PositionSolverIterations, physics.VelocitySolverIterations, physics.Reserved);
        for (const ProjectFile::Layer& layer : file.Layers) {
            // The count comes before the names: a layer "A" that collides with itself, "B" and "C"
            // prints as: layer "A" self 1 collides 2 "B" "C".
            out << fmt::format("layer {} self {} collides {}", Quoted(layer.Name), layer.CollidesWithSelf ? 1 : 0, layer.CollidesWith.size());
            for (const std::string& other : layer.CollidesWith)
                out << ' ' << Quoted(other);
            out << '\n';
        }
        for (const ProjectFile::Tag& tag : file.Tags) {
            // A tag that keeps the current level has no number of its own to show, so the word
            // "current" takes its place. Otherwise the cast to unsigned prints the level as a
            // number.
            out << fmt::format("tag {} enabled {} level {}\n", Quoted(tag.Name), tag.Settings.Enabled ? 1 : 0,
                               tag.KeepsCurrentLevel ? std::string("current") : std::to_string(unsigned(tag.Settings.LevelFilter)));
        }
        out << fmt::format("network listen-address {}\n", Quoted(file.ListenAddress));
        return 0;
    }
}

namespace {
    // Materials name their shaders: the tool reads them from a shader pack on the null device, the build's
    // own pack unless "--shader-pack F" names another (or the caller configured one).
    class ShaderPackScope {
    public:
        explicit ShaderPackScope(const char* path)
        {
            if (path)
                Renderer::GetConfig().ShaderPackPath = path;
            else if (Renderer::GetConfig().ShaderPackPath.empty())
                Renderer::GetConfig().ShaderPackPath = TV_DEFAULT_SHADER_PACK;
            // A device that is already installed is used as it is. m_Device then stays null, which
            // tells the destructor to leave that device in place.
            if (!Renderer::GetDevice()) {
                m_Device = rhi::null::CreateDevice({});
                Renderer::InstallDevice(m_Device);
            }
        }
        ~ShaderPackScope()
        {
            // Only a device this object created is taken out again.
            if (m_Device)
                Renderer::InstallDevice(nullptr);
        }

    private:
        rhi::DeviceHandle m_Device;
    };
}

// Takes the option out wherever it stands, so the commands find their arguments at fixed
// positions: {tvpack, --shader-pack, F, dump, P} becomes {tvpack, dump, P} with a count of 3. When
// the option is repeated the last one wins; as the very last argument, with no value after it, it
// is passed on like any other argument.
int RunTvpack(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    std::vector<const char*> arguments;
    const char* shaderPack = nullptr;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--shader-pack") == 0 && i + 1 < argc)
            shaderPack = argv[++i];
        else
            arguments.push_back(argv[i]);
    }
    // Must be a named local: the command on the next line runs to its end before the destructor
    // removes the device.
    ShaderPackScope shaders(shaderPack);
    return RunTvpackCommand(int(arguments.size()), arguments.data(), out, err);
}

// The command stands at argv[1], after the program's name. The writing commands get argc and argv
// unchanged and handle the rest themselves, while "dump" needs exactly one file, so a count of 3.
// An unknown command ends in the usage message as well.
int RunTvpackCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    if (argc >= 2 && std::strcmp(argv[1], "build") == 0)
        return RunTvpackBuild(argc, argv, out, err);
    if (argc >= 2 && std::strcmp(argv[1], "project") == 0)
        return RunTvpackProject(argc, argv, out, err);
    if (argc >= 2 && std::strcmp(argv[1], "tones") == 0)
        return RunTvpackTones(argc, argv, out, err);
    if (argc >= 2 && std::strcmp(argv[1], "motion") == 0)
        return RunTvpackMotion(argc, argv, out, err);
    if (argc >= 2 && std::strcmp(argv[1], "images") == 0)
        return RunTvpackImages(argc, argv, out, err);
    if (argc != 3 || std::strcmp(argv[1], "dump") != 0)
        return TvpackUsage(err);
    const char* path = argv[2];
    std::ifstream probe(path, std::ios::binary);
    // The first four bytes are required and the next four are optional. The array starts as zeros,
    // so in a file of six bytes the last two stay zero instead of being undefined.
    char magic[8] = {};
    if (!probe || !probe.read(magic, 4)) {
        err << fmt::format("tvpack: '{}' cannot be read\n", path);
        return 1;
    }
    probe.read(magic + 4, 4);
    probe.close();
    if (std::memcmp(magic, "TVSB", 4) == 0) {
        uint32_t version = 0;
        // Copied rather than read through a cast pointer, since a char array need not be aligned
        // for a uint32_t. The bytes are taken in the machine's order: 02 00 00 00 is 2 on a
        // little-endian one.
        std::memcpy(&version, magic + 4, sizeof(version));
        return DumpSoundBank(path, version, out, err);
    }
    if (std::memcmp(magic, "TVAP", 4) == 0)
        return DumpPack(path, out, err);
    if (std::memcmp(magic, ProjectFile::Magic, 4) == 0)
        return DumpProject(path, out, err);
    err << fmt::format("tvpack: '{}' is neither an asset pack (TVAP), a project file (TDAT) nor a sound bank (TVSB)\n", path);
    return 1;
}

} // namespace Tovin
