/*
 * Starts the scripted server through the environment and reads back what it received. A child
 * process inherits the two variables, so a FakeServer has to exist before a client starts its
 * server, and a second one alive at the same time would overwrite them. The methods parse the
 * record file anew on each call and cache nothing, which lets the waits simply ask again until the
 * answer fits.
 */
#include "LspFixtures.h"

#include <cstdlib>
#include <fstream>
#include <thread>

namespace Kav::Testing {

FakeServer::FakeServer(const nlohmann::json& script) : recordPath(directory.Path() / "received.jsonl")
{
    setenv("FAKE_LSP_SCRIPT", script.dump().c_str(), 1);
    setenv("FAKE_LSP_RECORD", recordPath.c_str(), 1);
}

FakeServer::~FakeServer()
{
    unsetenv("FAKE_LSP_SCRIPT");
    unsetenv("FAKE_LSP_RECORD");
}

LanguageServerConfig FakeServer::config(const std::string& language)
{
    std::vector<std::string> extensions = language == "python" ? std::vector<std::string> { ".py" }
                                                               : std::vector<std::string> { ".c", ".cpp", ".h" };
    return { language, extensions, { "/usr/bin/python3" }, { TV_FAKE_LSP_SCRIPT } };
}

namespace {
    std::vector<nlohmann::json> ReadRecord(const std::filesystem::path& path)
    {
        std::vector<nlohmann::json> lines;
        std::ifstream stream(path);
        std::string line;
        // The server may be writing its last line: only whole lines count.
        while (std::getline(stream, line)) {
            // getline reaches the end of the file only when the line has no newline yet; such a
            // line is left for a later read.
            if (stream.eof())
                break;
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
        }
        return lines;
    }
}

std::vector<nlohmann::json> FakeServer::received() const
{
    std::vector<nlohmann::json> lines = ReadRecord(recordPath);
    std::vector<nlohmann::json> messages;
    for (nlohmann::json& line : lines) {
        if (!line.contains("pid"))
            messages.push_back(std::move(line));
    }
    return messages;
}

std::vector<nlohmann::json> FakeServer::received(const std::string& method) const
{
    std::vector<nlohmann::json> matching;
    for (nlohmann::json& message : received()) {
        if (message.value("method", "") == method)
            matching.push_back(std::move(message));
    }
    return matching;
}

bool FakeServer::waitFor(const std::function<bool(const std::vector<nlohmann::json>&)>& done,
                         std::chrono::milliseconds timeout) const
{
    return WaitUntil([&] { return done(received()); }, timeout);
}

bool FakeServer::waitForMethod(const std::string& method, size_t count, std::chrono::milliseconds timeout) const
{
    // At least `count`, not exactly: a test that allows no further message has to check the number
    // itself.
    return WaitUntil([&] { return received(method).size() >= count; }, timeout);
}

int FakeServer::pid() const
{
    for (const nlohmann::json& line : ReadRecord(recordPath)) {
        if (line.contains("pid"))
            return line["pid"].get<int>();
    }
    return 0;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    // The steady clock is not moved by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is asked before the deadline is, so it is tested at least once even with a
    // timeout of zero, and once more after the last sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace Kav::Testing
