/*
 * Declares the tables behind an in-process transport and the records they hold. A connection
 * refers to its peer, listener and poll group by handle, never by pointer, so a closed one is
 * simply not found any more. One counter numbers all three kinds, which keeps a handle of one kind
 * from matching another.
 */
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "Tovin/Net/Transport/Transport.h"

namespace Tovin::Net {

// The transport inside one process, for fuzz targets and tests that must not open sockets: a connect
// reaches the listen socket of the same port (whatever the address), messages move between queues, and
// status events keep the owner-thread rule of the TCP transport.
class MemoryTransport final : public Transport {
public:
    ConnectionHandle ConnectByIPAddress(const IPAddress& address, StatusChangedCallback callback) override;
    ListenSocketHandle CreateListenSocketIP(const IPAddress& address, StatusChangedCallback callback) override;
    TransportResult AcceptConnection(ConnectionHandle connection) override;
    bool CloseConnection(ConnectionHandle connection, int32_t reason, std::string_view debug, bool linger) override;
    bool CloseListenSocket(ListenSocketHandle socket) override;
    uint16_t GetListenPort(ListenSocketHandle socket) override;

    PollGroupHandle CreatePollGroup() override;
    bool DestroyPollGroup(PollGroupHandle group) override;
    bool SetConnectionPollGroup(ConnectionHandle connection, PollGroupHandle group) override;

    int32_t ReceiveMessageOnConnection(ConnectionHandle connection, ReceivedMessage& message) override;
    int32_t ReceiveMessageOnPollGroup(PollGroupHandle group, ReceivedMessage& message) override;
    TransportResult SendMessageToConnection(ConnectionHandle connection, const void* data, uint32_t size,
                                            int32_t flags) override;

    std::string GetConnectionDescription(ConnectionHandle connection) override;

    void RunCallbacks() override;
    void WaitForTraffic(std::chrono::milliseconds timeout) override;

private:
    struct Connection {
        // The thread whose RunCallbacks delivers this connection's events.
        std::thread::id Owner;
        StatusChangedCallback Callback;
        // 0 for the outgoing end.
        ListenSocketHandle Listen = 0;
        // The other end's handle; 0 once that end was closed.
        ConnectionHandle Peer = 0;
        bool Outgoing = false;
        ConnectionState State = ConnectionState::None;
        std::string Description;
        // Messages waiting for this end, oldest first; the peer's sends fill it.
        std::deque<std::vector<uint8_t>> Inbox;
        PollGroupHandle Group = 0;
    };
    struct Listener {
        std::thread::id Owner;
        StatusChangedCallback Callback;
        uint16_t Port = 0;
    };

    uint32_t NextHandle() { return m_NextHandle++; }
    // Both this and HasTraffic expect m_Mutex to be held by the caller.
    void SetState(ConnectionHandle handle, Connection& connection, ConnectionState state, std::string debug);
    bool HasTraffic(std::thread::id thread) const;

    std::mutex m_Mutex;
    std::condition_variable m_Traffic;
    uint32_t m_NextHandle = 1;
    // Given to listeners that ask for port 0, counting up.
    uint16_t m_NextPort = 40000;
    std::map<ConnectionHandle, Connection> m_Connections;
    std::map<ListenSocketHandle, Listener> m_Listeners;
    // Used as a set: only the presence of a key matters.
    std::map<PollGroupHandle, bool> m_PollGroups;
    // Events in the order they were raised, each with the thread it is for.
    std::deque<std::pair<std::thread::id, ConnectionStatusChanged>> m_Events;
};

} // namespace Tovin::Net
