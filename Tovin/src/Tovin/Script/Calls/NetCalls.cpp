/*
 * Lets scripts create, drive and destroy network clients and servers through integer handles. A
 * constructor records the new object in a list of live handles, later calls look it up there
 * before touching it, and a destructor takes it out before deleting it. Connecting or starting
 * wraps the script's listener in a shared Listener, which the network callbacks capture and use to
 * invoke managed methods by name. The script engine is also told of the current client and server,
 * and those pointers are cleared when objects are destroyed.
 */
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "Brenn/ManagedObject.h"
#include "Brenn/TypeCode.h"
#include "InternalCalls.g.h"
#include "Tovin/Net/Client.h"
#include "Tovin/Net/Server.h"
#include "Tovin/Script/Calls/NetworkHandles.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

// Network clients and servers for scripts. A client or server travels as its address, checked against the
// ones alive: an unknown or destroyed handle is reported and the call returns its default. The managed
// listener's callbacks run on the client's or server's network thread.
namespace Tovin::InternalCalls {

namespace {

using Brenn::TypeCode;

// Tells live objects from stale numbers by looking an address up before it is used as a pointer.
// The list does not own the objects; whoever removes one deletes it. The lock guards the set
// alone, so a pointer from Find stays good only until the object is destroyed.
template <typename T>
class LiveHandles {
public:
    uint64_t Add(T* object)
    {
        std::lock_guard lock(m_Mutex);
        const uint64_t handle = reinterpret_cast<uint64_t>(object);
        m_Live.insert(handle);
        return handle;
    }
    T* Find(uint64_t handle)
    {
        std::lock_guard lock(m_Mutex);
        return m_Live.contains(handle) ? reinterpret_cast<T*>(handle) : nullptr;
    }
    // Erasing and answering happen under one lock, so of two calls with the same handle only one
    // gets the pointer and the object is deleted once.
    T* Remove(uint64_t handle)
    {
        std::lock_guard lock(m_Mutex);
        return m_Live.erase(handle) ? reinterpret_cast<T*>(handle) : nullptr;
    }
    // Empties the set and hands the objects over, so the caller can delete them after the lock is
    // released. Deleting waits for network threads, and a callback there that looks up a handle
    // needs this same lock.
    std::vector<T*> TakeAll()
    {
        std::lock_guard lock(m_Mutex);
        std::vector<T*> objects;
        for (uint64_t handle : m_Live)
            objects.push_back(reinterpret_cast<T*>(handle));
        m_Live.clear();
        return objects;
    }

private:
    std::mutex m_Mutex;
    std::unordered_set<uint64_t> m_Live;
};

LiveHandles<Net::Client>& Clients()
{
    static LiveHandles<Net::Client> s_Clients;
    return s_Clients;
}

LiveHandles<Net::Server>& Servers()
{
    static LiveHandles<Net::Server> s_Servers;
    return s_Servers;
}

Net::Client* FindClient(ScriptCall& call, uint64_t handle)
{
    Net::Client* client = Clients().Find(handle);
    if (!client) [[unlikely]]
        call.ReportError(fmt::format("{} is not a live network client", handle));
    return client;
}

Net::Server* FindServer(ScriptCall& call, uint64_t handle)
{
    Net::Server* server = Servers().Find(handle);
    if (!server) [[unlikely]]
        call.ReportError(fmt::format("{} is not a live network server", handle));
    return server;
}

// The script's listener and context, held through a handle of our own for as long as a callback needs
// them; the callbacks share one, so copying a callback does not reach the host.
class Listener {
public:
    Listener(const ObjectRecord& record, uint64_t context) : m_Context(context)
    {
        // A union does not destroy its member by itself, so the temporary ManagedObject never runs
        // its destructor and the script's handle is not released. A plain local would release it
        // at the end of this constructor.
        union Borrowed {
            Borrowed() {}
            ~Borrowed() {}
            Brenn::ManagedObject Object;
        } borrowed;
        new (&borrowed.Object) Brenn::ManagedObject(record.Handle, record.ObjectType);
        m_Object = borrowed.Object; // a second handle; the script's stays the script's
    }

    // Each argument is the address of a value and pairs with the type code at the same place. One
    // count is passed for both lists, so they must have equal length. The pointed-to values need
    // to live only until the invocation returns.
    void Raise(const char* method, std::initializer_list<const void*> arguments, std::initializer_list<TypeCode> codes) const
    {
        m_Object.InvokeMethodRaw(method, arguments.begin(), reinterpret_cast<const int32_t*>(codes.begin()),
                                 int32_t(arguments.size()));
    }
    // A new block of the bytes, which the managed side takes over and frees.
    void RaiseData(const char* method, const uint32_t* clientID, const Buffer& data) const
    {
        auto block = Brenn::InteropArray<uint8_t>::New(int32_t(data.Size));
        // An empty buffer may have no data pointer, so the copy is skipped and an empty block is
        // still raised.
        if (block.m_Length > 0)
            std::memcpy(block.m_Elements, data.Data, size_t(block.m_Length));
        // A null clientID marks data received by a client, whose managed method takes only the
        // context and the block. The server's method has the sender's ID between them, so the
        // argument list has to differ.
        if (clientID)
            Raise(method, {&m_Context, clientID, &block}, {TypeCode::UInt64, TypeCode::UInt32, TypeCode::Auto});
        else
            Raise(method, {&m_Context, &block}, {TypeCode::UInt64, TypeCode::Auto});
    }
    void RaiseClient(const char* method, uint32_t clientID) const
    {
        Raise(method, {&m_Context, &clientID}, {TypeCode::UInt64, TypeCode::UInt32});
    }

private:
    Brenn::ManagedObject m_Object;
    uint64_t m_Context = 0;
};

std::string ToText(const Brenn::String& text) { return text.IsNull() ? std::string() : std::string(text); }

} // namespace

void DestroyScriptNetworkObjects()
{
    // TakeAll clears the list before anything is deleted, so a script destructor that comes later
    // with one of these handles is reported and does not delete again.
    for (Net::Client* client : Clients().TakeAll())
        delete client;
    for (Net::Server* server : Servers().TakeAll())
        delete server;
    ScriptEngine::GetMutable().SetNetworkClient(nullptr);
    ScriptEngine::GetMutable().SetNetworkServer(nullptr);
}

uint64_t Net_Client_Constructor()
{
    auto* client = new Net::Client();
    // The engine holds one client pointer, so a second client replaces the first there, though
    // both remain reachable through their handles.
    ScriptEngine::GetMutable().SetNetworkClient(client);
    return Clients().Add(client);
}

void Net_Client_Destructor(uint64_t handle)
{
    ScriptCall call("Net_Client_Destructor");
    Net::Client* client = Clients().Remove(handle);
    if (!client) {
        call.ReportError(fmt::format("{} is not a live network client", handle));
        return;
    }
    // Cleared before the delete, so the engine is not left holding a pointer to the freed client.
    ScriptEngine::GetMutable().SetNetworkClient(nullptr);
    delete client;
}

void Net_Client_ConnectToServer(uint64_t handle, uint64_t context, ObjectRecord listener, Brenn::String address)
{
    ScriptCall call("Net_Client_ConnectToServer");
    Net::Client* client = FindClient(call, handle);
    if (!client || !call.NotNull(listener.Handle, "listener") || !call.NotNull(address, "address"))
        return;
    // The callback's captured pointer keeps the listener alive after this call returns. The
    // callback is set before connecting, so data that arrives at once already has somewhere to go.
    auto shared = std::make_shared<Listener>(listener, context);
    client->SetDataReceivedCallback(
        [shared](const Buffer data) { shared->RaiseData("OnDataReceivedInternal", nullptr, data); });
    client->ConnectToServer(ToText(address));
}

void Net_Client_Disconnect(uint64_t handle)
{
    ScriptCall call("Net_Client_Disconnect");
    if (Net::Client* client = FindClient(call, handle))
        client->Disconnect();
}

int32_t Net_Client_GetConnectionStatus(uint64_t handle)
{
    ScriptCall call("Net_Client_GetConnectionStatus");
    Net::Client* client = FindClient(call, handle);
    // An unknown handle reads as disconnected, so a script polling the status needs no separate
    // case for it.
    return client ? int32_t(client->GetConnectionStatus()) : int32_t(Net::ConnectionStatus::Disconnected);
}

void Net_Client_SendString(uint64_t handle, Brenn::String text)
{
    ScriptCall call("Net_Client_SendString");
    Net::Client* client = FindClient(call, handle);
    if (client && call.NotNull(text, "text"))
        client->SendString(ToText(text), true);
}

void Net_Client_SendBuffer(uint64_t handle, Brenn::InteropArray<uint8_t>* data)
{
    ScriptCall call("Net_Client_SendBuffer");
    Net::Client* client = FindClient(call, handle);
    // The array is checked first because the buffer is built from its elements and length.
    if (client && call.ArrayIn(data, "data"))
        client->SendBuffer(Buffer(data->m_Elements, uint64_t(data->m_Length)), true);
}

uint64_t Net_Server_Constructor()
{
    auto* server = new Net::Server();
    // The listen address comes from the project here; starting the server later supplies just the
    // port.
    server->SetListenAddress(Net::Server::ProjectListenAddress());
    ScriptEngine::GetMutable().SetNetworkServer(server);
    return Servers().Add(server);
}

void Net_Server_Destructor(uint64_t handle)
{
    ScriptCall call("Net_Server_Destructor");
    Net::Server* server = Servers().Remove(handle);
    if (!server) {
        call.ReportError(fmt::format("{} is not a live network server", handle));
        return;
    }
    ScriptEngine::GetMutable().SetNetworkServer(nullptr);
    delete server;
}

// The callbacks go in before the network thread starts, so no client is accepted unannounced.
void Net_Server_Start(uint64_t handle, int32_t port, uint64_t context, ObjectRecord listener)
{
    ScriptCall call("Net_Server_Start");
    Net::Server* server = FindServer(call, handle);
    if (!server || !call.NotNull(listener.Handle, "listener"))
        return;
    // One Listener serves all four callbacks and is released when the last of them lets go of it.
    auto shared = std::make_shared<Listener>(listener, context);
    server->SetDataReceivedCallback([shared](const Net::ClientInfo& client, const Buffer data) {
        shared->RaiseData("OnDataReceivedInternal", &client.ID, data);
    });
    server->SetClientConnectedCallback(
        [shared](const Net::ClientInfo& client) { shared->RaiseClient("OnClientConnectedInternal", client.ID); });
    server->SetClientDisconnectedCallback(
        [shared](const Net::ClientInfo& client) { shared->RaiseClient("OnClientDisconnectedInternal", client.ID); });
    server->SetMessageCallback([shared](std::string_view text) {
        Brenn::String managed = Brenn::String::New(text);
        // Console messages are raised with a context of 0 in place of the script's own. The local
        // is needed because Raise takes the address of each value.
        const uint64_t context = 0;
        shared->Raise("OnConsoleMessageInternal", {&context, &managed}, {TypeCode::UInt64, TypeCode::String});
        // The string is ours to free once the method has returned, unlike the data block, which
        // the managed side frees.
        managed.Free();
    });
    server->Start(port);
}

void Net_Server_Stop(uint64_t handle)
{
    ScriptCall call("Net_Server_Stop");
    if (Net::Server* server = FindServer(call, handle))
        server->Stop();
}

void Net_Server_SendStringToAllClients(uint64_t handle, Brenn::String text, uint32_t excludedClient, int32_t reliable)
{
    ScriptCall call("Net_Server_SendStringToAllClients");
    Net::Server* server = FindServer(call, handle);
    if (server && call.NotNull(text, "text"))
        server->SendStringToAllClients(ToText(text), excludedClient, reliable != 0);
}

void Net_Server_SendBufferToAllClients(uint64_t handle, Brenn::InteropArray<uint8_t>* data)
{
    ScriptCall call("Net_Server_SendBufferToAllClients");
    Net::Server* server = FindServer(call, handle);
    if (server && call.ArrayIn(data, "data"))
        server->SendBufferToAllClients(Buffer(data->m_Elements, uint64_t(data->m_Length)), 0, true);
}

Brenn::String Net_Server_GetClientDescription(uint64_t handle, uint32_t clientID)
{
    ScriptCall call("Net_Server_GetClientDescription");
    Net::Server* server = FindServer(call, handle);
    // An unknown handle gives a null string. Otherwise the new string is handed to the script and
    // is not freed here.
    return server ? Brenn::String::New(server->GetClientDescription(clientID)) : Brenn::String();
}

} // namespace Tovin::InternalCalls
