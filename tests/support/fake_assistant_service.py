#!/usr/bin/python3
"""A stand-in for the assistant service, on 127.0.0.1 at a port chosen when it starts.

It answers each request with the next reply of a queue given as a JSON file: a list of
objects with "status" (default 200), "headers" (an object), and either "lines" (a
streamed body, one line feed after each, flushed line by line, "delay" seconds before
each line) or "json" (a JSON body); "hold" keeps the connection open and silent that
many seconds before it closes; "cut" closes the connection in the middle of a line. A reply with "path" answers every
request to that path (the query left out) and stays in the queue; the others are taken
in order by the remaining requests.
Every request is appended to the log file as one JSON line: method, path, the
authorization header and the body.

Run as a program it prints its port on the first line and serves until it is stopped,
or for at most --lifetime seconds.
"""
import argparse
import http.server
import json
import sys
import threading
import time


def make_handler(queue, lock, log_path):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def _answer(self):
            length = int(self.headers.get("content-length") or 0)
            body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
            with lock:
                with open(log_path, "a", encoding="utf-8") as log:
                    log.write(json.dumps({"method": self.command, "path": self.path,
                                          "authorization": self.headers.get("authorization"),
                                          "body": body}) + "\n")
                path = self.path.split("?", 1)[0]
                fixed = [r for r in queue if r.get("path") == path]
                ordered = [i for i, r in enumerate(queue) if "path" not in r]
                if fixed:
                    reply = fixed[0]
                elif ordered:
                    reply = queue.pop(ordered[0])
                else:
                    reply = {"status": 500, "json": {"error": {"message": "the fake service has no more replies"}}}
            try:
                self.send_response(reply.get("status", 200))
                for k, v in reply.get("headers", {}).items():
                    self.send_header(k, v)
                if "json" in reply:
                    data = json.dumps(reply["json"]).encode()
                    self.send_header("content-type", "application/json")
                    self.send_header("content-length", str(len(data)))
                    self.end_headers()
                    self.wfile.write(data)
                else:
                    self.send_header("content-type", "text/event-stream")
                    self.end_headers()
                    for line in reply.get("lines", []):
                        time.sleep(reply.get("delay", 0))
                        self.wfile.write((line + "\n").encode())
                        self.wfile.flush()
                    if reply.get("cut"):
                        self.wfile.write(b"data: {\"type\":\"content_blo")
                        self.wfile.flush()
                time.sleep(reply.get("hold", 0))
            except (BrokenPipeError, ConnectionResetError):
                pass

        do_GET = _answer
        do_POST = _answer

    return Handler


def start(queue, log_path):
    """Starts a server in this process; returns (server, port). server.shutdown() stops it."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(list(queue), threading.Lock(), log_path))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, server.server_address[1]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--queue", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--lifetime", type=float, default=120)
    a = p.parse_args()
    with open(a.queue, encoding="utf-8") as f:
        queue = json.load(f)
    server, port = start(queue, a.log)
    print(port, flush=True)
    time.sleep(a.lifetime)
    server.shutdown()


if __name__ == "__main__":
    sys.exit(main())
