"""End-to-end harness for the real window: a private X display (Xvfb), a
private D-Bus session bus, temporary XDG folders, and WebKitWebDriver
driving the program started with --automation. Plain HTTP, standard library
only. Later interface tests import this module."""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

PROGRAM = os.environ.get("TALLY_PROGRAM", "")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _read_line_from(fd):
    out = b""
    while not out.endswith(b"\n"):
        chunk = os.read(fd, 1)
        if not chunk:
            break
        out += chunk
    return out.decode().strip()


class Desktop:
    """A display, a session bus and a home folder of our own."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tally-e2e-")
        self.procs = []
        r, w = os.pipe()
        self.procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(w)
        display = _read_line_from(r)
        os.close(r)
        r, w = os.pipe()
        self.procs.append(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=%d" % w],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(w)
        bus = _read_line_from(r)
        os.close(r)
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": ":" + display,
            "DBUS_SESSION_BUS_ADDRESS": bus,
            "HOME": self.root,
            "XDG_DATA_HOME": os.path.join(self.root, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
            "GDK_BACKEND": "x11",
            "LANG": "C.UTF-8",
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)

    def instance_running(self):
        r = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                            "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                            "com.tallyloom.vel.SingleInstance"], env=self.env, capture_output=True, text=True)
        return "true" in r.stdout

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def close(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self.root, ignore_errors=True)


class WebDriverError(Exception):
    pass


class Window:
    """One WebDriver session on the program's window."""

    def __init__(self, desktop, args=()):
        self.desktop = desktop
        self.port = free_port()
        self.log = open(desktop.path("webdriver-%d.log" % self.port), "w")
        self.driver = subprocess.Popen(
            ["WebKitWebDriver", "--port=%d" % self.port], env=desktop.env,
            stdout=self.log, stderr=subprocess.STDOUT)
        self.base = "http://127.0.0.1:%d" % self.port
        deadline = time.time() + 30
        while True:
            try:
                self._call("GET", "/status")
                break
            except (urllib.error.URLError, ConnectionError):
                if time.time() > deadline:
                    raise
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": PROGRAM, "args": ["--automation", *args]}}}}
        self.session = self._call("POST", "/session", caps)["sessionId"]
        self.wait_for("return !!(window.__TALLY__ && document.readyState === 'complete')")

    def _call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"null").get("value")
        except urllib.error.HTTPError as e:
            raise WebDriverError(e.read().decode(errors="replace")) from None

    def _session(self, method, path, body=None):
        return self._call(method, "/session/%s%s" % (self.session, path), body)

    def execute(self, script, *args):
        return self._session("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self._session("POST", "/execute/async", {"script": script, "args": list(args)})

    def wait_for(self, script, timeout=30):
        deadline = time.time() + timeout
        while True:
            try:
                if self.execute(script):
                    return
            except WebDriverError:
                pass
            if time.time() > deadline:
                raise TimeoutError("page never satisfied: " + script)
            time.sleep(0.1)

    def invoke(self, name, args=None):
        """The page's invoke: {"ok": True, "value": …} or {"ok": False, "error": …}."""
        return self.execute_async(
            "const [n, a, done] = arguments;"
            "window.__TALLY__.invoke(n, a).then(v => done({ok: true, value: v}),"
            " e => done({ok: false, error: e}));", name, args or {})

    def navigate(self, url):
        self._session("POST", "/url", {"url": url})

    def url(self):
        return self._session("GET", "/url")

    def title(self):
        return self._session("GET", "/title")

    def rect(self):
        return self._session("GET", "/window/rect")

    def close(self):
        try:
            self._call("DELETE", "/session/" + self.session, timeout=30)
        except Exception:
            pass
        # The program has ended once it gives up its single-instance name.
        deadline = time.time() + 30
        while self.desktop.instance_running() and time.time() < deadline:
            time.sleep(0.1)
        self.driver.send_signal(signal.SIGTERM)
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
        self.log.close()


def run_program(desktop, args=(), timeout=60):
    """Runs the program to its end; returns (exit status, stderr text)."""
    p = subprocess.run([PROGRAM, *args], env=desktop.env, capture_output=True, timeout=timeout)
    return p.returncode, p.stderr.decode(errors="replace")
