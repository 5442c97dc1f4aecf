#!/usr/bin/env python3
"""Runs a test program with a local HTTP server on 127.0.0.1 standing in for the
vendor's UI server, and a second port that accepts requests and never answers.

The server records every request (path and headers) and what it did in a
records file the test program reads. What the server does is chosen by the
path's version step (/ui/0/<version>/<language>/<page>):
  404      answers 404            hold     waits for <work>/release, then answers
  trickle  sends 40 bytes slowly  cookie   sets a cookie
  auth     asks for credentials   big      sends 20000 bytes
  nolength sends a body without a length and closes
  stall    sends 5 of 40 bytes, then nothing for 15 s
  redirect-here   302 to /ui/0/redirected/en/getnewestversion on this server
  redirect-away   302 to the silent port (another server)
  anything else: 200 with a short body.
Downloads use /dl/<mode>/<file name>:
  ok       3000 bytes with their length     file     <work>/serve/<file name>
  404      answers 404                      nolength 2500 bytes without a length
  short    announces 5000, sends 2000       negative announces -5, sends 700
  slow     20000 bytes over about 2.5 s     trickle  announces 100000, sends 100 bytes per 50 ms
  stall    announces 3000, sends 100, then nothing until <work>/release (at most 60 s)
Usage: run_with_server.py WORKDIR PROGRAM [ARGS...]
"""
import http.server
import os
import socket
import socketserver
import subprocess
import sys
import threading
import time

work = os.path.abspath(sys.argv[1])
os.makedirs(work, exist_ok=True)
records = os.path.join(work, "records.txt")
release = os.path.join(work, "release")
for f in (records, release):
    if os.path.exists(f):
        os.remove(f)
lock = threading.Lock()


def record(*lines):
    with lock, open(records, "a", encoding="utf-8") as f:
        for line in lines:
            f.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        lines = ["request " + self.path]
        for name, value in self.headers.items():
            lines.append("header " + name + ": " + value)
        lines.append("end")
        record(*lines)
        parts = self.path.split("/")
        if len(parts) > 3 and parts[1] == "dl":
            return self.download(parts[2], "/".join(parts[3:]))
        mode = parts[3] if len(parts) > 3 else ""
        if mode == "404":
            self.answer(404, b"not here")
        elif mode == "hold":
            deadline = time.time() + 20
            while not os.path.exists(release) and time.time() < deadline:
                time.sleep(0.05)
            self.answer(200, b"held")
            record("answered " + self.path)
        elif mode == "trickle":
            self.send_response(200)
            self.send_header("Content-Length", "40")
            self.end_headers()
            try:
                for _ in range(40):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
            record("trickle-done " + self.path)
        elif mode == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "40")
            self.end_headers()
            try:
                self.wfile.write(b"s" * 5)
                self.wfile.flush()
                time.sleep(15)
            except OSError:
                pass
            self.close_connection = True
        elif mode == "redirect-here":
            self.answer(302, b"moved", [("Location", "/ui/0/redirected/en/getnewestversion")])
        elif mode == "redirect-away":
            where = "http://127.0.0.1:%d/ui/0/away/en/getnewestversion" % silent.getsockname()[1]
            self.answer(302, b"moved", [("Location", where)])
        elif mode == "cookie":
            self.answer(200, b"ok", [("Set-Cookie", "vxsession=secret; Path=/")])
        elif mode == "auth":
            self.answer(401, b"who", [("WWW-Authenticate", 'Basic realm="vexil"'), ("WWW-Authenticate", "NTLM")])
        elif mode == "big":
            self.answer(200, b"b" * 20000)
        elif mode == "nolength":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"n" * 300)
            self.close_connection = True
        else:
            self.answer(200, b"3.2.1")

    def download(self, mode, name):
        body = bytes(i % 251 for i in range(3000))
        if mode == "ok":
            self.answer(200, body)
        elif mode == "file":
            path = os.path.join(work, "serve", os.path.basename(name))
            if not os.path.exists(path):
                return self.answer(404, b"no such file")
            self.answer(200, open(path, "rb").read())
        elif mode == "404":
            self.answer(404, b"not here")
        elif mode in ("nolength", "short", "negative"):
            self.send_response(200)
            if mode == "short":
                self.send_header("Content-Length", "5000")
            elif mode == "negative":
                self.send_header("Content-Length", "-5")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write({"nolength": b"n" * 2500, "short": b"s" * 2000, "negative": b"m" * 700}[mode])
            self.wfile.flush()
            self.close_connection = True
        elif mode in ("slow", "trickle"):
            total, piece, pause = (20000, 1000, 0.125) if mode == "slow" else (100000, 100, 0.05)
            self.send_response(200)
            self.send_header("Content-Length", str(total))
            self.end_headers()
            sent = 0
            try:
                while sent < total:
                    self.wfile.write(b"t" * piece)
                    self.wfile.flush()
                    sent += piece
                    time.sleep(pause)
            except OSError:
                pass
            record("%s-ended %d %s" % (mode, sent, self.path))
        elif mode == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "3000")
            self.end_headers()
            try:
                self.wfile.write(b"s" * 100)
                self.wfile.flush()
                record("stall-waiting " + self.path)
                deadline = time.time() + 60
                while not os.path.exists(release) and time.time() < deadline:
                    time.sleep(0.05)
                record("stall-released " + self.path)
                self.wfile.write(b"s" * 2900)
            except OSError:
                pass
        else:
            self.answer(400, b"unknown mode")

    def answer(self, code, body, headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()

# A port that takes the request and never answers.
silent = socket.socket()
silent.bind(("127.0.0.1", 0))
silent.listen(8)
held = []


def take_silently():
    while True:
        try:
            conn, _ = silent.accept()
        except OSError:
            return
        held.append(conn)
        data = conn.recv(4096).decode("latin-1")
        record("silent-got " + (data.split(" ")[1] if " " in data else ""))


threading.Thread(target=take_silently, daemon=True).start()

# A port nobody listens on.
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
closed_port = probe.getsockname()[1]
probe.close()


def winpath(p):
    return "Z:" + p.replace("/", "\\")


env = dict(os.environ)
env["ORVO_VENDOR_UI_SERVER"] = "http://127.0.0.1:%d" % server.server_address[1]
env["ORVO_SILENT_PORT"] = str(silent.getsockname()[1])
env["ORVO_CLOSED_PORT"] = str(closed_port)
env["ORVO_HTTP_RECORDS"] = winpath(records)
env["ORVO_HTTP_RELEASE"] = winpath(release)
env["ORVO_HTTP_SERVE"] = winpath(os.path.join(work, "serve"))
os.makedirs(os.path.join(work, "serve"), exist_ok=True)
# Wine passes the environment on to the Windows program.
env["WINEDEBUG"] = env.get("WINEDEBUG", "-all")
rc = subprocess.call(sys.argv[2:], env=env)
server.shutdown()
sys.exit(rc)
