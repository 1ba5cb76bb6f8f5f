// The page's one way to the native side: commands, shell operations and events.
//
// A command is a POST to ipc://localhost/{name}: JSON arguments, or raw
// bytes when a Uint8Array is given, plus any headers the command reads. The
// answer is parsed JSON, a Uint8Array for raw bytes, or a rejection whose
// value is the native side's message text. Events arrive through
// window.__velmo_event, which the shell calls with the event's name and its
// payload (streamed events through window.__velmo_event_paced); the shell
// sends an event only while the page listens to it.

const ENDPOINT = "ipc://localhost/";

const handlers = new Map();

export async function invoke(name, args = {}, headers = {}) {
  const raw = args instanceof Uint8Array;
  let response;
  try {
    response = await fetch(ENDPOINT + encodeURIComponent(name), {
      method: "POST",
      body: raw ? args : JSON.stringify(args ?? {}),
      headers: { "Content-Type": raw ? "application/octet-stream" : "application/json", ...headers },
    });
  } catch (error) {
    throw error instanceof Error ? error.message : String(error);
  }
  const type = response.headers.get("Content-Type") || "";
  if (response.ok) {
    if (type.startsWith("application/octet-stream")) return new Uint8Array(await response.arrayBuffer());
    const text = await response.text();
    return text === "" ? null : JSON.parse(text);
  }
  const text = await response.text();
  let message = text;
  try {
    const value = JSON.parse(text);
    if (typeof value === "string") message = value;
  } catch {
    // Not JSON: the text itself is the message.
  }
  throw message || `${name}: failed with status ${response.status}`;
}

function dispatch(event, payload) {
  const set = handlers.get(event);
  if (!set) return;
  for (const handler of [...set]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`listener of ${event}:`, error);
    }
  }
}

// The shell's form for streamed events: it sends the next one only once the
// promise this answers has settled, so a handler that answers a promise
// (the terminal, until its emulator has taken the bytes) paces the stream.
function dispatch_paced(event, payload) {
  const set = handlers.get(event);
  if (!set) return null;
  const pending = [];
  for (const handler of [...set]) {
    try {
      const result = handler(payload);
      if (result && typeof result.then === "function") pending.push(result.catch(() => {}));
    } catch (error) {
      console.error(`listener of ${event}:`, error);
    }
  }
  return pending.length ? Promise.all(pending).then(() => null) : null;
}

if (typeof window !== "undefined") {
  window.__velmo_event = dispatch;
  window.__velmo_event_paced = dispatch_paced;
}

// Resolves, once the shell knows, to a function that ends the subscription.
export async function listen(event, handler) {
  let set = handlers.get(event);
  if (!set) {
    set = new Set();
    handlers.set(event, set);
  }
  const first = set.size === 0;
  set.add(handler);
  if (first) {
    try {
      await invoke("plugin:event|listen", { event });
    } catch (error) {
      set.delete(handler);
      throw error;
    }
  }
  let done = false;
  return async () => {
    if (done) return;
    done = true;
    set.delete(handler);
    if (set.size === 0 && handlers.get(event) === set) {
      handlers.delete(event);
      await invoke("plugin:event|unlisten", { event });
    }
  };
}

// Application.
export const app_version = () => invoke("plugin:app|version");
export const app_name = () => invoke("plugin:app|name");

// The current window.
export const window_set_title = (title) => invoke("plugin:window|set_title", { title });
// "light", "dark", or null to follow the system.
export const window_set_theme = (theme) => invoke("plugin:window|set_theme", { theme: theme ?? "none" });
// Goes through the close request, like the title bar's button.
export const window_close = () => invoke("plugin:window|close");
export const window_destroy = () => invoke("plugin:window|destroy");

// The handler gets an event with preventDefault(); when no handler prevents
// it, the window is destroyed. With no handler the window closes at once.
const close_handlers = new Set();
let close_unlisten = null;

async function run_close_handlers() {
  let prevented = false;
  const event = {
    preventDefault() {
      prevented = true;
    },
  };
  for (const handler of [...close_handlers]) {
    try {
      await handler(event);
    } catch (error) {
      console.error("close handler:", error);
    }
  }
  if (!prevented) await window_destroy();
}

export async function on_close_requested(handler) {
  close_handlers.add(handler);
  if (!close_unlisten) close_unlisten = listen("window-close-requested", run_close_handlers);
  await close_unlisten;
  return async () => {
    close_handlers.delete(handler);
    if (close_handlers.size === 0 && close_unlisten) {
      const pending = close_unlisten;
      close_unlisten = null;
      await (await pending)();
    }
  };
}

export const on_focus_changed = (handler) => listen("window-focus", (p) => handler(p.focused));

// Files dragged onto the view: {type: "enter" | "over" | "drop" | "leave",
// paths, position: {x, y} in physical pixels}.
export const on_drag_drop = (handler) => listen("window-drag-drop", handler);

// A document handed over by a second start of the application.
export const on_open_file = (handler) => listen("open-file", handler);

// Native dialogs.
export const dialog_message = (message, { title = "", kind = "info", okLabel } = {}) =>
  invoke("plugin:dialog|message", { message, title, kind, okLabel, ask: false });

// True when the OK label (without labels: Yes) was chosen.
export const dialog_ask = (message, { title = "", kind = "info", okLabel, cancelLabel } = {}) =>
  invoke("plugin:dialog|message", { message, title, kind, okLabel, cancelLabel, ask: true });

// Options: title, directory, multiple, filters [{name, extensions}], defaultPath.
// The chosen path (a list when multiple), or null when cancelled.
export const dialog_open = (options = {}) => invoke("plugin:dialog|open", options);
export const dialog_save = (options = {}) => invoke("plugin:dialog|save", options);

// Through the shell, for the addresses its scope allows: {status, body}.
// Aborting `signal` ends the request; the call then rejects as cancelled.
let next_fetch_id = 1;
export function http_fetch(url, { method = "GET", connectTimeout, signal } = {}) {
  const rid = next_fetch_id++;
  const call = invoke("plugin:http|fetch", { url, method, connectTimeout, rid });
  signal?.addEventListener("abort", () => invoke("plugin:http|fetch_cancel", { rid }).catch(() => {}), { once: true });
  return call;
}

export const open_url = (url) => invoke("plugin:opener|open_url", { url });
