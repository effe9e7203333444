#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace Tovin::Net {

enum class ConnectionStatus : int32_t { Disconnected = 0, Connected = 1, Connecting = 2, FailedToConnect = 3 };

// One outgoing connection made by scripts. Its own thread writes the status and texts while others read
// them, so both go through the lock.
class Client {
public:
    struct State {
        ConnectionStatus Status = ConnectionStatus::Disconnected;
        std::string Server;        // as given to the connect call
        std::string ServerAddress; // the resolved address text
    };

    State GetState() const
    {
        std::lock_guard lock(m_Mutex);
        return m_State;
    }
    void SetState(State state)
    {
        std::lock_guard lock(m_Mutex);
        m_State = std::move(state);
    }

private:
    mutable std::mutex m_Mutex;
    State m_State;
};

} // namespace Tovin::Net
