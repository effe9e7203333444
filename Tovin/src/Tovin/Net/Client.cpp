/*
 * Runs one client connection on a thread of its own: ConnectToServer starts it, and the thread
 * resolves the address, opens the connection, then takes messages and runs the transport's
 * callbacks until m_Running turns false. Status events arrive in OnConnectionStatusChanged, which
 * can stop that loop. Both the loop's end and the event handler take the handle by exchanging
 * m_Connection for 0, so only the one that gets it closes it. Texts and callbacks are shared under
 * m_Mutex; a callback is copied out and called with the lock released, so it may use the client's
 * own methods.
 */
#include "Tovin/Net/Client.h"

#include <cstdio>

#include <fmt/format.h>

namespace Tovin::Net {

namespace {

constexpr std::chrono::milliseconds PollPeriod(10);

void WriteLine(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

Client::~Client()
{
    m_Running = false;
    // Destroying a std::thread that is still joinable terminates the program, and a thread cannot
    // join itself, hence the two cases.
    if (m_NetworkThread.joinable()) {
        if (m_NetworkThread.get_id() == std::this_thread::get_id())
            m_NetworkThread.detach(); // destroyed from its own callback: the thread ends after the callback
        else
            m_NetworkThread.join();
    }
}

void Client::ConnectToServer(const std::string& address)
{
    // m_ThreadActive decides here, not m_Running: after a stop request the old thread may still be
    // closing its connection. A thread that has finished stays joinable and is joined next,
    // because assigning over a joinable std::thread terminates the program.
    if (m_ThreadActive)
        return;
    if (m_NetworkThread.joinable())
        m_NetworkThread.join();
    {
        std::lock_guard lock(m_Mutex);
        m_ServerAddress = address;
        m_ServerIP.clear();
        m_ConnectionMessage.clear();
    }
    // Set before the thread starts, so a Disconnect right after this call is not lost.
    m_Running = true;
    m_ThreadActive = true;
    m_Status = ConnectionStatus::Connecting;
    m_NetworkThread = std::thread([this] { ConnectionThreadFunc(); });
}

void Client::Disconnect()
{
    // Only asks the loop to stop; the network thread closes the connection itself. Called from a
    // callback, this returns before that has happened, and the thread is left for a later
    // ConnectToServer or the destructor to join.
    m_Running = false;
    if (m_NetworkThread.joinable() && m_NetworkThread.get_id() != std::this_thread::get_id())
        m_NetworkThread.join();
}

TransportResult Client::SendBuffer(Buffer buffer, bool reliable)
{
    // The handle is set as soon as the attempt is under way, so a send while the status is still
    // Connecting goes to the transport and returns its result instead of NoConnection.
    const ConnectionHandle connection = m_Connection;
    Transport* transport = m_Interface;
    if (!connection || !transport)
        return TransportResult::NoConnection;
    // Tested before the size is narrowed to uint32_t below, so an oversized message is reported
    // rather than cut short.
    if (buffer.Size > MaxMessageBytes)
        return ReportOversizedMessage(buffer.Size);
    return transport->SendMessageToConnection(connection, buffer.Data, uint32_t(buffer.Size),
                                              reliable ? SendReliable : SendUnreliable);
}

TransportResult Client::SendString(std::string_view text, bool reliable)
{
    return SendBuffer(Buffer(text.data(), text.size()), reliable);
}

void Client::SetDataReceivedCallback(DataReceivedCallback callback)
{
    std::lock_guard lock(m_Mutex);
    m_DataReceivedCallback = std::move(callback);
}

void Client::SetServerConnectedCallback(ConnectionCallback callback)
{
    std::lock_guard lock(m_Mutex);
    m_ConnectedCallback = std::move(callback);
}

void Client::SetServerDisconnectedCallback(ConnectionCallback callback)
{
    std::lock_guard lock(m_Mutex);
    m_DisconnectedCallback = std::move(callback);
}

std::string Client::GetConnectionMessage() const
{
    std::lock_guard lock(m_Mutex);
    return m_ConnectionMessage;
}

std::string Client::GetServerAddress() const
{
    std::lock_guard lock(m_Mutex);
    return m_ServerAddress;
}

std::string Client::GetServerIP() const
{
    std::lock_guard lock(m_Mutex);
    return m_ServerIP;
}

void Client::EndAttempt(std::string message, ConnectionStatus status)
{
    {
        std::lock_guard lock(m_Mutex);
        m_ConnectionMessage = std::move(message);
    }
    // Stored after the message, so a thread that sees the new status finds the text belonging to
    // it.
    m_Status = status;
}

void Client::ConnectionThreadFunc()
{
    m_Status = ConnectionStatus::Connecting;
    std::string error;
    Transport* transport = Transport::Init(error);
    if (!transport) {
        EndAttempt("Could not initialize the network transport", ConnectionStatus::FailedToConnect);
        m_ThreadActive = false;
        return;
    }
    std::string address;
    {
        std::lock_guard lock(m_Mutex);
        address = m_ServerAddress;
    }
    const std::string serverIP = IsValidIPAddress(address) ? address : ResolveDomainName(address);
    {
        std::lock_guard lock(m_Mutex);
        m_ServerIP = serverIP;
    }
    const std::optional<IPAddress> parsed = IPAddress::Parse(serverIP);
    ConnectionHandle connection = 0;
    if (!parsed) {
        WriteLine("Invalid IP address - could not parse " + serverIP);
        EndAttempt("Invalid IP address", ConnectionStatus::FailedToConnect);
    } else {
        connection = transport->ConnectByIPAddress(*parsed, [this](const ConnectionStatusChanged& info) {
            OnConnectionStatusChanged(info);
        });
        if (!connection)
            EndAttempt("Failed to create connection", ConnectionStatus::FailedToConnect);
    }
    // Release pairs with the successful Init above. m_ThreadActive is cleared last, since from
    // then on ConnectToServer may join this thread and start another.
    if (!connection) {
        Transport::Release();
        m_ThreadActive = false;
        return;
    }
    // The transport is published before the handle, and SendBuffer reads them the other way round,
    // so a send that sees the new handle also sees its transport.
    m_Interface = transport;
    m_Connection = connection;

    ReceivedMessage message;
    while (m_Running) {
        const ConnectionHandle current = m_Connection;
        const int32_t received = current ? transport->ReceiveMessageOnConnection(current, message) : 0;
        // A failed receive still reaches RunCallbacks below before the loop ends, which lets a
        // pending status event set the message and status.
        if (received < 0)
            m_Running = false;
        if (received > 0) {
            DataReceivedCallback callback;
            {
                std::lock_guard lock(m_Mutex);
                callback = m_DataReceivedCallback;
            }
            if (callback)
                callback(Buffer(message.Data.data(), message.Data.size()));
            // Goes straight for the next message: waiting ones are drained first, and status
            // events and the wait have their turn once a receive returns none.
            continue;
        }
        transport->RunCallbacks();
        // An event handled just now, or a Disconnect on another thread, may have stopped the loop;
        // leaving here saves a last wait.
        if (!m_Running)
            break;
        transport->WaitForTraffic(PollPeriod);
    }

    // Yields 0 when the status handler has already taken and closed the handle; otherwise, as
    // after Disconnect, it is closed here.
    if (const ConnectionHandle open = m_Connection.exchange(0))
        transport->CloseConnection(open, 0, {}, false);
    // FailedToConnect set by the status handler is kept, so that a failed attempt can be told from
    // a connection that ended.
    if (m_Status != ConnectionStatus::FailedToConnect)
        m_Status = ConnectionStatus::Disconnected;
    m_Interface = nullptr;
    Transport::Release();
    m_ThreadActive = false;
}

void Client::OnConnectionStatusChanged(const ConnectionStatusChanged& info)
{
    switch (info.State) {
        case ConnectionState::Connected: {
            m_Status = ConnectionStatus::Connected;
            ConnectionCallback callback;
            {
                std::lock_guard lock(m_Mutex);
                callback = m_ConnectedCallback;
            }
            if (callback)
                callback();
            break;
        }
        case ConnectionState::ClosedByPeer:
        case ConnectionState::ProblemDetectedLocally: {
            m_Running = false;
            {
                std::lock_guard lock(m_Mutex);
                m_ConnectionMessage = info.EndDebug;
            }
            // The old state is tested first: a local problem while Connecting reads "Could not
            // connect", the same problem after Connected reads "Lost connection".
            const char* prefix = info.OldState == ConnectionState::Connecting ? "Could not connect to remote host. "
                                 : info.State == ConnectionState::ProblemDetectedLocally
                                     ? "Lost connection with remote host. "
                                     : "Disconnected from host. ";
            WriteLine(prefix + info.EndDebug);
            if (const ConnectionHandle open = m_Connection.exchange(0))
                m_Interface.load()->CloseConnection(open, 0, {}, false);
            // An attempt that never reached the server failed; one that did was disconnected.
            m_Status = info.OldState == ConnectionState::Connecting ? ConnectionStatus::FailedToConnect
                                                                   : ConnectionStatus::Disconnected;
            // Runs for an attempt that never connected as well as for a lost connection. The
            // status is already final, so the callback can read it to tell the two apart.
            ConnectionCallback callback;
            {
                std::lock_guard lock(m_Mutex);
                callback = m_DisconnectedCallback;
            }
            if (callback)
                callback();
            break;
        }
        default: break;
    }
}

} // namespace Tovin::Net
