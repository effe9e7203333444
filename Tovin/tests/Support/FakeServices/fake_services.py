#!/usr/bin/env python3
"""Fake online services for the tests: an HTTPS hub on 127.0.0.1 with a test CA of its own, and a plain HTTP
control port on 127.0.0.1 through which a test scripts the replies and reads the requests back.

    fake_services.py --ca-out PATH [--lifetime SECONDS]

Makes a test CA and a leaf for 127.0.0.1 with the openssl command-line tool, writes the CA to PATH, and
prints one line "PORTS <https> <http>" when both ports listen (both chosen by the system). Ends itself
after the lifetime (60 s by default), or when its standard input closes.

Control port:
    POST /script    a JSON list of rules {"method", "path", "replies": [{"status", "body", "headers"}]}:
                    a request takes the next reply of the first rule of its method and path (the last
                    reply repeats); a request no rule answers gets 404. Replaces the rules and the dump.
                    A reply with "chunks": [{"delay", "body"}] instead of "body" is streamed: each
                    chunk sent (chunked transfer coding) after its delay in seconds.
    GET /requests   the JSON list of requests so far, {"port", "method", "path", "headers", "body"} each,
                    the control port's own requests left out.
Requests that reach the plain port other than these two are answered 404 and dumped as well.
"""
import argparse
import http.server
import json
import os
import ssl
import subprocess
import sys
import tempfile
import threading
import time

LOCK = threading.Lock()
RULES = []
CURSORS = {}
REQUESTS = []


def make_certificates(directory, ca_out):
    def run(*arguments):
        subprocess.run(["openssl", *arguments], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    ca_key, ca_cert = os.path.join(directory, "ca.key"), os.path.join(directory, "ca.pem")
    leaf_key, leaf_csr = os.path.join(directory, "leaf.key"), os.path.join(directory, "leaf.csr")
    leaf_cert, extensions = os.path.join(directory, "leaf.pem"), os.path.join(directory, "leaf.ext")
    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *curve, "-keyout", ca_key, "-out", ca_cert, "-days", "2", "-subj", "/CN=Tovin Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *curve, "-keyout", leaf_key, "-out", leaf_csr, "-subj", "/CN=127.0.0.1")
    with open(extensions, "w", encoding="utf-8") as out:
        out.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", leaf_csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial", "-out", leaf_cert,
        "-days", "2", "-extfile", extensions)
    os.makedirs(os.path.dirname(os.path.abspath(ca_out)), exist_ok=True)
    with open(ca_cert, "rb") as source, open(ca_out, "wb") as target:
        target.write(source.read())
    return leaf_cert, leaf_key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    control = False

    def log_message(self, *arguments):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        path = self.path
        if self.control and self.command == "POST" and path == "/script":
            with LOCK:
                RULES[:] = json.loads(body)
                CURSORS.clear()
                REQUESTS.clear()
            return self.reply(200, "{}", {})
        if self.control and self.command == "GET" and path == "/requests":
            with LOCK:
                dump = json.dumps(REQUESTS)
            return self.reply(200, dump, {})
        with LOCK:
            REQUESTS.append({"port": "http" if self.control else "https", "method": self.command, "path": path,
                             "headers": [f"{name}: {value}" for name, value in self.headers.items()], "body": body})
            reply = None
            for index, rule in enumerate(RULES):
                if rule.get("method", "GET") == self.command and rule.get("path") == path:
                    replies = rule.get("replies", [])
                    if replies:
                        cursor = CURSORS.get(index, 0)
                        reply = replies[min(cursor, len(replies) - 1)]
                        CURSORS[index] = cursor + 1
                    break
        if reply is None:
            return self.reply(404, "", {})
        if "chunks" in reply:
            return self.stream(int(reply.get("status", 200)), reply["chunks"], reply.get("headers", {}))
        self.reply(int(reply.get("status", 200)), reply.get("body", ""), reply.get("headers", {}))

    def stream(self, status, chunks, headers):
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        try:
            for chunk in chunks:
                time.sleep(float(chunk.get("delay", 0)))
                data = chunk.get("body", "").encode("utf-8")
                if data:
                    self.wfile.write(f"{len(data):x}\r\n".encode() + data + b"\r\n")
                    self.wfile.flush()
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except OSError:
            self.close_connection = True  # the client went away (a cancelled stream)

    def reply(self, status, body, headers):
        data = body.encode("utf-8")
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if data:
            self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = handle_any


class ControlHandler(Handler):
    control = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ca-out", required=True)
    parser.add_argument("--lifetime", type=float, default=60.0)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as directory:
        leaf_cert, leaf_key = make_certificates(directory, options.ca_out)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(leaf_cert, leaf_key)
        hub = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        hub.socket = context.wrap_socket(hub.socket, server_side=True)
        control = http.server.ThreadingHTTPServer(("127.0.0.1", 0), ControlHandler)
        for server in (hub, control):
            threading.Thread(target=server.serve_forever, daemon=True).start()
        print(f"PORTS {hub.server_address[1]} {control.server_address[1]}", flush=True)
        # Ends at the lifetime, or earlier when the test that started it goes away.
        watcher = threading.Thread(target=lambda: sys.stdin.read(), daemon=True)
        watcher.start()
        watcher.join(options.lifetime)


if __name__ == "__main__":
    main()
