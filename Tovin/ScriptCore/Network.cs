using System;

namespace Tovin
{
    public enum ConnectionStatus
    {
        Disconnected = 0,
        Connected = 1,
        Connecting = 2,
        FailedToConnect = 3,
    }

    // One connection to a NetworkServer. Its events are raised on the client's network thread, not the main
    // thread: a handler must not touch the scene; it may queue what it got for the next update.
    public sealed unsafe class NetworkClient : IDisposable
    {
        private readonly ulong m_Handle;
        private bool m_Disposed;

        public event Action<byte[]> DataReceived;

        public NetworkClient() { m_Handle = InternalCalls.Net_Client_Constructor(); }

        // "host:port", "1.2.3.4:port" or "[::1]:port"; nothing while an attempt or a connection runs.
        public void Connect(string address)
        {
            NativeObject self = HostObjects.Lend(this);
            try { NativeString.Pass(address, text => InternalCalls.Net_Client_ConnectToServer(m_Handle, 0, self, text)); }
            finally { HostObjects.Release(self.Handle); }
        }

        public void Disconnect() => InternalCalls.Net_Client_Disconnect(m_Handle);

        public ConnectionStatus Status => (ConnectionStatus)InternalCalls.Net_Client_GetConnectionStatus(m_Handle);

        public void Send(string text) => NativeString.Pass(text, native => InternalCalls.Net_Client_SendString(m_Handle, native));

        public void Send(byte[] data)
        {
            fixed (byte* bytes = data)
            {
                NativeArray array = Physics.Borrow(bytes, data);
                InternalCalls.Net_Client_SendBuffer(m_Handle, &array);
            }
        }

        // The handle stays: a call after Dispose names it in the engine's error line.
        public void Dispose()
        {
            if (m_Disposed)
                return;
            InternalCalls.Net_Client_Destructor(m_Handle);
            m_Disposed = true;
        }

        internal void OnDataReceivedInternal(ulong context, NativeArray data)
        {
            byte[] bytes = data.TakeBytes();
            DataReceived?.Invoke(bytes);
        }
    }

    // Listens on a port (127.0.0.1 unless the project names another address) for NetworkClients; the
    // traffic is not encrypted. Its events are raised on the server's network thread, as the client's are.
    public sealed unsafe class NetworkServer : IDisposable
    {
        private readonly ulong m_Handle;
        private bool m_Disposed;

        public event Action<uint, byte[]> DataReceived;
        public event Action<uint> ClientConnected;
        public event Action<uint> ClientDisconnected;

        public NetworkServer() { m_Handle = InternalCalls.Net_Server_Constructor(); }

        public void Start(int port)
        {
            NativeObject self = HostObjects.Lend(this);
            try { InternalCalls.Net_Server_Start(m_Handle, port, 0, self); }
            finally { HostObjects.Release(self.Handle); }
        }

        public void Stop() => InternalCalls.Net_Server_Stop(m_Handle);

        // To every client but the excluded one (0: none).
        public void Send(string text, uint excludedClient = 0, bool reliable = true) =>
            NativeString.Pass(text, native =>
                InternalCalls.Net_Server_SendStringToAllClients(m_Handle, native, excludedClient, reliable ? 1 : 0));

        public void Send(byte[] data)
        {
            fixed (byte* bytes = data)
            {
                NativeArray array = Physics.Borrow(bytes, data);
                InternalCalls.Net_Server_SendBufferToAllClients(m_Handle, &array);
            }
        }

        // "#{id} {address}:{port}", or empty for an ID no client has.
        public string GetClientDescription(uint client) =>
            InternalCalls.Net_Server_GetClientDescription(m_Handle, client).Take() ?? string.Empty;

        public void Dispose()
        {
            if (m_Disposed)
                return;
            InternalCalls.Net_Server_Destructor(m_Handle);
            m_Disposed = true;
        }

        internal void OnDataReceivedInternal(ulong context, uint client, NativeArray data)
        {
            byte[] bytes = data.TakeBytes();
            DataReceived?.Invoke(client, bytes);
        }

        internal void OnClientConnectedInternal(ulong context, uint client) => ClientConnected?.Invoke(client);
        internal void OnClientDisconnectedInternal(ulong context, uint client) => ClientDisconnected?.Invoke(client);
        internal void OnConsoleMessageInternal(ulong context, string text) { }
    }
}
