#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Net/Transport/Address.h"

namespace Tovin::Net {

// Handles of the transport: nonzero 32-bit numbers, never reused while the process runs; 0 is "none".
using ConnectionHandle = uint32_t;
using ListenSocketHandle = uint32_t;
using PollGroupHandle = uint32_t;

// A connection's state as its status events report it.
enum class ConnectionState : int32_t {
    None = 0,
    Connecting = 1,             // outgoing: waiting for the peer to accept; incoming: waiting for AcceptConnection
    Connected = 3,
    ClosedByPeer = 4,           // the peer closed it; the reason and text are the peer's
    ProblemDetectedLocally = 5, // refused, reset, a broken frame; the text says what happened
};

// The results of the send and accept calls.
enum class TransportResult : int32_t {
    OK = 1,
    Fail = 2,
    NoConnection = 3,
    InvalidParam = 8,
    InvalidState = 11,
    LimitExceeded = 25,
};

// Send flags: reliable or not. Both are delivered reliably and in order (the transport runs over TCP).
constexpr int32_t SendUnreliable = 0;
constexpr int32_t SendReliable = 8;

// The largest message either way, in bytes.
constexpr uint32_t MaxMessageBytes = 524288;

// Logs "Net: message of {n} bytes exceeds the limit of 524288 bytes; not sent" and answers LimitExceeded.
TransportResult ReportOversizedMessage(uint64_t size);

struct ConnectionStatusChanged {
    ConnectionHandle Connection = 0;
    ListenSocketHandle ListenSocket = 0; // the listen socket that took the connection; 0 for an outgoing one
    ConnectionState OldState = ConnectionState::None;
    ConnectionState State = ConnectionState::None;
    int32_t EndReason = 0;
    std::string EndDebug;    // why it ended, for states 4 and 5
    std::string Description; // "#{handle} {address}:{port}"
};
using StatusChangedCallback = std::function<void(const ConnectionStatusChanged&)>;

struct ReceivedMessage {
    ConnectionHandle Connection = 0;
    std::vector<uint8_t> Data;
};

// Byte messages between peers: connections, listen sockets and poll groups by handle, one message per
// receive. Status events queue on the thread that opened the connection or the listen socket (an accepted
// connection belongs to its listen socket's thread) and are delivered only there, by RunCallbacks, so each
// owner sees just its own. Any thread may send and close; receiving, RunCallbacks and WaitForTraffic are
// the owner thread's.
class Transport {
public:
    virtual ~Transport() = default;

    // The process's transport, counted: every Init that returns non-null is matched by one Release. The
    // first Init makes it (the in-memory one when a factory is installed).
    static Transport* Init(std::string& error);
    static void Release();
    // Tests and fuzz targets: the transport Init makes from now on (null: the TCP one). Only while no
    // Init is outstanding.
    static void InstallFactory(std::function<std::unique_ptr<Transport>()> factory);

    virtual ConnectionHandle ConnectByIPAddress(const IPAddress& address, StatusChangedCallback callback) = 0;
    virtual ListenSocketHandle CreateListenSocketIP(const IPAddress& address, StatusChangedCallback callback) = 0;
    virtual TransportResult AcceptConnection(ConnectionHandle connection) = 0;
    // The peer gets the reason and the text; with linger, what is queued is sent first.
    virtual bool CloseConnection(ConnectionHandle connection, int32_t reason, std::string_view debug, bool linger) = 0;
    virtual bool CloseListenSocket(ListenSocketHandle socket) = 0;
    // The port the socket listens on (the one chosen for port 0); 0 for an unknown handle.
    virtual uint16_t GetListenPort(ListenSocketHandle socket) = 0;

    virtual PollGroupHandle CreatePollGroup() = 0;
    virtual bool DestroyPollGroup(PollGroupHandle group) = 0;
    virtual bool SetConnectionPollGroup(ConnectionHandle connection, PollGroupHandle group) = 0;

    // 1 with the oldest message, 0 when none waits, -1 for an unknown handle.
    virtual int32_t ReceiveMessageOnConnection(ConnectionHandle connection, ReceivedMessage& message) = 0;
    virtual int32_t ReceiveMessageOnPollGroup(PollGroupHandle group, ReceivedMessage& message) = 0;
    virtual TransportResult SendMessageToConnection(ConnectionHandle connection, const void* data, uint32_t size,
                                                    int32_t flags) = 0;

    virtual std::string GetConnectionDescription(ConnectionHandle connection) = 0;

    // Delivers the status events of the calling thread's connections and listen sockets.
    virtual void RunCallbacks() = 0;
    // Returns when the calling thread's connections have a message or an event, or after the timeout.
    virtual void WaitForTraffic(std::chrono::milliseconds timeout) = 0;
};

} // namespace Tovin::Net
