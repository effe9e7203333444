/*
 * Joins connections of one process in pairs, each end holding the other's handle and an inbox of
 * its own. A connect creates both ends at once, but they stay Connecting until the listening side
 * calls AcceptConnection. Sending copies the message straight into the peer's inbox, and state
 * changes queue events tagged with the thread that owns the connection. That thread picks them up
 * with RunCallbacks and can sleep in WaitForTraffic until an event or message is there. One mutex
 * guards all the tables and is released around callbacks.
 */
#include "Tovin/Net/Transport/MemoryTransport.h"

#include <algorithm>

#include <fmt/format.h>

namespace Tovin::Net {

namespace {

// The states in which a connection can still send, be connected or be told that its peer closed.
bool Live(ConnectionState state) { return state == ConnectionState::Connecting || state == ConnectionState::Connected; }

} // namespace

// The caller holds m_Mutex. The callback is not run here: the event waits in m_Events until the
// owner calls RunCallbacks, so a change made by one thread is reported on another.
void MemoryTransport::SetState(ConnectionHandle handle, Connection& connection, ConnectionState state, std::string debug)
{
    ConnectionStatusChanged event;
    event.Connection = handle;
    event.ListenSocket = connection.Listen;
    // The old state has to be taken before connection.State is overwritten below.
    event.OldState = connection.State;
    event.State = state;
    event.EndDebug = std::move(debug);
    event.Description = connection.Description;
    connection.State = state;
    m_Events.emplace_back(connection.Owner, std::move(event));
    // All waiters share one condition variable, so all are woken and each checks for its own
    // traffic.
    m_Traffic.notify_all();
}

// Returns a handle even when no listener has the port; the refusal then arrives as a status event,
// as a failed connect over a network would.
ConnectionHandle MemoryTransport::ConnectByIPAddress(const IPAddress& address, StatusChangedCallback callback)
{
    std::lock_guard lock(m_Mutex);
    const ConnectionHandle handle = NextHandle();
    Connection& outgoing = m_Connections[handle];
    // The thread that connects owns the outgoing end, while the incoming end belongs to the thread
    // that made the listener.
    outgoing.Owner = std::this_thread::get_id();
    outgoing.Callback = std::move(callback);
    outgoing.Outgoing = true;
    outgoing.State = ConnectionState::Connecting;
    outgoing.Description = fmt::format("#{} {}", handle, address.ToString());
    for (auto& [listenHandle, listener] : m_Listeners) {
        if (listener.Port != address.Port)
            continue;
        const ConnectionHandle incomingHandle = NextHandle();
        Connection& incoming = m_Connections[incomingHandle];
        incoming.Owner = listener.Owner;
        incoming.Callback = listener.Callback;
        incoming.Listen = listenHandle;
        incoming.Peer = handle;
        // The peer address is made up from the connecting handle: handle 7 gives port 50007, and
        // the remainder keeps the port within 50000 to 59999.
        incoming.Description = fmt::format("#{} 127.0.0.1:{}", incomingHandle, 50000 + handle % 10000);
        m_Connections[handle].Peer = incomingHandle;
        // Only the incoming end gets an event here. The outgoing end hears nothing until it is
        // accepted or closed.
        SetState(incomingHandle, incoming, ConnectionState::Connecting, {});
        return handle;
    }
    SetState(handle, m_Connections[handle], ConnectionState::ProblemDetectedLocally, "Connection refused");
    return handle;
}

ListenSocketHandle MemoryTransport::CreateListenSocketIP(const IPAddress& address, StatusChangedCallback callback)
{
    std::lock_guard lock(m_Mutex);
    // Port 0 skips the duplicate check and takes the next number from m_NextPort, so the first
    // such listener gets 40000. A named port already in use answers 0, which is no valid handle.
    for (const auto& [handle, listener] : m_Listeners)
        if (address.Port != 0 && listener.Port == address.Port)
            return 0;
    const ListenSocketHandle handle = NextHandle();
    m_Listeners[handle] = {std::this_thread::get_id(), std::move(callback), address.Port ? address.Port : m_NextPort++};
    return handle;
}

TransportResult MemoryTransport::AcceptConnection(ConnectionHandle handle)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(handle);
    if (it == m_Connections.end())
        return TransportResult::InvalidParam;
    // Only an incoming connection that still waits can be accepted, so a second accept answers
    // InvalidState.
    if (it->second.Outgoing || it->second.State != ConnectionState::Connecting)
        return TransportResult::InvalidState;
    SetState(handle, it->second, ConnectionState::Connected, {});
    // The connecting end may have gone already, in which case only this end changes state.
    if (auto peer = m_Connections.find(it->second.Peer); peer != m_Connections.end() && Live(peer->second.State))
        SetState(peer->first, peer->second, ConnectionState::Connected, {});
    return TransportResult::OK;
}

// The reason and the linger flag are ignored; the peer gets the debug text alone. Messages already
// in the peer's inbox stay readable there, since only this end's entry is erased.
bool MemoryTransport::CloseConnection(ConnectionHandle handle, int32_t, std::string_view debug, bool)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(handle);
    if (it == m_Connections.end())
        return false;
    if (auto peer = m_Connections.find(it->second.Peer); peer != m_Connections.end()) {
        // Unlinks the peer even if it is no longer live, so it does not keep the handle of an
        // erased connection.
        peer->second.Peer = 0;
        if (Live(peer->second.State))
            SetState(peer->first, peer->second, ConnectionState::ClosedByPeer, std::string(debug));
    }
    m_Connections.erase(it);
    // Pending events of the closed handle are dropped, so the side that closes gets no callback
    // for it.
    std::erase_if(m_Events, [&](const auto& event) { return event.second.Connection == handle; });
    return true;
}

bool MemoryTransport::CloseListenSocket(ListenSocketHandle handle)
{
    std::lock_guard lock(m_Mutex);
    return m_Listeners.erase(handle) > 0;
}

uint16_t MemoryTransport::GetListenPort(ListenSocketHandle handle)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Listeners.find(handle);
    return it == m_Listeners.end() ? 0 : it->second.Port;
}

PollGroupHandle MemoryTransport::CreatePollGroup()
{
    std::lock_guard lock(m_Mutex);
    const PollGroupHandle handle = NextHandle();
    m_PollGroups[handle] = true;
    return handle;
}

bool MemoryTransport::DestroyPollGroup(PollGroupHandle group)
{
    std::lock_guard lock(m_Mutex);
    // The connections themselves survive and keep their messages, which can still be read one
    // connection at a time.
    for (auto& [handle, connection] : m_Connections)
        if (connection.Group == group)
            connection.Group = 0;
    return m_PollGroups.erase(group) > 0;
}

bool MemoryTransport::SetConnectionPollGroup(ConnectionHandle handle, PollGroupHandle group)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(handle);
    // Group 0 is accepted without a lookup and takes the connection out of its group.
    if (it == m_Connections.end() || (group != 0 && !m_PollGroups.contains(group)))
        return false;
    it->second.Group = group;
    return true;
}

// Answers 1 with a message, 0 when none waits and -1 for an unknown handle. The state is not
// checked, so messages sent before the peer closed can still be read.
int32_t MemoryTransport::ReceiveMessageOnConnection(ConnectionHandle handle, ReceivedMessage& message)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(handle);
    if (it == m_Connections.end())
        return -1;
    if (it->second.Inbox.empty())
        return 0;
    message.Connection = handle;
    message.Data = std::move(it->second.Inbox.front());
    it->second.Inbox.pop_front();
    return 1;
}

int32_t MemoryTransport::ReceiveMessageOnPollGroup(PollGroupHandle group, ReceivedMessage& message)
{
    std::lock_guard lock(m_Mutex);
    if (!m_PollGroups.contains(group))
        return -1;
    // The map is ordered by handle, so the lowest handle with a waiting message is served first.
    for (auto& [handle, connection] : m_Connections) {
        if (connection.Group != group || connection.Inbox.empty())
            continue;
        message.Connection = handle;
        message.Data = std::move(connection.Inbox.front());
        connection.Inbox.pop_front();
        return 1;
    }
    return 0;
}

TransportResult MemoryTransport::SendMessageToConnection(ConnectionHandle handle, const void* data, uint32_t size, int32_t)
{
    if (size > MaxMessageBytes)
        return ReportOversizedMessage(size);
    if (size > 0 && !data)
        return TransportResult::InvalidParam;
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(handle);
    if (it == m_Connections.end())
        return TransportResult::NoConnection;
    // Connecting counts as live, so a message sent before the accept is already in the peer's
    // inbox when the accept comes.
    if (!Live(it->second.State))
        return TransportResult::InvalidState;
    if (auto peer = m_Connections.find(it->second.Peer); peer != m_Connections.end()) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        peer->second.Inbox.emplace_back(bytes, bytes + size);
        m_Traffic.notify_all();
    }
    return TransportResult::OK;
}

std::string MemoryTransport::GetConnectionDescription(ConnectionHandle handle)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(handle);
    return it == m_Connections.end() ? std::string() : it->second.Description;
}

void MemoryTransport::RunCallbacks()
{
    std::unique_lock lock(m_Mutex);
    const std::thread::id thread = std::this_thread::get_id();
    while (true) {
        // The search starts over after each callback because the queue may have changed while the
        // mutex was free. Taking the first match keeps one thread's events in the order they were
        // raised.
        auto it = std::find_if(m_Events.begin(), m_Events.end(), [&](const auto& event) { return event.first == thread; });
        if (it == m_Events.end())
            return;
        ConnectionStatusChanged event = std::move(it->second);
        m_Events.erase(it);
        auto connection = m_Connections.find(event.Connection);
        if (connection == m_Connections.end() || !connection->second.Callback)
            continue;
        // Copied because the callback may close its own connection, which destroys the stored one.
        StatusChangedCallback callback = connection->second.Callback;
        // Callbacks call back into the transport, and each of its methods locks this same
        // non-recursive mutex.
        lock.unlock();
        callback(event);
        lock.lock();
    }
}

// Runs as the wait's predicate, so the caller already holds m_Mutex.
bool MemoryTransport::HasTraffic(std::thread::id thread) const
{
    for (const auto& event : m_Events)
        if (event.first == thread)
            return true;
    for (const auto& [handle, connection] : m_Connections)
        if (connection.Owner == thread && !connection.Inbox.empty())
            return true;
    return false;
}

void MemoryTransport::WaitForTraffic(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_Mutex);
    const std::thread::id thread = std::this_thread::get_id();
    // The predicate is tested before sleeping, so traffic that came earlier ends the wait at once;
    // wake-ups meant for other threads go back to sleep for the time left.
    m_Traffic.wait_for(lock, timeout, [&] { return HasTraffic(thread); });
}

} // namespace Tovin::Net
