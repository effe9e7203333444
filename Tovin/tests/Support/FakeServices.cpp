/*
 * Runs a Python script as a child process and talks to it over two pipes and a loopback HTTP port.
 * The constructor blocks until the child prints its two port numbers or closes its output; without
 * them both ports stay 0. Script and Requests go through Control, which opens a new connection for
 * each call. The destructor closes the child's input before waiting for it, since that close is
 * what ends the script.
 */
#include "Support/FakeServices.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace Tovin::Testing {

FakeServices::FakeServices(const std::filesystem::path& caPath)
{
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0)
        return;
    const std::string ca = caPath.string();
    m_Process = fork();
    if (m_Process == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        // Otherwise the child would hold the write end of its own input and never see it close.
        close(input[1]);
        close(output[0]);
        execlp("python3", "python3", TV_FAKE_SERVICES_SCRIPT, "--ca-out", ca.c_str(), nullptr);
        // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    close(input[0]);
    // With this copy closed, fgets sees end of file if the child dies before printing, instead of
    // blocking.
    close(output[1]);
    m_Input = input[1];
    FILE* lines = fdopen(output[0], "r");
    char line[128] = {};
    if (lines && std::fgets(line, sizeof(line), lines))
        std::sscanf(line, "PORTS %d %d", &m_HubPort, &m_PlainPort);
    if (lines)
        std::fclose(lines);
}

FakeServices::~FakeServices()
{
    if (m_Input >= 0)
        close(m_Input); // the script ends when its input closes
    if (m_Process > 0) {
        int status = 0;
        waitpid(m_Process, &status, 0);
    }
}

std::string FakeServices::HubUrl() const { return "https://127.0.0.1:" + std::to_string(m_HubPort); }
std::string FakeServices::PlainUrl() const { return "http://127.0.0.1:" + std::to_string(m_PlainPort); }

void FakeServices::Script(const std::string& rules) { Control("POST", "/script", rules); }

std::string FakeServices::Requests() const { return Control("GET", "/requests", {}); }

// One request on the plain port, read to the end (the server closes after it): the reply's body.
std::string FakeServices::Control(const std::string& method, const std::string& path, const std::string& body) const
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(m_PlainPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (fd >= 0)
            close(fd);
        return {};
    }
    const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE that would end the
    // test process.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char chunk[4096];
    for (ssize_t n; (n = recv(fd, chunk, sizeof(chunk), 0)) > 0;)
        reply.append(chunk, size_t(n));
    close(fd);
    // The status line is not examined: an error reply still yields its body, and a reply without a
    // blank line yields an empty string.
    const size_t start = reply.find("\r\n\r\n");
    return start == std::string::npos ? std::string() : reply.substr(start + 4);
}

} // namespace Tovin::Testing
