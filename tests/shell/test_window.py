"""The real window end to end: the page bridge, events, assets, navigation,
local storage, set-up failure and the single-instance guard."""

import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

NOT_ALLOWED = "Command {} not allowed by ACL"


def install_fake_browser(desktop):
    """Makes a desktop entry that records the URLs it is asked to open the
    default handler of web and mail links, as a user's browser would be."""
    opened = desktop.path("opened.txt")
    apps = desktop.path("data", "applications")
    os.makedirs(apps, exist_ok=True)
    script = desktop.path("fake-browser.sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> %s\n" % opened)
    os.chmod(script, 0o755)
    with open(os.path.join(apps, "fake-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Fake browser\nExec=%s %%u\n"
                "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n" % script)
    os.makedirs(desktop.path("config"), exist_ok=True)
    with open(desktop.path("config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n")
        for s in ("http", "https", "mailto"):
            f.write("x-scheme-handler/%s=fake-browser.desktop\n" % s)
    return opened


def wait_for_file_lines(path, n, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            with open(path) as f:
                lines = f.read().splitlines()
            if len(lines) >= n:
                return lines
        time.sleep(0.1)
    return open(path).read().splitlines() if os.path.exists(path) else []


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = harness.Desktop()
        cls.opened = install_fake_browser(cls.desktop)
        cls.win = harness.Window(cls.desktop)

    @classmethod
    def tearDownClass(cls):
        cls.win.close()
        cls.desktop.close()

    def setUp(self):
        if not self.win.url().startswith("app://localhost/"):
            self.win.navigate("app://localhost/")
        self.win.wait_for("return !!(window.__TALLY__ && document.readyState === 'complete')")

    def test_window_opens_titled_at_its_size(self):
        rect = self.win.rect()
        self.assertEqual((rect["width"], rect["height"]), (1100, 720))
        # Centred on the 1600 x 1000 screen.
        self.assertEqual((rect["x"], rect["y"]), (250, 140))
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.desktop.env,
                              capture_output=True, text=True).stdout
        self.assertIn('"TallyLoom Vel"', tree)

    def test_identity_answers(self):
        cases = [("plugin:app|version", "0.5.0-vel.1"),
                 ("plugin:app|name", "TallyLoom Vel"),
                 ("plugin:app|identifier", "com.tallyloom.vel")]
        for name, want in cases:
            with self.subTest(name):
                self.assertEqual(self.win.invoke(name), {"ok": True, "value": want})

    def test_unknown_commands_fail_with_the_bare_text(self):
        for name in ("x", "Get_Language", "no_such_command"):
            with self.subTest(name):
                self.assertEqual(self.win.invoke(name), {"ok": False, "error": "Command %s not found" % name})

    def test_add_on_grant(self):
        for name in ("plugin:window|set_size", "plugin:deep-link|get_current", "plugin:fs|read_file",
                     "plugin:shell|execute"):
            with self.subTest(name):
                self.assertEqual(self.win.invoke(name, {}), {"ok": False, "error": NOT_ALLOWED.format(name)})
        size = self.win.invoke("plugin:window|inner_size")
        self.assertTrue(size["ok"])
        self.assertGreater(size["value"]["width"], 0)
        self.assertIsInstance(self.win.invoke("plugin:event|listen", {"event": "x"})["value"], int)

    def test_events_arrive_before_their_reply_and_in_order(self):
        log = self.win.execute_async("""
            const done = arguments[0];
            const log = [];
            const original = window.__TALLY_EVENT__;
            window.__TALLY_EVENT__ = (name, payload) => {
                if (name === 'test://order') log.push('event ' + payload.seq);
                return original(name, payload);
            };
            const calls = [];
            for (let i = 0; i < 20; i++) {
                calls.push(window.__TALLY__.invoke('plugin:event|emit', {event: 'test://order', payload: {seq: i}})
                    .then(() => log.push('reply ' + i)));
            }
            Promise.all(calls).then(() => { window.__TALLY_EVENT__ = original; done(log); });
        """)
        events = [x for x in log if x.startswith("event")]
        replies = [x for x in log if x.startswith("reply")]
        self.assertEqual(events, ["event %d" % i for i in range(20)])
        self.assertEqual(replies, ["reply %d" % i for i in range(20)])
        for i in range(20):
            self.assertLess(log.index("event %d" % i), log.index("reply %d" % i))

    def test_event_text_is_never_run_as_script(self):
        nasty = ['"); window.__pwned = 1; ("', "</script><script>window.__pwned=1</script>",
                 "line\u2028sep\u2029end", "织录 🎉 \\u0041 ${x} `tick`"]
        got = self.win.execute_async("""
            const [texts, done] = arguments;
            const seen = [];
            const original = window.__TALLY_EVENT__;
            window.__TALLY_EVENT__ = (name, payload) => { seen.push([name, payload]); };
            Promise.all(texts.map(t => window.__TALLY__.invoke('plugin:event|emit', {event: t, payload: {t}})))
                .then(() => { window.__TALLY_EVENT__ = original; done({seen, pwned: !!window.__pwned}); });
        """, nasty)
        self.assertFalse(got["pwned"])
        self.assertEqual(got["seen"], [[t, {"t": t}] for t in nasty])

    def fetch(self, path):
        return self.win.execute_async("""
            const [p, done] = arguments;
            fetch(p).then(async r => done({status: r.status, type: r.headers.get('content-type'),
                                           text: await r.text()}), e => done({error: String(e)}));
        """, path)

    def test_assets_and_fallbacks(self):
        index = self.fetch("/index.html")
        self.assertEqual(index["status"], 200)
        self.assertTrue(index["type"].startswith("text/html"))
        for path in ("/", "/tasks", "/projects/123", "/index", "/%74asks", "/nope.js"):
            with self.subTest(path):
                self.assertEqual(self.fetch(path)["text"], index["text"])
        script = self.win.execute("return document.querySelector('script[src]').getAttribute('src')")
        served = self.fetch(script)
        self.assertTrue(served["type"].startswith("text/javascript"))
        self.assertNotEqual(served["text"], index["text"])
        # A page address the interface routes itself still shows the page.
        self.win.navigate("app://localhost/tasks")
        self.win.wait_for("return document.readyState === 'complete' && !!document.getElementById('root')")

    def test_navigation_stays_in_the_app_and_links_go_to_the_browser(self):
        before = len(wait_for_file_lines(self.opened, 0, timeout=0))
        self.win.execute("location.href = 'https://example.invalid/page?a=1'")
        lines = wait_for_file_lines(self.opened, before + 1)
        self.assertEqual(lines[before:], ["https://example.invalid/page?a=1"])
        self.assertTrue(self.win.url().startswith("app://localhost/"))

        refused = self.win.invoke("plugin:opener|open_url", {"url": "file:///etc/passwd"})
        self.assertEqual(refused, {"ok": False, "error": "Not allowed to open url file:///etc/passwd"})
        self.assertEqual(self.win.invoke("plugin:opener|open_url", {"url": "mailto:me@example.invalid"}),
                         {"ok": True, "value": None})
        lines = wait_for_file_lines(self.opened, before + 2)
        self.assertEqual(lines[before + 1:], ["mailto:me@example.invalid"])

    def test_updates_are_not_offered_outside_an_appimage(self):
        self.assertEqual(self.win.invoke("plugin:updater|check"), {"ok": True, "value": None})
        self.assertEqual(self.win.invoke("plugin:updater|download_and_install", {"rid": 7, "channel": 1}),
                         {"ok": False, "error": "resource id 7 is invalid"})


class RestartTest(unittest.TestCase):
    def test_local_storage_survives_a_restart(self):
        desktop = harness.Desktop()
        try:
            win = harness.Window(desktop)
            win.execute("localStorage.setItem('tallyloom-theme', 'dark')")
            win.close()
            win = harness.Window(desktop)
            self.assertEqual(win.execute("return localStorage.getItem('tallyloom-theme')"), "dark")
            win.close()
        finally:
            desktop.close()


class FlowTest(unittest.TestCase):
    """A user's first minutes in the real window: add a task, complete it,
    see the achievement notice and the heading count move."""

    def setUp(self):
        self.desktop = harness.Desktop()
        self.win = harness.Window(self.desktop)

    def tearDown(self):
        self.win.close()
        self.desktop.close()

    CLICK_BY_TEXT = (
        "const [sel, text] = arguments;"
        "const el = [...document.querySelectorAll(sel)].find(e => e.textContent.includes(text) && !e.disabled);"
        "if (!el) return false; el.click(); return true;")

    def click(self, selector, text, timeout=30):
        deadline = time.time() + timeout
        while not self.win.execute(self.CLICK_BY_TEXT, selector, text):
            if time.time() > deadline:
                self.fail("nothing to click: %s %r" % (selector, text))
            time.sleep(0.1)

    def test_add_and_complete_a_task(self):
        win = self.win
        self.click("button", "Add task")
        win.wait_for("return !!document.querySelector('input[placeholder=\"What did you get done today?\"]')")
        # React reads the value through the native setter and an input event.
        win.execute(
            "const input = document.querySelector('input[placeholder=\"What did you get done today?\"]');"
            "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, 'Write the summary');"
            "input.dispatchEvent(new Event('input', {bubbles: true}));")
        self.click("button[type=submit]", "Save")
        win.wait_for("return document.body.textContent.includes('Write the summary')"
                     " && !document.querySelector('form')")
        self.click("button[aria-label='Mark as done']", "")
        win.wait_for("return [...document.querySelectorAll('[role=status]')]"
                     ".some(e => e.textContent.includes('First Step'))")
        win.wait_for("return [...document.querySelectorAll('h2')]"
                     ".some(e => e.textContent.startsWith('Completed today（1）'))")
        tasks = win.invoke("list_tasks", {})
        self.assertTrue(tasks["ok"])
        self.assertEqual([t["status"] for t in tasks["value"]], ["done"])


class StartTest(unittest.TestCase):
    def setUp(self):
        self.desktop = harness.Desktop()

    def tearDown(self):
        self.desktop.close()

    def test_setup_failure_stops_with_the_text(self):
        data = self.desktop.path("data", "TallyLoom")
        os.makedirs(data)
        with open(os.path.join(data, "tally.db"), "wb") as f:
            f.write(b"this is not a database" * 100)
        rc, err = harness.run_program(self.desktop)
        self.assertNotEqual(rc, 0)
        self.assertIn("Failed to setup app: error encountered during setup hook: 数据库错误: "
                      "file is not a database", err)

    def start(self, *args, env=None):
        self.out = open(self.desktop.path("program-%d.log" % time.monotonic_ns()), "w+")
        return subprocess.Popen([harness.PROGRAM, *args], env=env or self.desktop.env,
                                stdout=self.out, stderr=subprocess.STDOUT, text=True)

    def wait_for_output(self, p, text, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            with open(self.out.name) as f:
                if text in f.read():
                    return
            self.assertIsNone(p.poll(), "the program ended early")
            time.sleep(0.1)
        self.fail("the program never printed " + text)

    def stop(self, p):
        p.send_signal(signal.SIGTERM)
        p.wait(timeout=30)
        with open(self.out.name) as f:
            return p.returncode, f.read()

    def test_second_start_forwards_and_exits(self):
        first = self.start()
        deadline = time.time() + 30
        while not self.desktop.instance_running():
            self.assertLess(time.time(), deadline, "the first start never took the bus name")
            self.assertIsNone(first.poll())
            time.sleep(0.1)
        # The second start needs no display: it never opens a window.
        env = dict(self.desktop.env)
        env.pop("DISPLAY")
        second = subprocess.run([harness.PROGRAM, "tallyloom://signin?tt=abc", "other"], env=env,
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.wait_for_output(first, "second start forwarded")
        rc, out = self.stop(first)
        self.assertEqual(rc, 0)
        self.assertIn("single-instance: second start forwarded 3 arguments", out)
        self.assertNotIn("tt=abc", out)

    def test_without_a_session_bus_the_program_starts_normally(self):
        cases = [("unix:path=" + self.desktop.path("no-bus"),
                  "single-instance: D-Bus session bus unavailable, launching normally: "),
                 ("this is no address", "single-instance: invalid D-Bus session address, launching normally: ")]
        for address, text in cases:
            with self.subTest(address):
                env = dict(self.desktop.env, DBUS_SESSION_BUS_ADDRESS=address)
                p = self.start(env=env)
                self.wait_for_output(p, text)
                time.sleep(1)
                self.assertIsNone(p.poll(), "the program ended early")
                rc, out = self.stop(p)
                self.assertEqual(rc, 0)
                self.assertIn(text, out)


class ColorSchemeTest(unittest.TestCase):
    def test_the_page_follows_the_desktop_preference(self):
        desktop = harness.Desktop()
        portal = subprocess.Popen([os.environ["TALLY_FAKE_PORTAL"], "1"], env=desktop.env, text=True,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        win = None
        try:
            self.assertEqual(portal.stdout.readline().strip(), "ready")
            win = harness.Window(desktop)
            dark = "return matchMedia('(prefers-color-scheme: dark)').matches"
            win.wait_for(dark, timeout=15)
            for scheme, want in (("2", False), ("1", True), ("0", False)):
                portal.stdin.write(scheme + "\n")
                portal.stdin.flush()
                win.wait_for("return matchMedia('(prefers-color-scheme: dark)').matches === %s"
                             % ("true" if want else "false"), timeout=15)
        finally:
            if win:
                win.close()
            portal.terminate()
            portal.wait()
            desktop.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
