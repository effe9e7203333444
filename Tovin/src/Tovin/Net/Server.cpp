/*
 * Runs a network server on a thread of its own. Start launches the thread, which opens the
 * transport, listens, and then alternates between received messages and connection events until
 * m_Running is cleared; it also does the whole shutdown. Events reach the right server through a
 * static callback and a table keyed by listen socket. The client table, the callbacks and the
 * listen address are shared with other threads under m_Mutex, and user callbacks are called after
 * that lock is released.
 */
#include "Tovin/Net/Server.h"

#include <cstdio>
#include <vector>

#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"

namespace Tovin::Net {

namespace {

// The wait asked of the transport after a round without messages, so that an idle loop does not
// spin.
constexpr std::chrono::milliseconds PollPeriod(10);

// The flush makes a line appear at once even when stdout is a pipe or file, which is otherwise
// buffered in blocks.
void WriteLine(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The servers by listen socket, for the transport's status callback.
std::mutex s_ServersMutex;
// The status callback is a static function and gets only the event, so the listen socket is its
// way back to the object. An entry exists from the opening of the socket until just before its
// closing.
std::map<ListenSocketHandle, Server*> s_Servers;

// "#7 127.0.0.1:5000" -> "127.0.0.1:5000".
std::string PeerAddress(const std::string& description)
{
    const size_t space = description.find(' ');
    return space == std::string::npos ? description : description.substr(space + 1);
}

} // namespace

// The thread uses the members until its last line, so a destructor on another thread waits for the
// full shutdown. A thread cannot join itself, hence the test of the ID.
Server::~Server()
{
    m_Running = false;
    if (m_NetworkThread.joinable()) {
        if (m_NetworkThread.get_id() == std::this_thread::get_id())
            m_NetworkThread.detach();
        else
            m_NetworkThread.join();
    }
}

// Returns before the port is open; a failure to listen shows only as a printed line and in the
// cleared flags. While an earlier run is still shutting down, the call does nothing.
void Server::Start(int32_t port)
{
    if (m_ThreadActive)
        return;
    // A run that has ended, by Stop or by a failed start, leaves a joinable thread behind, and
    // assigning over one would end the program.
    if (m_NetworkThread.joinable())
        m_NetworkThread.join();
    m_Port = uint16_t(port);
    m_Running = true;
    // Set here and not in the thread, so that a second Start right after this one already sees it.
    m_ThreadActive = true;
    m_NetworkThread = std::thread([this] { ServerThreadFunc(); });
}

// Only a request: the loop notices it and closes the connections itself. Until that is done
// m_ThreadActive stays true.
void Server::Stop() { m_Running = false; }

// Read once when the thread starts, so a change during a run counts from the next Start. The port
// in the address is ignored, as Start's port replaces it.
void Server::SetListenAddress(const IPAddress& address)
{
    std::lock_guard lock(m_Mutex);
    m_ListenAddress = address;
}

// Without an active project the server is reachable from this machine only. Port 0 is a
// placeholder that ServerThreadFunc overwrites.
IPAddress Server::ProjectListenAddress()
{
    // The project reader refused anything that does not parse.
    if (const Ref<Project> project = Project::GetActive())
        if (const std::optional<IPAddress> address = IPAddress::Parse(project->Config.NetworkListenAddress))
            return *address;
    return IPAddress::Loopback(0);
}

void Server::SendBufferToAllClients(Buffer buffer, uint32_t excludedClient, bool reliable)
{
    // Null before the server listens and after it has shut down, in which case the message is
    // dropped.
    Transport* transport = m_Interface;
    if (!transport)
        return;
    // Checked once for all clients, so an oversized message reaches none of them.
    if (buffer.Size > MaxMessageBytes) {
        ReportOversizedMessage(buffer.Size);
        return;
    }
    // The IDs are copied so that the lock is not held while sending. With clients 1, 2 and 3 and 2
    // excluded, the message goes to 1 and 3; a client that joins after the copy does not get it.
    std::vector<uint32_t> targets;
    {
        std::lock_guard lock(m_Mutex);
        for (const auto& [id, info] : m_Clients)
            if (id != excludedClient)
                targets.push_back(id);
    }
    for (uint32_t id : targets)
        transport->SendMessageToConnection(id, buffer.Data, uint32_t(buffer.Size), reliable ? SendReliable : SendUnreliable);
}

// Sends the characters without a terminating zero, so the receiver must take the length from the
// message.
void Server::SendStringToAllClients(std::string_view text, uint32_t excludedClient, bool reliable)
{
    SendBufferToAllClients(Buffer(text.data(), text.size()), excludedClient, reliable);
}

// Callbacks can be replaced during a run. The network thread copies the current one under the lock
// before each call, so the old one may still be running when a setter returns.
void Server::SetDataReceivedCallback(DataReceivedCallback callback)
{
    std::lock_guard lock(m_Mutex);
    m_DataReceivedCallback = std::move(callback);
}

void Server::SetClientConnectedCallback(ClientCallback callback)
{
    std::lock_guard lock(m_Mutex);
    m_ClientConnectedCallback = std::move(callback);
}

void Server::SetClientDisconnectedCallback(ClientCallback callback)
{
    std::lock_guard lock(m_Mutex);
    m_ClientDisconnectedCallback = std::move(callback);
}

void Server::SetMessageCallback(MessageCallback callback)
{
    std::lock_guard lock(m_Mutex);
    m_MessageCallback = std::move(callback);
}

// An empty text stands for an unknown or departed client. It is returned as a copy, since the
// entry may vanish once the lock is released.
std::string Server::GetClientDescription(uint32_t clientID) const
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Clients.find(clientID);
    return it == m_Clients.end() ? std::string() : it->second.ConnectionDesc;
}

size_t Server::GetClientCount() const
{
    std::lock_guard lock(m_Mutex);
    return m_Clients.size();
}

void Server::ConnectionStatusChangedCallback(const ConnectionStatusChanged& info)
{
    Server* server = nullptr;
    {
        // The lock covers the lookup only, so the handler and the user callbacks it calls do not
        // hold up other servers. An event for a socket that is not in the table is dropped.
        std::lock_guard lock(s_ServersMutex);
        auto it = s_Servers.find(info.ListenSocket);
        server = it == s_Servers.end() ? nullptr : it->second;
    }
    if (server)
        server->OnConnectionStatusChanged(info);
}

// Each early return undoes what was opened so far and clears both flags, so that Start can be
// called again.
void Server::ServerThreadFunc()
{
    std::string error;
    Transport* transport = Transport::Init(error);
    if (!transport) {
        WriteLine("Network transport failed to start: " + error);
        m_Running = false;
        m_ThreadActive = false;
        return;
    }
    IPAddress address;
    {
        std::lock_guard lock(m_Mutex);
        address = m_ListenAddress;
    }
    address.Port = m_Port;
    m_ListenSocket = transport->CreateListenSocketIP(address, &Server::ConnectionStatusChangedCallback);
    m_PollGroup = m_ListenSocket ? transport->CreatePollGroup() : 0;
    // A socket without a poll group is of no use, as messages are received through the group
    // alone, so it is closed again.
    if (!m_ListenSocket || !m_PollGroup) {
        if (m_ListenSocket)
            transport->CloseListenSocket(m_ListenSocket);
        m_ListenSocket = 0;
        WriteLine(fmt::format("Fatal error: Failed to listen on port {}", m_Port));
        Transport::Release();
        m_Running = false;
        m_ThreadActive = false;
        return;
    }
    {
        // Entered before the loop first runs the transport's callbacks; a connection event that
        // found no entry would be lost.
        std::lock_guard lock(s_ServersMutex);
        s_Servers[m_ListenSocket] = this;
    }
    m_Interface = transport;
    // Asked of the transport and not copied from m_Port, so it is the port of the socket that was
    // opened.
    m_ListeningPort = transport->GetListenPort(m_ListenSocket);
    WriteLine(fmt::format("Server listening on port {}", m_ListeningPort.load()));

    ReceivedMessage message;
    while (m_Running) {
        // Waiting messages come first: after each one the loop starts over, and connection events
        // run only in a round that received nothing. A negative result ends the loop after one
        // last run of the callbacks.
        const int32_t received = transport->ReceiveMessageOnPollGroup(m_PollGroup, message);
        if (received < 0)
            m_Running = false;
        if (received > 0) {
            ClientInfo sender;
            DataReceivedCallback callback;
            bool known = false;
            {
                // Sender and callback are copied so that the callback runs without the lock and
                // may itself send or ask for the client count.
                std::lock_guard lock(m_Mutex);
                if (auto it = m_Clients.find(message.Connection); it != m_Clients.end()) {
                    known = true;
                    sender = it->second;
                    callback = m_DataReceivedCallback;
                }
            }
            if (!known)
                WriteLine("ERROR: Received data from unregistered client");
            else if (!message.Data.empty() && callback)
                callback(sender, Buffer(message.Data.data(), message.Data.size()));
            continue;
        }
        transport->RunCallbacks();
        if (!m_Running)
            break;
        transport->WaitForTraffic(PollPeriod);
    }

    WriteLine("Closing connections...");
    // The order matters: connections are closed while the transport is still up, the table entry
    // goes before its socket, and m_Interface is cleared before the transport is released.
    CloseAllConnections(*transport);
    {
        std::lock_guard lock(s_ServersMutex);
        s_Servers.erase(m_ListenSocket);
    }
    transport->CloseListenSocket(m_ListenSocket);
    transport->DestroyPollGroup(m_PollGroup);
    m_ListenSocket = 0;
    m_PollGroup = 0;
    m_ListeningPort = 0;
    m_Interface = nullptr;
    Transport::Release();
    // Last, because Start takes a false value as leave to join this thread and begin a new run.
    m_ThreadActive = false;
}

// No disconnected callback for these: the server itself ends them.
void Server::CloseAllConnections(Transport& transport)
{
    // The swap empties the table in one step and lets the closing run without the lock. An event
    // that still arrives for one of these clients finds no entry.
    std::map<uint32_t, ClientInfo> clients;
    {
        std::lock_guard lock(m_Mutex);
        clients.swap(m_Clients);
    }
    for (const auto& [id, info] : clients)
        transport.CloseConnection(id, 0, "Server Shutdown", true);
}

// For connections that have not entered the client table, so neither client callback hears of
// them. A null line means that the caller has already logged the reason.
void Server::Refuse(Transport& transport, ConnectionHandle connection, const char* line)
{
    transport.CloseConnection(connection, 0, {}, false);
    if (line)
        WriteLine(line);
}

void Server::OnConnectionStatusChanged(const ConnectionStatusChanged& info)
{
    Transport* transport = m_Interface;
    if (!transport)
        return;
    switch (info.State) {
        case ConnectionState::Connecting: {
            // Counted before accepting, so with MaxClients in the table the next connection is
            // turned away and no entry is made.
            if (GetClientCount() >= MaxClients) {
                TV_CORE_ERROR("Net: client limit of {} reached; connection from {} refused", MaxClients,
                              PeerAddress(info.Description));
                Refuse(*transport, info.Connection, nullptr);
                return;
            }
            if (transport->AcceptConnection(info.Connection) != TransportResult::OK) {
                Refuse(*transport, info.Connection, "Couldn't accept connection (it was already closed?)");
                return;
            }
            // The loop receives through the poll group only; a connection outside it would be open
            // but never heard.
            if (!transport->SetConnectionPollGroup(info.Connection, m_PollGroup)) {
                Refuse(*transport, info.Connection, "Failed to set poll group");
                return;
            }
            ClientInfo client{info.Connection, transport->GetConnectionDescription(info.Connection)};
            ClientCallback callback;
            {
                // Entered before the callback runs, so the callback already finds the new client
                // in the count, in its description and among the targets of a broadcast.
                std::lock_guard lock(m_Mutex);
                m_Clients[client.ID] = client;
                callback = m_ClientConnectedCallback;
            }
            if (callback)
                callback(client);
            break;
        }
        case ConnectionState::ClosedByPeer:
        case ConnectionState::ProblemDetectedLocally: {
            // Every closed client leaves the table; only one the connected callback announced is announced
            // again as gone (the table holds only those).
            ClientInfo client;
            ClientCallback callback;
            bool known = false;
            {
                std::lock_guard lock(m_Mutex);
                if (auto it = m_Clients.find(info.Connection); it != m_Clients.end()) {
                    known = true;
                    client = it->second;
                    m_Clients.erase(it);
                    callback = m_ClientDisconnectedCallback;
                }
            }
            if (known && callback)
                callback(client);
            // Done for unknown connections too, such as one that was refused, so that this side
            // lets go of the handle in every case. The user callback has run by then.
            transport->CloseConnection(info.Connection, 0, {}, false);
            break;
        }
        // Other states need no work, since the client was registered while it was connecting.
        default: break;
    }
}

} // namespace Tovin::Net
