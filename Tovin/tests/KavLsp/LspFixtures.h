#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Lsp/LanguageServerConfig.h"
#include "Support/TestSupport.h"

namespace Kav::Testing {

// One run of the scripted fake server (Tovin/tests/Support/FakeLsp/fake_lsp.py): its script goes to the
// server through the environment of the clients started while the object lives, and what the server
// received is read back from its record file.
class FakeServer {
public:
    explicit FakeServer(const nlohmann::json& script = nlohmann::json::object());
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    // The record that starts the fake for the language ("cpp" with the C and C++ extensions, "python"
    // with ".py").
    static LanguageServerConfig config(const std::string& language);
    // Every message received so far (the first record line, the pid, left out).
    std::vector<nlohmann::json> received() const;
    // Those of one method.
    std::vector<nlohmann::json> received(const std::string& method) const;
    // Waits at most `timeout` until `done` holds for what was received; its result.
    bool waitFor(const std::function<bool(const std::vector<nlohmann::json>&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool waitForMethod(const std::string& method, size_t count = 1,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // The server's process id, once it has started; 0 before.
    int pid() const;

    Tovin::Testing::TempDirectory workspace;

private:
    Tovin::Testing::TempDirectory directory;
    std::filesystem::path recordPath;
};

// Waits at most `timeout` until `done` holds.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace Kav::Testing
