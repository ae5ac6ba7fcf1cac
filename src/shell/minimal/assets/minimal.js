// The page bridge of the stand-in page: invoke(name, args) through the
// "tally" message handler, and events fanned out to listeners.
(function () {
  const listeners = new Map();
  window.__TALLY_EVENT__ = function (name, payload) {
    for (const cb of listeners.get(name) || []) cb({ event: name, payload });
  };
  function invoke(name, args) {
    return window.webkit.messageHandlers.tally
      .postMessage({ cmd: name, args: args || {} })
      .then((r) => (r.ok ? r.value : Promise.reject(r.error)));
  }
  function listen(name, cb) {
    if (!listeners.has(name)) listeners.set(name, []);
    listeners.get(name).push(cb);
    return () => listeners.set(name, listeners.get(name).filter((x) => x !== cb));
  }
  window.__TALLY__ = { invoke, listen };

  document.addEventListener("DOMContentLoaded", () => {
    const out = document.getElementById("version");
    invoke("plugin:app|version").then(
      (v) => (out.textContent = v),
      (e) => (out.textContent = "error: " + e),
    );
  });
})();
