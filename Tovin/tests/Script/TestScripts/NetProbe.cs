using System;
using System.Collections.Concurrent;
using System.Diagnostics;
using System.Text;
using System.Threading;
using Tovin;

namespace Game
{
    // Entry points of the network and HTTP call tests, used as a script would use them.
    public static class NetProbe
    {
        private static bool WaitFor(Func<bool> condition)
        {
            var clock = Stopwatch.StartNew();
            while (!condition())
            {
                if (clock.ElapsedMilliseconds > 5000)
                    return false;
                Thread.Sleep(2);
            }
            return true;
        }

        // A server on the port answers "pong" to "ping"; what each side got, "{server}|{client}|{description}".
        public static string PingPong(ulong port)
        {
            using var server = new NetworkServer();
            using var client = new NetworkClient();
            var serverGot = new ConcurrentQueue<string>();
            var clientGot = new ConcurrentQueue<string>();
            uint sender = 0;
            server.DataReceived += (id, data) =>
            {
                sender = id;
                serverGot.Enqueue(Encoding.UTF8.GetString(data));
                server.Send("pong");
            };
            client.DataReceived += data => clientGot.Enqueue(Encoding.UTF8.GetString(data));
            server.Start((int)port);
            for (int attempt = 0; attempt < 50 && client.Status != ConnectionStatus.Connected; attempt++)
            {
                client.Connect($"127.0.0.1:{port}");
                WaitFor(() => client.Status == ConnectionStatus.Connected || client.Status == ConnectionStatus.FailedToConnect);
                if (client.Status != ConnectionStatus.Connected)
                    Thread.Sleep(20);
            }
            client.Send("ping");
            WaitFor(() => !clientGot.IsEmpty);
            string description = server.GetClientDescription(sender);
            client.Disconnect();
            server.Stop();
            return $"{string.Join(",", serverGot)}|{string.Join(",", clientGot)}|{description}";
        }

        // A client used after Dispose: its status is the default.
        public static int StatusAfterDispose()
        {
            var client = new NetworkClient();
            client.Dispose();
            return (int)client.Status;
        }

        public static string Get(string url) => Http.Get(url);
        public static string Post(string url) => Http.Post(url, "{\"a\":1}");
    }
}
