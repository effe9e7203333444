/*
 * Starts the built kavprobe through the shell and checks its exit code, its output and the files
 * it leaves. Resource roots, projects and keys are laid out in temporary directories before the
 * run and passed by option or environment variable. For the agent's chat and the model generation
 * a local fake service is started and scripted first, the probe is pointed at its address, and the
 * requests it recorded are read afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "GitFixtures.h"
#include "Support/FakeServices.h"
#include "Support/TestSupport.h"

namespace Tovin::Testing {
namespace {

// `code` is the exit code, or -1 when the shell could not be started or did not exit normally.
struct ProbeResult {
    int code;
    std::string out;
    std::string err;
};

// `environment` is put directly before the program's path, so it is empty or ends in a space. The
// shell splits `arguments`, so a value with spaces or quotes has to be quoted by the caller. Both
// output files are replaced on each run.
ProbeResult RunKavprobe(const TempDirectory& scratch, const std::string& arguments, const std::string& environment = "")
{
    const std::filesystem::path out = scratch.Path() / "stdout.txt";
    const std::filesystem::path err = scratch.Path() / "stderr.txt";
    const std::string command = environment + TV_KAVPROBE_PATH + " " + arguments + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadTextFile(out), ReadTextFile(err) };
}

TEST(KavprobeTest, WorkspacePrintsRootSettingsChangesAndFonts)
{
    TempDirectory scratch;
    const std::filesystem::path resources = scratch.Path() / "kav";
    std::filesystem::create_directories(resources / "fonts");
    std::filesystem::create_directories(resources / "settings");
    // The font is stored under the name that the default settings ask for, which is why the font
    // lines below show SourceCodePro although the file is DejaVu's.
    std::filesystem::copy_file(std::filesystem::path(TV_DEJAVU_FONT_DIR) / "DejaVuSansMono.ttf",
                               resources / "fonts" / "SourceCodePro-Regular.ttf");

    Kav::Testing::FixtureRepository repository;
    repository.write("src/main.cpp", Kav::Testing::NumberedLines(4));
    repository.stage("src/main.cpp");
    repository.commit("first");
    // Left uncommitted: growing the committed 4 lines to 6 makes the "+2" expected below.
    repository.write("src/main.cpp", Kav::Testing::NumberedLines(6));

    const ProbeResult run = RunKavprobe(scratch, "workspace --resources " + resources.string() + " " + repository.root().string());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("resource root: " + resources.string() + "\n"), std::string::npos) << run.out;
    // The settings folder is empty, so these are the defaults, and the failed open shows up in the
    // log on standard error.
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

    // No directory at all is a usage error, 2; a directory that does not exist is a failed run, 1.
    EXPECT_EQ(RunKavprobe(scratch, "workspace").code, 2);
    EXPECT_EQ(RunKavprobe(scratch, "workspace " + (scratch.Path() / "missing").string()).code, 1);
}

// A scratch tree for one probe run: a resource root with its two folders, a project and the key directory
// below the scratch folder's "config".
struct ProbeTree {
    ProbeTree()
    {
        for (const std::filesystem::path& directory : { resources / "fonts", resources / "settings", project, keys })
            std::filesystem::create_directories(directory);
    }

    // Declared first because members are initialised in declaration order and the paths are built
    // from it; it is also destroyed last.
    TempDirectory scratch;
    const std::filesystem::path resources = scratch.Path() / "kav";
    const std::filesystem::path project = scratch.Path() / "project";
    const std::filesystem::path keys = scratch.Path() / "config" / "Tovin" / "keys";
};

TEST(KavprobeTest, AgentStreamsTheAnswerAndKeepsTheConversation)
{
    const ProbeTree tree;
    const TempDirectory& scratch = tree.scratch;
    const std::filesystem::path& resources = tree.resources;
    const std::filesystem::path& project = tree.project;
    const std::filesystem::path& keys = tree.keys;
    FakeServices chat(resources / "ai" / "cacert.pem");
    ASSERT_TRUE(chat.IsRunning());
    WriteTextFile(resources / "settings" / "kav.json", R"({"use_openrouter": true})");
    WriteTextFile(keys / "open_router_key.json", R"({"key": "sk-probe"})");
    std::filesystem::permissions(keys / "open_router_key.json", std::filesystem::perms(0600));

    std::string stream;
    // Three server-sent events, one per piece of the answer, which the agent joins to "Hello from
    // the fake"; [DONE] ends the stream.
    for (const char* part : { "Hello", " from", " the fake" })
        stream += "data: " + nlohmann::json { { "choices", { { { "delta", { { "content", part } } } } } } }.dump() + "\n\n";
    stream += "data: [DONE]\n\n";
    const nlohmann::json reply = { { "status", 200 }, { "body", stream } };
    // The script holds one reply, and both runs of the loop below get it.
    chat.Script(nlohmann::json::array({ { { "method", "POST" }, { "path", "/api/v1/chat/completions" },
                                          { "replies", nlohmann::json::array({ reply }) } } })
                    .dump());

    // XDG_CONFIG_HOME leads the probe to the key written above, and TV_KAV_CHAT sends the chat to
    // the fake instead of the real service. The space at the end separates the variables from the
    // program's path.
    const std::string environment = "XDG_CONFIG_HOME=" + (scratch.Path() / "config").string() + " TV_KAV_CHAT=" +
                                    chat.HubUrl() + "/api/v1/chat/completions ";
    const std::string arguments = "agent --resources " + resources.string() + " " + project.string() + " hello";
    const std::filesystem::path out = scratch.Path() / "stdout.txt";
    // The second run opens the same project, so its list has to hold the first run's conversation
    // as well: 1, then 2.
    for (int run = 1; run <= 2; ++run) {
        // Standard error goes to the same file, so the search for the key below covers the log
        // too.
        const int status = std::system((environment + TV_KAVPROBE_PATH + " " + arguments + " >" + out.string() + " 2>&1").c_str());
        const std::string printed = ReadTextFile(out);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
        EXPECT_NE(printed.find("agent: Hello from the fake\n"), std::string::npos) << printed;
        EXPECT_NE(printed.find("conversations: " + std::to_string(run) + "\n"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("sk-probe"), std::string::npos) << printed;
    }
    const std::filesystem::path history = project / ".kav-agent-history.json";
    struct stat status {};
    ASSERT_EQ(::stat(history.c_str(), &status), 0);
    // The mask drops the file type bits; 0600 lets the owner read and write and gives nobody else
    // access.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const nlohmann::json stored = nlohmann::json::parse(ReadTextFile(history));
    ASSERT_EQ(stored["conversations"].size(), 2u);
    // The user's message and the answer make two; index 1 is the answer.
    EXPECT_EQ(stored["conversations"][0]["messageCount"], 2);
    EXPECT_EQ(stored["conversations"][0]["messages"][1]["text"], "Hello from the fake");
    const nlohmann::json requests = nlohmann::json::parse(chat.Requests());
    ASSERT_EQ(requests.size(), 2u);
    // The key has to reach the service in this header although it must not be printed.
    EXPECT_NE(requests[0]["headers"].dump().find("Authorization: Bearer sk-probe"), std::string::npos);
}

TEST(KavprobeTest, ToolRunsOneAgentToolCallConfinedToTheProject)
{
    TempDirectory scratch;
    const std::filesystem::path resources = scratch.Path() / "kav";
    const std::filesystem::path project = scratch.Path() / "project";
    std::filesystem::create_directories(resources / "fonts");
    std::filesystem::create_directories(resources / "settings");
    std::filesystem::create_directories(project);
    WriteTextFile(project / "notes.txt", "one\ntwo\n");
    const std::string prefix = "XDG_CONFIG_HOME=" + (scratch.Path() / "config").string() + " " + TV_KAVPROBE_PATH +
                               " tool --resources " + resources.string() + " " + project.string() + " readFile ";

    const std::filesystem::path out = scratch.Path() / "stdout.txt";
    const auto run = [&](const std::string& arguments) {
        // Standard error is dropped, so the log cannot disturb the exact comparisons.
        const int status = std::system((prefix + arguments + " >" + out.string() + " 2>/dev/null").c_str());
        // A refused path still exits with 0: the probe's code tells whether the call ran, and the
        // refusal is in the printed text.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arguments;
        return ReadTextFile(out);
    };
    EXPECT_EQ(run(R"('{"path":"notes.txt"}')"), "one\ntwo\n... [end of file reached at line 2]\n");
    EXPECT_EQ(run(R"('{"path":"/etc/passwd"}')"),
              "ERROR: '/etc/passwd' is outside the project directory; the agent may use only files inside '" +
                  std::filesystem::weakly_canonical(project).string() + "'.\n");
}

// generateModel against the model service's fake (its host the project's "tripo_endpoint"), in the default
// two-stage mode: the preview and the final model land in the Meshes folder beside the project.
TEST(KavprobeTest, ToolGeneratesAModelThroughTheModelService)
{
    const ProbeTree tree;
    const TempDirectory& scratch = tree.scratch;
    const std::filesystem::path& resources = tree.resources;
    const std::filesystem::path& keys = tree.keys;
    FakeServices model(resources / "ai" / "cacert.pem");
    ASSERT_TRUE(model.IsRunning());
    WriteTextFile(resources / "settings" / "kav.json", nlohmann::json { { "tripo_endpoint", model.HubUrl() } }.dump());
    WriteTextFile(keys / "tripo_key.json", R"({"key": "tk-probe"})");
    std::filesystem::permissions(keys / "tripo_key.json", std::filesystem::perms(0600));
    const auto reply = [](const nlohmann::json& body) { return nlohmann::json { { "status", 200 }, { "body", body.dump() } }; };
    // The answer to a task's creation: the id that is polled for next.
    const auto task = [&](const char* id) { return reply({ { "code", 0 }, { "data", { { "task_id", id } } } }); };
    // A finished task whose model URL points back to the fake, so the download is served by the
    // rules below as well.
    const auto done = [&](const std::string& file) {
        return reply({ { "code", 0 }, { "data", { { "status", "success" }, { "output", { { "model", model.HubUrl() + file } } } } } });
    };
    const auto rule = [](const char* method, const std::string& path, std::vector<nlohmann::json> replies) {
        return nlohmann::json { { "method", method }, { "path", path }, { "replies", replies } };
    };
    // The two replies to POST are used in order: t-1 is the preview, t-2 the final model. Each
    // task reports success on its first poll.
    model.Script(nlohmann::json::array({ rule("POST", "/v2/openapi/task", { task("t-1"), task("t-2") }),
                                         rule("GET", "/v2/openapi/task/t-1", { done("/files/turbo.glb") }),
                                         rule("GET", "/v2/openapi/task/t-2", { done("/files/hq.glb") }),
                                         rule("GET", "/files/turbo.glb", { nlohmann::json { { "status", 200 }, { "body", "turbo" } } }),
                                         rule("GET", "/files/hq.glb", { nlohmann::json { { "status", 200 }, { "body", "final" } } }) })
                     .dump());

    const ProbeResult run = RunKavprobe(scratch, "tool --resources " + resources.string() + " " + tree.project.string() +
                                                     R"( generateModel '{"prompt":"car"}')",
                                        "XDG_CONFIG_HOME=" + (scratch.Path() / "config").string() + " ");
    EXPECT_EQ(run.code, 0) << run.err;
    const std::filesystem::path meshes = scratch.Path() / "Meshes";
    // 1002 is the fixed entity that the probe's own spawnModel hook returns.
    EXPECT_EQ(run.out, "SUCCESS: Two-stage generation complete.\nHQ model: " + (meshes / "car.glb").string() +
                           "\nEntity UUID: 1002\n");
    // The different bodies show that each download landed under its own name.
    EXPECT_EQ(ReadTextFile(meshes / "car.glb"), "final");
    EXPECT_EQ(ReadTextFile(meshes / "car_turbo.glb"), "turbo");
    EXPECT_EQ((run.out + run.err).find("tk-probe"), std::string::npos);
    const nlohmann::json requests = nlohmann::json::parse(model.Requests());
    // Two tasks, each with one creation, one poll and one download, make six.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_NE(requests[0]["headers"].dump().find("Authorization: Bearer tk-probe"), std::string::npos);
}

} // namespace
} // namespace Tovin::Testing
