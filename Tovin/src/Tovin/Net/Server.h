#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Net/Transport/Transport.h"

namespace Tovin::Net {

// One connected client of a server.
struct ClientInfo {
    uint32_t ID = 0;            // the connection's handle; never 0
    std::string ConnectionDesc; // "#{ID} {address}:{port}", taken when the client was accepted
};

// Listens on one port for Net::Client connections, keeps the table of accepted clients and sends to all of
// them at once. Its network thread accepts, delivers messages and status changes through the callbacks
// and waits up to 10 ms at a time for traffic; the callbacks run on it, without the server's lock held, so
// they may send. It listens on 127.0.0.1 unless given another address, and takes at most MaxClients.
// The traffic is not encrypted.
class Server {
public:
    using DataReceivedCallback = std::function<void(const ClientInfo&, const Buffer)>;
    using ClientCallback = std::function<void(const ClientInfo&)>;
    using MessageCallback = std::function<void(std::string_view)>;

    static constexpr size_t MaxClients = 64;

    Server() = default;
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Does nothing while the network thread of an earlier Start runs.
    void Start(int32_t port);
    // Asks the network thread to close every connection ("Server Shutdown") and end; does not wait.
    void Stop();
    // The address the next Start listens on (its port is Start's).
    void SetListenAddress(const IPAddress& address);
    // The active project's "Network.ListenAddress"; the loopback address without a project.
    static IPAddress ProjectListenAddress();

    void SendBufferToAllClients(Buffer buffer, uint32_t excludedClient = 0, bool reliable = true);
    void SendStringToAllClients(std::string_view text, uint32_t excludedClient = 0, bool reliable = true);

    void SetDataReceivedCallback(DataReceivedCallback callback);
    void SetClientConnectedCallback(ClientCallback callback);
    void SetClientDisconnectedCallback(ClientCallback callback);
    // Kept, never called: nothing raises a text message.
    void SetMessageCallback(MessageCallback callback);

    // Empty for an ID no client in the table has.
    std::string GetClientDescription(uint32_t clientID) const;
    size_t GetClientCount() const;
    bool IsRunning() const { return m_Running; }
    // The port it listens on (the one the system chose when started on port 0); 0 when not listening.
    uint16_t GetListeningPort() const { return m_ListeningPort; }

    void OnConnectionStatusChanged(const ConnectionStatusChanged& info);
    // The transport's status callback: hands the event to the server that owns its listen socket.
    static void ConnectionStatusChangedCallback(const ConnectionStatusChanged& info);

private:
    void ServerThreadFunc();
    void CloseAllConnections(Transport& transport);
    void Refuse(Transport& transport, ConnectionHandle connection, const char* line);

    std::thread m_NetworkThread;
    std::atomic<bool> m_ThreadActive = false;
    DataReceivedCallback m_DataReceivedCallback;
    ClientCallback m_ClientConnectedCallback;
    ClientCallback m_ClientDisconnectedCallback;
    MessageCallback m_MessageCallback;
    uint16_t m_Port = 0;
    std::atomic<uint16_t> m_ListeningPort = 0;
    IPAddress m_ListenAddress = IPAddress::Loopback(0);
    std::atomic<bool> m_Running = false;
    std::map<uint32_t, ClientInfo> m_Clients;
    std::atomic<Transport*> m_Interface = nullptr;
    ListenSocketHandle m_ListenSocket = 0;
    PollGroupHandle m_PollGroup = 0;
    mutable std::mutex m_Mutex;
};

} // namespace Tovin::Net
