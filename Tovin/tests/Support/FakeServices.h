#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace Tovin::Testing {

// The fake online services (Support/FakeServices/fake_services.py) for one test: an HTTPS hub on
// 127.0.0.1 whose test CA goes to caPath, and a plain HTTP port on 127.0.0.1. Nothing leaves the machine.
// The script ends with this object, or by itself after a minute.
class FakeServices {
public:
    explicit FakeServices(const std::filesystem::path& caPath);
    ~FakeServices();
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    bool IsRunning() const { return m_HubPort != 0; }
    // "https://127.0.0.1:{port}" and "http://127.0.0.1:{port}".
    std::string HubUrl() const;
    std::string PlainUrl() const;

    // Replaces the replies and forgets the requests: a JSON list of {"method", "path", "replies": [{"status",
    // "body", "headers"}]} (the last reply of a rule repeats; a request no rule answers gets 404). A reply
    // with "chunks": [{"delay", "body"}] in place of "body" streams them, each after its delay in seconds.
    void Script(const std::string& rules);
    // The requests so far as JSON: [{"port": "https" or "http", "method", "path", "headers": [...], "body"}].
    std::string Requests() const;

private:
    std::string Control(const std::string& method, const std::string& path, const std::string& body) const;

    pid_t m_Process = -1;
    int m_Input = -1;
    int m_HubPort = 0;
    int m_PlainPort = 0;
};

} // namespace Tovin::Testing
