#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

namespace Tovin {

// The desktop's return of the browser sign-in. The desktop entry of the "ruzivizovez" scheme runs
// "<program> --handle-url %u", which forwards the URI to the running program over a UNIX socket in
// $XDG_RUNTIME_DIR (mode 0600); the receiver there takes URIs only from the same user (the peer's uid by
// SO_PEERCRED) and hands each to Auth::HandleRedirect.
class RedirectReceiver {
public:
    // "$XDG_RUNTIME_DIR/tovin-auth.sock"; empty when the variable is unset.
    static std::filesystem::path SocketPath();

    // The process's receiver, listening from the first sign-in on (Auth::Login starts it).
    static RedirectReceiver& Get();

    RedirectReceiver() = default;
    ~RedirectReceiver();
    RedirectReceiver(const RedirectReceiver&) = delete;
    RedirectReceiver& operator=(const RedirectReceiver&) = delete;

    // Listens at the path (replacing a socket no one answers at); false, with a HUB line, when it cannot.
    // Nothing when already listening.
    bool Start(const std::filesystem::path& path = SocketPath());
    void Stop();
    bool IsListening() const { return m_Listening; }

    // Sends the URI to the program listening at the path; false when none does.
    static bool Forward(std::string_view uri, const std::filesystem::path& path = SocketPath());
    // The desktop entry that makes the scheme run "<executable> --handle-url %u".
    static std::string DesktopEntry(const std::string& executable);

private:
    void Serve();

    std::thread m_Thread;
    std::atomic<bool> m_Listening = false;
    int m_Fd = -1;
    std::filesystem::path m_Path;
};

} // namespace Tovin
