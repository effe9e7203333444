#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include "GitFixtures.h"
#include "Support/TestSupport.h"

namespace Tovin::Testing {
namespace {

struct ProbeResult {
    int code;
    std::string out;
    std::string err;
};

ProbeResult RunKavprobe(const TempDirectory& scratch, const std::string& arguments)
{
    const std::filesystem::path out = scratch.Path() / "stdout.txt";
    const std::filesystem::path err = scratch.Path() / "stderr.txt";
    const std::string command = std::string(TV_KAVPROBE_PATH) + " " + arguments + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadTextFile(out), ReadTextFile(err) };
}

TEST(KavprobeTest, WorkspacePrintsRootSettingsChangesAndFonts)
{
    TempDirectory scratch;
    const std::filesystem::path resources = scratch.Path() / "kav";
    std::filesystem::create_directories(resources / "fonts");
    std::filesystem::create_directories(resources / "settings");
    std::filesystem::copy_file(std::filesystem::path(TV_DEJAVU_FONT_DIR) / "DejaVuSansMono.ttf",
                               resources / "fonts" / "SourceCodePro-Regular.ttf");

    Kav::Testing::FixtureRepository repository;
    repository.write("src/main.cpp", Kav::Testing::NumberedLines(4));
    repository.stage("src/main.cpp");
    repository.commit("first");
    repository.write("src/main.cpp", Kav::Testing::NumberedLines(6));

    const ProbeResult run = RunKavprobe(scratch, "workspace --resources " + resources.string() + " " + repository.root().string());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("resource root: " + resources.string() + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("settings: theme=default font=SourceCodePro-Regular agent_model=anthropic/claude-haiku-4.5 "
                           "treesitter=true use_openrouter=false lsp_diagnostics=true\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("git: 1 changed file(s)\n  src/main.cpp +2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fonts: 2 in atlas"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  text: SourceCodePro-Regular.ttf, 17px\n  large: SourceCodePro-Regular.ttf, 52px\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("[Kav] [Settings] Failed to open file"), std::string::npos) << run.err;

    const ProbeResult plain = RunKavprobe(scratch, "workspace --resources " + resources.string() + " " + scratch.Path().string());
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_NE(plain.out.find("git: not a repository\n"), std::string::npos) << plain.out;

    EXPECT_EQ(RunKavprobe(scratch, "workspace").code, 2);
    EXPECT_EQ(RunKavprobe(scratch, "workspace " + (scratch.Path() / "missing").string()).code, 1);
}

} // namespace
} // namespace Tovin::Testing
