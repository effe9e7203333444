#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Net/HostAddress.h"
#include "Tovin/Net/Transport/Transport.h"

namespace Tovin::Net {

enum class ConnectionStatus : int32_t { Disconnected = 0, Connected = 1, Connecting = 2, FailedToConnect = 3 };

// One outgoing connection to a listening peer (normally a Net::Server), with a network thread of its own
// that connects, delivers messages and status changes through the callbacks, and waits up to 10 ms at a
// time for traffic. The callbacks run on that thread; a Buffer they get is valid only during the call.
// Status is atomic and the texts are read under the lock, so any thread may ask for them.
class Client {
public:
    using DataReceivedCallback = std::function<void(const Buffer)>;
    using ConnectionCallback = std::function<void()>;

    Client() = default;
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // "host:port", "1.2.3.4:port" or "[::1]:port". Does nothing while a previous attempt or connection
    // runs; otherwise starts a new network thread for the attempt.
    void ConnectToServer(const std::string& address);
    // Ends the connection and waits for the network thread, unless called from one of its callbacks.
    void Disconnect();

    // The transport's result: OK (1) when queued, NoConnection (3) without a connection.
    TransportResult SendBuffer(Buffer buffer, bool reliable = true);
    TransportResult SendString(std::string_view text, bool reliable = true);

    void SetDataReceivedCallback(DataReceivedCallback callback);
    void SetServerConnectedCallback(ConnectionCallback callback);
    void SetServerDisconnectedCallback(ConnectionCallback callback);

    ConnectionStatus GetConnectionStatus() const { return m_Status.load(); }
    std::string GetConnectionMessage() const;
    std::string GetServerAddress() const;
    std::string GetServerIP() const;

    // The handler of the connection's status events (network thread).
    void OnConnectionStatusChanged(const ConnectionStatusChanged& info);

private:
    void ConnectionThreadFunc();
    void EndAttempt(std::string message, ConnectionStatus status);

    std::thread m_NetworkThread;
    std::atomic<bool> m_ThreadActive = false;
    DataReceivedCallback m_DataReceivedCallback;
    ConnectionCallback m_ConnectedCallback;
    ConnectionCallback m_DisconnectedCallback;
    std::atomic<ConnectionStatus> m_Status = ConnectionStatus::Disconnected;
    std::string m_ConnectionMessage;
    std::string m_ServerAddress;
    std::string m_ServerIP;
    std::atomic<bool> m_Running = false;
    std::atomic<Transport*> m_Interface = nullptr;
    std::atomic<ConnectionHandle> m_Connection = 0;
    mutable std::mutex m_Mutex;
};

} // namespace Tovin::Net
