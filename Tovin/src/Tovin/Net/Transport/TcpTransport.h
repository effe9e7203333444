#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "Tovin/Net/Transport/Frames.h"
#include "Tovin/Net/Transport/Transport.h"

namespace Tovin::Net {

// The transport over TCP sockets (IPv4 and IPv6), in frames (Frames.h). It has no thread of its own: the
// owner thread's WaitForTraffic does its sockets' reading and accepting,
// and a send writes at once on the caller's thread, so a message costs no hand-over between threads.
// Whatever a socket will not take yet waits in the connection's queue until the owner's next wait.
// One mutex guards the tables and the read side; a connection's write lock guards its queue and its
// descriptor, so a send runs its system call without the table lock (taken first when both are held).
// No callback runs under either.
class TcpTransport final : public Transport {
public:
    TcpTransport() = default;
    ~TcpTransport() override;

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
    // The connections and listen sockets one thread opened, with their queued events and the descriptor
    // that wakes the thread's wait.
    struct Owner {
        ~Owner();
        std::thread::id Thread;
        int WakeFd = -1; // closed with the last reference, so a late sender never writes to a reused number
        int Users = 0;
        std::deque<ConnectionStatusChanged> Events;
    };
    struct Connection {
        ConnectionHandle Handle = 0;
        int Fd = -1;
        std::shared_ptr<Owner> Holder;
        StatusChangedCallback Callback;
        ListenSocketHandle Listen = 0;
        bool Outgoing = false;
        std::atomic<bool> StreamOpen = false; // the TCP connect has finished
        ConnectionState State = ConnectionState::Connecting;
        int32_t EndReason = 0;
        std::string EndDebug;
        std::string Description;
        FrameReader Reader;
        std::deque<std::vector<uint8_t>> Inbox;
        std::mutex WriteMutex; // Outbox, OutboxSent, and Fd while it is written to or closed
        std::vector<uint8_t> Outbox;
        size_t OutboxSent = 0;
        PollGroupHandle Group = 0;
    };
    struct Listener {
        ListenSocketHandle Handle = 0;
        int Fd = -1;
        std::shared_ptr<Owner> Holder;
        StatusChangedCallback Callback;
    };

    uint32_t NextHandle();
    std::shared_ptr<Owner> HoldOwner();
    void DropOwner(const std::shared_ptr<Owner>& owner);
    void Wake(const Owner& owner);
    void SetState(Connection& connection, ConnectionState state, std::string debug, int32_t reason = 0);
    void Fail(Connection& connection, std::string debug);

    // Non-blocking, for what the poll named: accepts, finishes connects, writes what waits, reads what arrived.
    void AcceptPending(Listener& listener);
    void PumpConnection(Connection& connection, short events);
    void ReadFrames(Connection& connection);
    // With the write lock held: 0, or the errno that broke the stream.
    static int Flush(Connection& connection);
    // With the table lock held: writes what waits; a broken stream fails the connection.
    void FlushOwned(Connection& connection);

    std::mutex m_Mutex;
    uint32_t m_NextHandle = 1;
    std::map<ConnectionHandle, std::shared_ptr<Connection>> m_Connections;
    std::map<ListenSocketHandle, std::unique_ptr<Listener>> m_Listeners;
    std::set<PollGroupHandle> m_PollGroups;
    std::map<PollGroupHandle, ConnectionHandle> m_PollGroupCursor;
    std::map<std::thread::id, std::shared_ptr<Owner>> m_Owners;
};

} // namespace Tovin::Net
