"""A scripted language server for the client's tests.

Reads the script (JSON) from the environment variable FAKE_LSP_SCRIPT and appends what it receives, one
JSON message a line, to the file FAKE_LSP_RECORD; the first line is {"pid": <its process id>}. It always
ends by itself after 30 seconds.

Script members, all optional:
  "replies":  {method: {"result": ...} | {"error": {...}} | null}: the answer to a request of that method
              (null: never answered); requests not listed get {"result": null}.
  "after":    {method: [item, ...]}: sent once a message of that method was handled. An item is a message
              (framed as it is), {"raw": text} (written as it is), {"sleep": seconds} or {"exit": code}.
  "ignore_term": true: SIGTERM is ignored.
  "ignore_exit": true: the "exit" notification does not end it.
  "stay_after_eof": true: the end of its input does not end it.
"""
import json
import os
import signal
import sys
import threading
import time

script = json.loads(os.environ.get("FAKE_LSP_SCRIPT", "{}"))
record_path = os.environ["FAKE_LSP_RECORD"]
out = sys.stdout.buffer
source = sys.stdin.buffer

threading.Timer(30.0, lambda: os._exit(0)).start()
if script.get("ignore_term"):
    signal.signal(signal.SIGTERM, signal.SIG_IGN)


def record(message):
    with open(record_path, "a", encoding="utf-8") as f:
        f.write(json.dumps(message) + "\n")


def send_bytes(data):
    out.write(data)
    out.flush()


def send(message):
    body = json.dumps(message).encode("utf-8")
    send_bytes(b"Content-Length: %d\r\n\r\n" % len(body) + body)


def read_message():
    length = None
    while True:
        line = source.readline()
        if not line:
            return None
        line = line.strip()
        if not line:
            break
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    body = source.read(length or 0)
    if len(body) < (length or 0):
        return None
    return json.loads(body)


def run_items(items):
    for item in items:
        if "raw" in item and len(item) == 1:
            send_bytes(item["raw"].encode("utf-8"))
        elif "sleep" in item and len(item) == 1:
            time.sleep(item["sleep"])
        elif "exit" in item and len(item) == 1:
            os._exit(item["exit"])
        else:
            send(item)


record({"pid": os.getpid()})
replies = script.get("replies", {})
after = script.get("after", {})
while True:
    message = read_message()
    if message is None:
        if script.get("stay_after_eof"):
            while True:
                time.sleep(1)
        os._exit(0)
    record(message)
    method = message.get("method")
    if method is not None and "id" in message:
        reply = replies.get(method, {"result": None})
        if reply is not None:
            send(dict({"jsonrpc": "2.0", "id": message["id"]}, **reply))
    run_items(after.get(method, []))
    if method == "exit" and not script.get("ignore_exit"):
        os._exit(0)
