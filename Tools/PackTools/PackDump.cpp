#include "PackTools/PackDump.h"

#include <cstring>
#include <fstream>
#include <ostream>
#include <string_view>

#include <fmt/format.h>

#include "PackTools/ToolLog.h"
#include "PackTools/TvpackCommands.h"
#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Project/ProjectFile.h"
#include "Tovin/Project/ProjectSerializer.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"

namespace Tovin {

namespace {
    // File strings are outside data: every byte that is not printable ASCII, and the quote and backslash,
    // is written as \xNN so the output stays one line per record.
    std::string Quoted(std::string_view text)
    {
        std::string result = "\"";
        for (unsigned char c : text) {
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\')
                result += fmt::format("\\x{:02X}", c);
            else
                result += char(c);
        }
        return result + "\"";
    }

    int DumpPack(const char* path, std::ostream& out, std::ostream& err)
    {
        Ref<AssetPack> pack;
        {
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
            }
        }
        return 0;
    }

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
            out << fmt::format("layer {} self {} collides {}", Quoted(layer.Name), layer.CollidesWithSelf ? 1 : 0, layer.CollidesWith.size());
            for (const std::string& other : layer.CollidesWith)
                out << ' ' << Quoted(other);
            out << '\n';
        }
        for (const ProjectFile::Tag& tag : file.Tags) {
            out << fmt::format("tag {} enabled {} level {}\n", Quoted(tag.Name), tag.Settings.Enabled ? 1 : 0,
                               tag.KeepsCurrentLevel ? std::string("current") : std::to_string(unsigned(tag.Settings.LevelFilter)));
        }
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
            if (!Renderer::GetDevice()) {
                m_Device = rhi::null::CreateDevice({});
                Renderer::InstallDevice(m_Device);
            }
        }
        ~ShaderPackScope()
        {
            if (m_Device)
                Renderer::InstallDevice(nullptr);
        }

    private:
        rhi::DeviceHandle m_Device;
    };
}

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
    ShaderPackScope shaders(shaderPack);
    return RunTvpackCommand(int(arguments.size()), arguments.data(), out, err);
}

int RunTvpackCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    if (argc >= 2 && std::strcmp(argv[1], "build") == 0)
        return RunTvpackBuild(argc, argv, out, err);
    if (argc >= 2 && std::strcmp(argv[1], "project") == 0)
        return RunTvpackProject(argc, argv, out, err);
    if (argc != 3 || std::strcmp(argv[1], "dump") != 0)
        return TvpackUsage(err);
    const char* path = argv[2];
    std::ifstream probe(path, std::ios::binary);
    char magic[4] = {};
    if (!probe || !probe.read(magic, 4)) {
        err << fmt::format("tvpack: '{}' cannot be read\n", path);
        return 1;
    }
    probe.close();
    if (std::memcmp(magic, "TVAP", 4) == 0)
        return DumpPack(path, out, err);
    if (std::memcmp(magic, ProjectFile::Magic, 4) == 0)
        return DumpProject(path, out, err);
    err << fmt::format("tvpack: '{}' is neither an asset pack (TVAP) nor a project file (TDAT)\n", path);
    return 1;
}

} // namespace Tovin
