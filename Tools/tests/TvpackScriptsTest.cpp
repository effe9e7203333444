#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Support/ByteBuilder.h"
#include "Support/TestSupport.h"
#include "Tovin/Core/ProcessHelper.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// tvpack as its own process: packing with an app binary starts the .NET runtime beside it.
ProcessResult RunTvpack(const std::filesystem::path& workingDirectory, std::vector<std::string> arguments)
{
    ProcessInfo info;
    info.FilePath = TV_TVPACK_PATH;
    info.WorkingDirectory = workingDirectory;
    info.Arguments = std::move(arguments);
    info.RedirectOutput = true;
    const UUID process = ProcessHelper::StartProcess(info);
    EXPECT_NE(uint64_t(process), 0u);
    return ProcessHelper::WaitForProcess(process);
}

std::string ReadAll(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = ByteBuilder::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// The sample packed as the build packs it: the scene keeps the Greeter's script and its field, which only
// a runtime that knows the script writes; the app binary is the script assembly's bytes.
TEST(TvpackScriptsTest, TheAppBinaryMakesTheSceneScriptsKnown)
{
    ScopedCore core;
    TempDirectory temp;
    const std::filesystem::path sample = temp.Path() / "Sandbox";
    std::filesystem::copy(TV_SANDBOX_DIR, sample, std::filesystem::copy_options::recursive);
    const std::string app = TV_SANDBOX_APP_BINARY;
    const std::filesystem::path audio = sample / "Assets" / "Audio";
    ASSERT_EQ(RunTvpack(temp.Path(), { "tones", (audio / "Tones.yaml").string(), audio.string() }).ExitCode, 0);

    ProcessResult project = RunTvpack(temp.Path(), { "project", sample.string(), "--start-scene", "1100" });
    ASSERT_EQ(project.ExitCode, 0) << project.Output;
    ProcessResult built = RunTvpack(temp.Path(), { "build", sample.string(), "--build-version", "7", "--app-binary", app });
    ASSERT_EQ(built.ExitCode, 0) << built.Output;

    const std::string pack = ReadAll(sample / "Assets" / "AssetPack.tap");
    for (const char* text : { "ScriptID: 2728486936", "ScriptName: Sandbox.Greeter", "ID: 3908658559", "Name: Speed" })
        EXPECT_NE(pack.find(text), std::string::npos) << text;
    ProcessResult dump = RunTvpack(temp.Path(), { "dump", (sample / "Assets" / "AssetPack.tap").string() });
    EXPECT_NE(dump.Output.find(" size " + std::to_string(8 + std::filesystem::file_size(app)) + "\n"), std::string::npos)
        << dump.Output;

    // Bytes that are no assembly stop the build.
    const std::filesystem::path broken = temp.Path() / "Broken.dll";
    WriteTextFile(broken, "assembly");
    ProcessResult refused = RunTvpack(temp.Path(), { "build", sample.string(), "--app-binary", broken.string() });
    EXPECT_EQ(refused.ExitCode, 1) << refused.Output;
    EXPECT_NE(refused.Output.find("tvpack: app binary '" + broken.string() + "' is not a script assembly\n"),
              std::string::npos) << refused.Output;
}
