#include "Tovin/Net/Transport/Transport.h"

#include <mutex>

#include "Tovin/Core/Log.h"
#include "Tovin/Net/Transport/TcpTransport.h"

namespace Tovin::Net {

namespace {

struct Shared {
    std::mutex Mutex;
    std::unique_ptr<Transport> Instance;
    std::function<std::unique_ptr<Transport>()> Factory;
    int Users = 0;
};

Shared& GetShared()
{
    static Shared s_Shared;
    return s_Shared;
}

} // namespace

TransportResult ReportOversizedMessage(uint64_t size)
{
    TV_CORE_ERROR("Net: message of {} bytes exceeds the limit of {} bytes; not sent", size, MaxMessageBytes);
    return TransportResult::LimitExceeded;
}

// The instance outlives its last user: a send racing the end of a network thread still finds it (its
// connections are gone, so it answers NoConnection). It is replaced only when a new factory is installed.
Transport* Transport::Init(std::string& error)
{
    Shared& shared = GetShared();
    std::lock_guard lock(shared.Mutex);
    if (!shared.Instance)
        shared.Instance = shared.Factory ? shared.Factory() : std::make_unique<TcpTransport>();
    if (!shared.Instance) {
        error = "no transport";
        return nullptr;
    }
    shared.Users++;
    return shared.Instance.get();
}

void Transport::Release()
{
    Shared& shared = GetShared();
    std::lock_guard lock(shared.Mutex);
    if (shared.Users > 0)
        shared.Users--;
}

void Transport::InstallFactory(std::function<std::unique_ptr<Transport>()> factory)
{
    Shared& shared = GetShared();
    std::lock_guard lock(shared.Mutex);
    shared.Factory = std::move(factory);
    if (shared.Users == 0)
        shared.Instance.reset();
}

} // namespace Tovin::Net
