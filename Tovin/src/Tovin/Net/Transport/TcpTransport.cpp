/*
 * Carries framed messages over non-blocking TCP sockets and reports status changes on the thread
 * that opened each socket. WaitForTraffic polls that thread's sockets, accepts and reads into
 * inboxes; RunCallbacks then hands out the queued events, and the Receive methods empty the
 * inboxes. Any thread may send: what the socket does not take stays in the outbox for the owner's
 * wait. m_Mutex guards tables, states and events, and a connection's WriteMutex its outbox and the
 * closing of its descriptor. Where both are needed m_Mutex comes first. An owner thread has to
 * keep waiting and running callbacks, or nothing arrives.
 */
#include "Tovin/Net/Transport/TcpTransport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "Tovin/Core/Log.h"

namespace Tovin::Net {

namespace {

constexpr size_t ReadChunkBytes = 64 * 1024;
// The longest a lingering CloseConnection may wait in all, for writing and for the peer's end
// together.
constexpr int LingerMilliseconds = 1000;

// Returns the length that belongs to the address family, which bind and connect need. The port
// goes into network byte order; the address bytes are stored in that order already.
socklen_t ToSocketAddress(const IPAddress& address, sockaddr_storage& storage)
{
    std::memset(&storage, 0, sizeof(storage));
    if (address.IPv6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(address.Port);
        std::memcpy(&v6->sin6_addr, address.Bytes.data(), 16);
        return sizeof(sockaddr_in6);
    }
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(address.Port);
    std::memcpy(&v4->sin_addr, address.Bytes.data(), 4);
    return sizeof(sockaddr_in);
}

IPAddress FromSocketAddress(const sockaddr_storage& storage)
{
    IPAddress address;
    if (storage.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&storage);
        address.IPv6 = true;
        std::memcpy(address.Bytes.data(), &v6->sin6_addr, 16);
        address.Port = ntohs(v6->sin6_port);
    } else {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage);
        std::memcpy(address.Bytes.data(), &v4->sin_addr, 4);
        address.Port = ntohs(v4->sin_port);
    }
    return address;
}

// Turns off the delay TCP puts on small writes, so short messages leave at once. The result is
// ignored because a failure costs only latency.
void SetNoDelay(int fd)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

bool Live(ConnectionState state) { return state == ConnectionState::Connecting || state == ConnectionState::Connected; }

// Writes the rest of the queue and waits for the peer's end of the stream, both within the linger time.
void LingerAndClose(int fd, std::vector<uint8_t> pending, bool linger)
{
    // Without linger the deadline has already passed: both loops below still move what the socket
    // takes or holds right now, but never wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(linger ? LingerMilliseconds : 0);
    auto remaining = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Held at 0 because poll takes a negative timeout as no limit.
        return int(std::max<int64_t>(left.count(), 0));
    };
    size_t sent = 0;
    while (sent < pending.size()) {
        // MSG_NOSIGNAL turns a write to a closed stream into an error instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = send(fd, pending.data() + sent, pending.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && linger && remaining() > 0) {
            pollfd waiting{fd, POLLOUT, 0};
            poll(&waiting, 1, remaining());
            continue;
        }
        break;
    }
    // Ends the outgoing direction only, after the queued bytes, so the peer can still read the
    // close frame and then sees the end.
    shutdown(fd, SHUT_WR);
    // Reading until the peer's end keeps unread bytes from turning the close into a reset that could
    // overtake the close frame.
    uint8_t scratch[4096];
    while (true) {
        const ssize_t n = recv(fd, scratch, sizeof(scratch), MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && remaining() > 0) {
            pollfd waiting{fd, POLLIN, 0};
            poll(&waiting, 1, remaining());
            continue;
        }
        break;
    }
    close(fd);
}

} // namespace

// Closes the descriptors without close frames or lingering. No lock is taken, so no other thread
// may still be using the transport.
TcpTransport::~TcpTransport()
{
    for (auto& [handle, connection] : m_Connections)
        if (connection->Fd >= 0)
            close(connection->Fd);
    for (auto& [handle, listener] : m_Listeners)
        close(listener->Fd);
}

TcpTransport::Owner::~Owner()
{
    if (WakeFd >= 0)
        close(WakeFd);
}

uint32_t TcpTransport::NextHandle()
{
    // 0 stands for failure and for no group, so it is skipped when the counter wraps after
    // 4294967295. Callers hold m_Mutex.
    if (m_NextHandle == 0)
        m_NextHandle = 1;
    return m_NextHandle++;
}

// Finds or creates the calling thread's record and counts one more user of it. Each listener and
// connection holds one use: a thread with one listener and two accepted clients has 3. The caller
// holds m_Mutex.
std::shared_ptr<TcpTransport::Owner> TcpTransport::HoldOwner()
{
    auto& owner = m_Owners[std::this_thread::get_id()];
    if (!owner) {
        owner = std::make_shared<Owner>();
        owner->Thread = std::this_thread::get_id();
        owner->WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    owner->Users++;
    return owner;
}

void TcpTransport::DropOwner(const std::shared_ptr<Owner>& owner)
{
    if (--owner->Users > 0)
        return;
    auto it = m_Owners.find(owner->Thread);
    // The thread may have a newer record by now, created after this one had left the table; that
    // one must stay.
    if (it != m_Owners.end() && it->second == owner)
        m_Owners.erase(it);
}

// Makes the wake descriptor readable, which ends the owner's poll in WaitForTraffic. The result
// can be ignored: a write refused because the counter is full finds it readable already.
void TcpTransport::Wake(const Owner& owner)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(owner.WakeFd, &one, sizeof(one));
}

// Changes the state and queues the event for the owner. The caller holds m_Mutex but not
// WriteMutex, which is taken here. An ended connection loses its descriptor and unsent bytes, yet
// stays in the table with its inbox until CloseConnection, so messages that came before the end
// can still be read.
void TcpTransport::SetState(Connection& connection, ConnectionState state, std::string debug, int32_t reason)
{
    ConnectionStatusChanged event;
    event.Connection = connection.Handle;
    event.ListenSocket = connection.Listen;
    event.OldState = connection.State;
    event.State = state;
    connection.State = state;
    if (!Live(state)) {
        connection.EndReason = reason;
        connection.EndDebug = debug;
        // Keeps a sender on another thread from writing to the descriptor while it is closed, when
        // its number could be reused for another socket.
        std::lock_guard write(connection.WriteMutex);
        if (connection.Fd >= 0) {
            close(connection.Fd);
            connection.Fd = -1;
        }
        connection.Outbox.clear();
        connection.OutboxSent = 0;
    }
    event.EndReason = connection.EndReason;
    event.EndDebug = std::move(debug);
    event.Description = connection.Description;
    connection.Holder->Events.push_back(std::move(event));
    Wake(*connection.Holder);
}

// Closes the descriptor through SetState, so callers must check the state before they touch the
// socket again.
void TcpTransport::Fail(Connection& connection, std::string debug)
{
    SetState(connection, ConnectionState::ProblemDetectedLocally, std::move(debug));
}

// Answers 0 only when no socket could be made. Later failures, even immediate ones, still return a
// handle and arrive as an event.
ConnectionHandle TcpTransport::ConnectByIPAddress(const IPAddress& address, StatusChangedCallback callback)
{
    const int fd = socket(address.IPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    SetNoDelay(fd);
    sockaddr_storage storage;
    const socklen_t length = ToSocketAddress(address, storage);
    const int result = connect(fd, reinterpret_cast<const sockaddr*>(&storage), length);
    // errno is saved right away because the calls that follow may overwrite it.
    const int error = result == 0 ? 0 : errno;

    std::lock_guard lock(m_Mutex);
    auto connection = std::make_shared<Connection>();
    connection->Handle = NextHandle();
    connection->Fd = fd;
    connection->Holder = HoldOwner();
    connection->Callback = std::move(callback);
    connection->Outgoing = true;
    // StreamOpen tells that TCP is connected. The state remains Connecting even then, until the
    // listening side's Accepted frame is read.
    connection->StreamOpen = result == 0;
    connection->Description = fmt::format("#{} {}", connection->Handle, address.ToString());
    // The reference is taken before the pointer is moved into the table and stays good, since the
    // object itself does not move.
    Connection& added = *connection;
    m_Connections.emplace(added.Handle, std::move(connection));
    // EINPROGRESS is the normal answer of a non-blocking connect; PumpConnection learns the
    // outcome once the socket turns writable.
    if (error != 0 && error != EINPROGRESS)
        Fail(added, std::strerror(error));
    return added.Handle;
}

ListenSocketHandle TcpTransport::CreateListenSocketIP(const IPAddress& address, StatusChangedCallback callback)
{
    const int fd = socket(address.IPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    int one = 1;
    // Lets a restarted listener bind its port again while old connections on it are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_storage storage;
    const socklen_t length = ToSocketAddress(address, storage);
    // Returns 0 without an event when the address cannot be bound, for example because another
    // socket listens on the port.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0 || listen(fd, 128) != 0) {
        close(fd);
        return 0;
    }
    std::lock_guard lock(m_Mutex);
    auto listener = std::make_unique<Listener>();
    listener->Handle = NextHandle();
    listener->Fd = fd;
    listener->Holder = HoldOwner();
    listener->Callback = std::move(callback);
    const ListenSocketHandle handle = listener->Handle;
    m_Listeners.emplace(handle, std::move(listener));
    return handle;
}

TransportResult TcpTransport::AcceptConnection(ConnectionHandle handle)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(handle);
    if (it == m_Connections.end())
        return TransportResult::InvalidParam;
    Connection& connection = *it->second;
    // A second accept, or one on an outgoing connection, is refused before a frame is queued.
    if (connection.Outgoing || connection.State != ConnectionState::Connecting)
        return TransportResult::InvalidState;
    {
        std::lock_guard write(connection.WriteMutex);
        AppendAcceptedFrame(connection.Outbox);
    }
    // Sent before the state changes, so a peer that has already gone shows up here. FlushOwned
    // then has ended the connection and queued its event, and the check below keeps it from being
    // marked Connected.
    FlushOwned(connection);
    if (!Live(connection.State))
        return TransportResult::InvalidState;
    SetState(connection, ConnectionState::Connected, {});
    return TransportResult::OK;
}

// Takes the connection out of the table first and lingers after m_Mutex is released, so other
// connections keep working while this call blocks. The calling side gets no event, and unread
// messages are lost with the connection.
bool TcpTransport::CloseConnection(ConnectionHandle handle, int32_t reason, std::string_view debug, bool linger)
{
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(m_Mutex);
        auto it = m_Connections.find(handle);
        if (it == m_Connections.end())
            return false;
        connection = std::move(it->second);
        m_Connections.erase(it);
        // Events still queued for the handle are dropped so that no callback names a connection
        // its user has closed.
        std::erase_if(connection->Holder->Events, [&](const auto& event) { return event.Connection == handle; });
        DropOwner(connection->Holder);
    }
    // A sender that found the connection before it left the table finishes first.
    std::lock_guard write(connection->WriteMutex);
    // The connection had already ended and SetState closed the descriptor, so only the table entry
    // had to go.
    if (connection->Fd < 0)
        return true;
    // The unsent tail goes before the close frame, because it may begin in the middle of a frame:
    // with 60 of 100 bytes sent, the peer needs the other 40 before it can read the next header.
    std::vector<uint8_t> pending(connection->Outbox.begin() + ptrdiff_t(connection->OutboxSent), connection->Outbox.end());
    if (connection->StreamOpen)
        AppendCloseFrame(pending, reason, debug);
    else
        pending.clear(); // never connected: nothing can be written
    LingerAndClose(connection->Fd, std::move(pending), linger);
    connection->Fd = -1;
    return true;
}

// Connections accepted through this socket stay open, as each holds its own use of the owner.
bool TcpTransport::CloseListenSocket(ListenSocketHandle handle)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Listeners.find(handle);
    if (it == m_Listeners.end())
        return false;
    close(it->second->Fd);
    DropOwner(it->second->Holder);
    m_Listeners.erase(it);
    return true;
}

uint16_t TcpTransport::GetListenPort(ListenSocketHandle handle)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Listeners.find(handle);
    if (it == m_Listeners.end())
        return 0;
    sockaddr_storage bound;
    socklen_t length = sizeof(bound);
    // The system is asked instead of the address given, so a listener opened on port 0 reports the
    // port it got.
    if (getsockname(it->second->Fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return 0;
    return FromSocketAddress(bound).Port;
}

PollGroupHandle TcpTransport::CreatePollGroup()
{
    std::lock_guard lock(m_Mutex);
    const PollGroupHandle handle = NextHandle();
    m_PollGroups.insert(handle);
    return handle;
}

bool TcpTransport::DestroyPollGroup(PollGroupHandle group)
{
    std::lock_guard lock(m_Mutex);
    if (!m_PollGroups.erase(group))
        return false;
    // The saved position goes with the group; its connections stay open and keep their messages.
    m_PollGroupCursor.erase(group);
    for (auto& [handle, connection] : m_Connections)
        if (connection->Group == group)
            connection->Group = 0;
    return true;
}

bool TcpTransport::SetConnectionPollGroup(ConnectionHandle handle, PollGroupHandle group)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(handle);
    // Group 0 needs no lookup and takes the connection out of its group.
    if (it == m_Connections.end() || (group != 0 && !m_PollGroups.contains(group)))
        return false;
    it->second->Group = group;
    return true;
}

// Answers 1 with a message, 0 when none waits and -1 for an unknown handle. It only empties the
// inbox; reading the socket is left to WaitForTraffic.
int32_t TcpTransport::ReceiveMessageOnConnection(ConnectionHandle handle, ReceivedMessage& message)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(handle);
    if (it == m_Connections.end())
        return -1;
    Connection& connection = *it->second;
    if (connection.Inbox.empty())
        return 0;
    message.Connection = handle;
    message.Data = std::move(connection.Inbox.front());
    connection.Inbox.pop_front();
    return 1;
}

int32_t TcpTransport::ReceiveMessageOnPollGroup(PollGroupHandle group, ReceivedMessage& message)
{
    std::lock_guard lock(m_Mutex);
    if (!m_PollGroups.contains(group))
        return -1;
    // Round the connections from the one after the last served, so a busy peer does not starve the others.
    auto take = [&]() -> bool {
        // A group not served yet gets 0, which lies below every handle, so the round starts at the
        // first connection.
        ConnectionHandle& cursor = m_PollGroupCursor[group];
        auto start = m_Connections.upper_bound(cursor);
        // The first pass runs from the cursor to the end, the second from the beginning back to
        // it. With handles 2, 5 and 9 and cursor 5 the order is 9, 2, 5.
        for (int pass = 0; pass < 2; pass++) {
            auto begin = pass == 0 ? start : m_Connections.begin();
            auto end = pass == 0 ? m_Connections.end() : start;
            for (auto it = begin; it != end; ++it) {
                Connection& connection = *it->second;
                if (connection.Group != group || connection.Inbox.empty())
                    continue;
                message.Connection = connection.Handle;
                message.Data = std::move(connection.Inbox.front());
                connection.Inbox.pop_front();
                cursor = connection.Handle;
                return true;
            }
        }
        return false;
    };
    return take() ? 1 : 0;
}

// OK means the message is queued in order, not that the peer has it. When the socket is full the
// call returns without waiting, and the rest stays in the outbox.
TransportResult TcpTransport::SendMessageToConnection(ConnectionHandle handle, const void* data, uint32_t size,
                                                      int32_t)
{
    if (size > MaxMessageBytes)
        return ReportOversizedMessage(size);
    if (size > 0 && !data)
        return TransportResult::InvalidParam;
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(m_Mutex);
        auto it = m_Connections.find(handle);
        if (it == m_Connections.end())
            return TransportResult::NoConnection;
        if (!Live(it->second->State))
            return TransportResult::InvalidState;
        // The shared pointer keeps the connection alive after m_Mutex is released, even if another
        // thread closes it meanwhile.
        connection = it->second;
    }
    int error = 0;
    bool waiting = false;
    {
        std::lock_guard write(connection->WriteMutex);
        // The connection may have ended between the two locks, so the descriptor is checked again
        // under WriteMutex.
        if (connection->Fd < 0)
            return TransportResult::InvalidState;
        AppendDataFrame(connection->Outbox, data, size);
        // Before TCP is connected the frame just waits in the outbox; PumpConnection sends it once
        // the stream opens.
        if (connection->StreamOpen)
            error = Flush(*connection);
        waiting = connection->OutboxSent < connection->Outbox.size();
    }
    if (error != 0) {
        // m_Mutex is taken only now that WriteMutex is free. SetState locks them in the opposite
        // order, so holding both here could deadlock.
        std::lock_guard lock(m_Mutex);
        // Another thread may have closed or failed the connection meanwhile; a second failure
        // would raise a second end event.
        if (m_Connections.contains(handle) && Live(connection->State))
            Fail(*connection, std::strerror(error));
        return TransportResult::InvalidState;
    }
    if (waiting)
        Wake(*connection->Holder); // the owner's wait watches for room from now on
    return TransportResult::OK;
}

std::string TcpTransport::GetConnectionDescription(ConnectionHandle handle)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(handle);
    return it == m_Connections.end() ? std::string() : it->second->Description;
}

// Delivers the events of the calling thread only, including those its callbacks add while the loop
// runs. A thread that owns no sockets returns at once.
void TcpTransport::RunCallbacks()
{
    std::unique_lock lock(m_Mutex);
    auto it = m_Owners.find(std::this_thread::get_id());
    if (it == m_Owners.end())
        return;
    // Holds the record through the loop, since a callback that closes the thread's last connection
    // removes it from the table.
    const std::shared_ptr<Owner> owner = it->second;
    while (!owner->Events.empty()) {
        ConnectionStatusChanged event = std::move(owner->Events.front());
        owner->Events.pop_front();
        StatusChangedCallback callback;
        // Copied out under the lock, because the callback may close the connection that stores it.
        if (auto connection = m_Connections.find(event.Connection); connection != m_Connections.end())
            callback = connection->second->Callback;
        if (!callback)
            continue;
        // Callbacks accept, send and close, and those calls lock m_Mutex themselves.
        lock.unlock();
        callback(event);
        lock.lock();
    }
}

// The one place the sockets are read and accepted on: after the poll, only those it named.
void TcpTransport::WaitForTraffic(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_Mutex);
    auto found = m_Owners.find(std::this_thread::get_id());
    // With nothing to watch the thread sleeps for the whole timeout, so a caller's loop does not
    // spin.
    if (found == m_Owners.end()) {
        lock.unlock();
        std::this_thread::sleep_for(timeout);
        return;
    }
    const std::shared_ptr<Owner> owner = found->second;
    // Work that can be handed out already ends the call before it polls; a waiting message further
    // down does the same.
    if (!owner->Events.empty())
        return;
    // What each watched descriptor is: 0 the wake descriptor, else a listen socket's or a connection's handle.
    thread_local std::vector<pollfd> watched;
    // Runs parallel to watched, index by index; the flag is true for a listen socket. Both vectors
    // are kept per thread so their memory is reused by the next call.
    thread_local std::vector<std::pair<bool, uint32_t>> sources;
    watched.clear();
    sources.clear();
    watched.push_back({owner->WakeFd, POLLIN, 0});
    sources.emplace_back(false, 0);
    for (auto& [handle, listener] : m_Listeners) {
        if (listener->Holder != owner)
            continue;
        watched.push_back({listener->Fd, POLLIN, 0});
        sources.emplace_back(true, handle);
    }
    for (auto& [handle, connection] : m_Connections) {
        if (connection->Holder != owner)
            continue;
        if (!connection->Inbox.empty())
            return;
        if (connection->Fd < 0)
            continue;
        // Room to write is watched only while a connect is pending or bytes are left over. An idle
        // socket is nearly always writable, so asking every time would make poll return at once.
        bool writing = !connection->StreamOpen;
        {
            std::lock_guard write(connection->WriteMutex);
            writing = writing || connection->OutboxSent < connection->Outbox.size();
        }
        watched.push_back({connection->Fd, short(POLLIN | (writing ? POLLOUT : 0)), 0});
        sources.emplace_back(false, handle);
    }
    // Other threads can send, connect and close while this one sleeps in poll.
    lock.unlock();
    if (poll(watched.data(), nfds_t(watched.size()), int(timeout.count())) <= 0)
        return;
    lock.lock();
    // The tables may have changed during the poll, so each source is looked up again by handle.
    // Comparing the descriptor also skips a connection that ended meanwhile, whose Fd is -1.
    for (size_t i = 0; i < watched.size(); i++) {
        const short events = watched[i].revents;
        if (events == 0)
            continue;
        const auto [isListener, handle] = sources[i];
        if (i == 0) {
            uint64_t count = 0;
            // Reading resets the counter to 0, so several wakes cost one round; left unread it
            // would end every later poll immediately.
            [[maybe_unused]] const ssize_t drained = read(owner->WakeFd, &count, sizeof(count));
        } else if (isListener) {
            if (auto it = m_Listeners.find(handle); it != m_Listeners.end())
                AcceptPending(*it->second);
        } else if (auto it = m_Connections.find(handle); it != m_Connections.end() && it->second->Fd == watched[i].fd) {
            PumpConnection(*it->second, events);
        }
    }
}

// Takes every waiting client, since one poll result can stand for several. Runs with m_Mutex held.
void TcpTransport::AcceptPending(Listener& listener)
{
    while (true) {
        sockaddr_storage peer;
        socklen_t length = sizeof(peer);
        const int fd = accept4(listener.Fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that gave up while queued does not stop the others.
            // Other errors end the round, including the usual one for an empty queue.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        SetNoDelay(fd);
        auto connection = std::make_shared<Connection>();
        connection->Handle = NextHandle();
        connection->Fd = fd;
        connection->Holder = listener.Holder;
        // Counted by hand instead of through HoldOwner, because the record is taken over from the
        // listener.
        connection->Holder->Users++;
        connection->Callback = listener.Callback;
        connection->Listen = listener.Handle;
        connection->StreamOpen = true;
        connection->State = ConnectionState::None;
        connection->Description = fmt::format("#{} {}", connection->Handle, FromSocketAddress(peer).ToString());
        Connection& added = *connection;
        m_Connections.emplace(added.Handle, std::move(connection));
        // The listener's callback sees the change from None to Connecting and can then accept or
        // close the connection.
        SetState(added, ConnectionState::Connecting, {});
    }
}

// Handles what poll reported for one connection: finishes a pending connect, then writes, then
// reads. Runs on the owner thread with m_Mutex held.
void TcpTransport::PumpConnection(Connection& connection, short events)
{
    if (!connection.StreamOpen) {
        if ((events & (POLLOUT | POLLERR | POLLHUP)) == 0)
            return;
        int error = 0;
        socklen_t length = sizeof(error);
        // A writable socket only means that the connect has finished; SO_ERROR tells whether it
        // succeeded, with 0 for success.
        getsockopt(connection.Fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            Fail(connection, std::strerror(error));
            return;
        }
        connection.StreamOpen = true;
    }
    FlushOwned(connection);
    // The flush may have ended the connection, so its state is checked again. Errors and hang-ups
    // are read too, as recv then gives the remaining bytes and the cause.
    if (Live(connection.State) && (events & (POLLIN | POLLERR | POLLHUP)))
        ReadFrames(connection);
}

void TcpTransport::ReadFrames(Connection& connection)
{
    uint8_t chunk[ReadChunkBytes];
    bool ended = false;
    std::string endText;
    while (true) {
        const ssize_t n = recv(connection.Fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n > 0) {
            connection.Reader.Feed(chunk, size_t(n));
            // A short read normally means the socket is empty. Bytes that arrive later make the
            // next poll return, so nothing is lost by stopping.
            if (size_t(n) < sizeof(chunk))
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Only noted here: the frames already received are handled first, so a close frame just
        // before the end is reported as ClosedByPeer with its reason instead of as a failure.
        ended = true;
        endText = n == 0 ? "The remote host closed the connection" : std::strerror(errno);
        break;
    }
    Frame frame;
    while (Live(connection.State)) {
        const FrameReader::Status status = connection.Reader.Next(frame);
        if (status == FrameReader::Status::NeedMore)
            break;
        if (status == FrameReader::Status::Broken) {
            TV_CORE_ERROR("Net: peer {} sent {}; closed", connection.Description, connection.Reader.Problem());
            Fail(connection, "The remote host sent " + connection.Reader.Problem());
            return;
        }
        switch (frame.Kind) {
            case FrameKind::Data: connection.Inbox.push_back(std::move(frame.Payload)); break;
            case FrameKind::Accepted:
                // Ignored on an incoming connection and when it comes twice, so Connected is
                // reported once.
                if (connection.Outgoing && connection.State == ConnectionState::Connecting)
                    SetState(connection, ConnectionState::Connected, {});
                break;
            // Whatever follows a close frame is left unread, as SetState has closed the
            // descriptor.
            case FrameKind::Close: SetState(connection, ConnectionState::ClosedByPeer, frame.Text, frame.Reason); return;
        }
    }
    // The stream ended without a close frame, so it counts as a failure.
    if (ended && Live(connection.State))
        Fail(connection, endText);
}

// Sends from OutboxSent on and returns 0 or an errno value. 0 also covers a full socket, where the
// offset marks how far it got. The caller holds WriteMutex, and the stream must be open.
int TcpTransport::Flush(Connection& connection)
{
    while (connection.OutboxSent < connection.Outbox.size()) {
        const ssize_t n = send(connection.Fd, connection.Outbox.data() + connection.OutboxSent,
                               connection.Outbox.size() - connection.OutboxSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            connection.OutboxSent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // A send that takes nothing without setting an error is treated as a broken stream, so the
        // loop cannot spin on it.
        return n < 0 ? errno : EPIPE;
    }
    // The buffer is emptied only after everything went out, which saves moving the rest after each
    // partial send.
    connection.Outbox.clear();
    connection.OutboxSent = 0;
    return 0;
}

// Flush for callers that hold m_Mutex but not WriteMutex. The inner lock has to end before Fail,
// because SetState takes WriteMutex again. Callers check the state afterwards, as the connection
// may have ended.
void TcpTransport::FlushOwned(Connection& connection)
{
    int error = 0;
    {
        std::lock_guard write(connection.WriteMutex);
        if (connection.Fd >= 0)
            error = Flush(connection);
    }
    if (error != 0)
        Fail(connection, std::strerror(error));
}

} // namespace Tovin::Net
