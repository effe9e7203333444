/*
 * Carries the browser's sign-in URI from a second, short-lived process to the running program over
 * a UNIX socket. The second process calls Forward, which writes the URI and closes; in the running
 * program Start opens the socket and Serve reads each connection on its own thread and passes the
 * URI to Auth. Forward with an empty URI doubles as the test for a living listener. Stop ends the
 * thread first and only then closes the socket and removes its file.
 */
#include "Tovin/Net/Hub/RedirectReceiver.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "Tovin/Net/Http/HubLog.h"
#include "Tovin/Net/Hub/Auth.h"

namespace Tovin {

namespace {

// The read loop stops once this is passed. It reads up to 1024 bytes at a time, so at most 9216
// bytes are held before a reply is refused.
constexpr size_t MaxUriBytes = 8192;

bool ToAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path must leave room for the terminating zero, which the memset has already put there; a
    // path that fills sun_path is refused, not cut short.
    if (text.empty() || text.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size());
    return true;
}

} // namespace

// An unset and an empty variable both give an empty path, which ToAddress refuses, so Start and
// Forward then return false.
std::filesystem::path RedirectReceiver::SocketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? std::filesystem::path(runtime) / "tovin-auth.sock" : std::filesystem::path();
}

RedirectReceiver& RedirectReceiver::Get()
{
    static RedirectReceiver s_Receiver;
    return s_Receiver;
}

// The thread uses this object, and destroying a std::thread that is still joinable ends the
// program, so it is joined here.
RedirectReceiver::~RedirectReceiver() { Stop(); }

bool RedirectReceiver::Start(const std::filesystem::path& path)
{
    if (m_Listening)
        return true;
    sockaddr_un address;
    if (!ToAddress(path, address)) {
        HubLog::Error("Auth: no place for the sign-in socket ('{}'); the browser's return cannot reach this program",
                      path.string());
        return false;
    }
    // Another instance that still answers keeps the socket; a stale file of an ended one is replaced.
    if (Forward({}, path)) {
        HubLog::Error("Auth: another program listens at '{}'; the browser's return goes there", path.string());
        return false;
    }
    // bind fails on an existing file even when no one listens there, so the stale one has to go
    // first.
    unlink(address.sun_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // $XDG_RUNTIME_DIR is the user's alone; the socket is made the owner's before it listens.
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (!bound || chmod(address.sun_path, 0600) != 0 || listen(fd, 4) != 0) {
        HubLog::Error("Auth: cannot listen at '{}': {}", path.string(), std::strerror(errno));
        if (fd >= 0)
            close(fd);
        return false;
    }
    // Serve reads these members from its first step, so they are set before the thread starts;
    // with m_Listening still false its loop would end at once.
    m_Fd = fd;
    m_Path = path;
    m_Listening = true;
    m_Thread = std::thread([this] { Serve(); });
    return true;
}

// Not to be called from the receiver's own thread, and so not from within HandleRedirect, since a
// thread cannot join itself. A second call does nothing.
void RedirectReceiver::Stop()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    if (m_Thread.joinable())
        m_Thread.join();
    // Closed only after the join, because Serve polls and accepts on this descriptor until it
    // ends.
    close(m_Fd);
    m_Fd = -1;
    unlink(m_Path.c_str());
}

void RedirectReceiver::Serve()
{
    while (m_Listening) {
        pollfd waiting{m_Fd, POLLIN, 0};
        // The 100 ms limit lets an idle loop look at m_Listening again; without it Stop would wait
        // for the next connection.
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        const int peer = accept4(m_Fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            continue;
        ucred credentials{};
        socklen_t length = sizeof(credentials);
        if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != getuid()) {
            HubLog::Error("Auth: sign-in reply refused: it came from another user");
            close(peer);
            continue;
        }
        std::string uri;
        char chunk[1024];
        pollfd reading{peer, POLLIN, 0};
        // Ends when the sender closes, after a second of silence, or past the limit. The <= lets a
        // URI of exactly 8192 bytes go on to its end, while a longer one leaves the loop above the
        // limit and is refused below.
        while (uri.size() <= MaxUriBytes && poll(&reading, 1, 1000) > 0) {
            const ssize_t n = recv(peer, chunk, sizeof(chunk), 0);
            if (n <= 0)
                break;
            uri.append(chunk, size_t(n));
        }
        close(peer);
        if (!uri.empty() && uri.back() == '\n')
            uri.pop_back();
        if (uri.empty())
            continue; // a probe for a listener
        if (uri.size() > MaxUriBytes) {
            HubLog::Error("Auth: sign-in reply refused: longer than {} bytes", MaxUriBytes);
            continue;
        }
        // Runs on this thread, so the next connection waits until it returns.
        Auth::Get().HandleRedirect(uri);
    }
}

// True means that the bytes went into the socket, not that the URI was accepted, as no answer is
// read. An empty URI skips the loop, and the result is that of connect alone.
bool RedirectReceiver::Forward(std::string_view uri, const std::filesystem::path& path)
{
    sockaddr_un address;
    if (!ToAddress(path, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    size_t written = 0;
    while (sent && written < uri.size()) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a listener that
        // has gone away into an error here, where SIGPIPE would end the process.
        const ssize_t n = send(fd, uri.data() + written, uri.size() - written, MSG_NOSIGNAL);
        if (n <= 0)
            sent = false;
        else
            written += size_t(n);
    }
    close(fd);
    return sent;
}

// The quotes keep a program path with spaces as one argument, and the desktop puts the opened URI
// in place of %u.
std::string RedirectReceiver::DesktopEntry(const std::string& executable)
{
    return fmt::format("[Desktop Entry]\nType=Application\nName=Tovin sign-in\nExec=\"{}\" --handle-url %u\n"
                       "NoDisplay=true\nMimeType=x-scheme-handler/ruzivizovez;\n",
                       executable);
}

} // namespace Tovin
