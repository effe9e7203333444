using System;
using System.Collections.Concurrent;
using System.Diagnostics;
using System.Text;
using Tovin;

namespace Sandbox
{
    // A server and a client of its own on 127.0.0.1: the client says "ping", the server answers "pong". The
    // network callbacks only queue what they saw; the lines are logged here, on the main thread. Each
    // player takes a port of its own (47110 + process id mod 1000) and the next one when its client
    // cannot connect, eight at most. The client pings only once its own server saw it arrive: a port
    // another program holds makes this server fail to listen, and the client would meet that program.
    public class NetProbe : Entity
    {
        private const int Attempts = 8;
        private readonly ConcurrentQueue<string> m_Lines = new ConcurrentQueue<string>();
        private NetworkServer m_Server;
        private NetworkClient m_Client;
        private int m_Port;
        private int m_Attempt;
        private int m_Frame;
        private bool m_Pinged;
        private volatile bool m_GotPong;
        private volatile bool m_ServerSawClient;
        private readonly Stopwatch m_Connected = new Stopwatch();
        private bool m_Reported;

        protected override void OnUpdate(float ts)
        {
            if (m_Frame++ == 0)
            {
                m_Port = 47110 + Environment.ProcessId % 1000;
                StartPair();
            }
            while (m_Lines.TryDequeue(out string line))
                Log.Info(line);
            if (m_Client == null || m_GotPong)
                return;
            ConnectionStatus status = m_Client.Status;
            if (status == ConnectionStatus.Connected && !m_Pinged)
            {
                if (m_ServerSawClient)
                {
                    m_Client.Send("ping");
                    m_Pinged = true;
                }
                else if (!m_Connected.IsRunning)
                    m_Connected.Start();
            }
            bool foreignServer = m_Connected.ElapsedMilliseconds > 1000 && !m_ServerSawClient;
            if ((status == ConnectionStatus.FailedToConnect || foreignServer) && m_Attempt < Attempts)
            {
                StopPair();
                m_Port++;
                StartPair();
            }
            if (m_Frame == 100 && !m_Reported)
            {
                Log.Info($"NetProbe: no pong, client status {status}");
                m_Reported = true;
            }
        }

        protected override void OnDestroy() => StopPair();

        private void StartPair()
        {
            m_Attempt++;
            m_Pinged = false;
            m_ServerSawClient = false;
            m_Connected.Reset();
            var server = new NetworkServer();
            server.ClientConnected += client => m_ServerSawClient = true;
            server.DataReceived += (client, data) =>
            {
                m_Lines.Enqueue($"NetProbe: server got '{Encoding.UTF8.GetString(data)}' from {server.GetClientDescription(client)}");
                server.Send("pong");
            };
            server.Start(m_Port);
            var client = new NetworkClient();
            client.DataReceived += data =>
            {
                m_Lines.Enqueue($"NetProbe: client got '{Encoding.UTF8.GetString(data)}'");
                m_GotPong = true;
            };
            client.Connect($"127.0.0.1:{m_Port}");
            m_Server = server;
            m_Client = client;
        }

        private void StopPair()
        {
            m_Client?.Dispose();
            m_Server?.Dispose();
            m_Client = null;
            m_Server = null;
        }
    }
}
