// Starts the editor under WebKitWebDriver, one fresh world per test: its own
// HOME and XDG folders in a temporary root, its own session bus, its own
// driver on a free port, all on the suite's Xvfb.
import { execFile, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { afterEach } from "vitest";
import { Session, request } from "./webdriver.js";

const here = dirname(fileURLToPath(import.meta.url));
export const ROOT = resolve(here, "../../..");
export const BUILD = process.env.VELMO_BUILD || join(ROOT, "build");
export const VELMO = join(BUILD, "bin", "velmo");

const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
    server.on("error", reject);
  });
}

export async function waitFor(check, { timeout = 15000, interval = 50, what = "condition" } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ""}`);
    await sleep(interval);
  }
}

// A private session bus, for the test that starts a second instance on
// purpose. Every other start gets an address that leads nowhere: without a
// bus the application runs alone, so tests never meet each other or a
// user's running editor. The bus starts no services: with the system's
// session configuration, the first client's call would activate the desktop
// portals (a FUSE mount among them), whose start on a busy machine can
// outlast the test; without them those calls fail at once, as they do
// where no portal is installed.
const BUS_CONFIG = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

function startBus(root) {
  const dir = join(root, "bus");
  mkdirSync(dir, { recursive: true, mode: 0o700 });
  const config = join(dir, "session.conf");
  writeFileSync(config, BUS_CONFIG.replace("@DIR@", dir));
  return new Promise((resolveBus, reject) => {
    const bus = spawn("dbus-daemon", [`--config-file=${config}`, "--nofork", "--print-address=1"], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    let text = "";
    let errors = "";
    const timer = setTimeout(() => {
      bus.kill();
      reject(new Error(`the session bus did not start within 15 s: ${errors.trim()}`));
    }, 15000);
    bus.stdout.on("data", (d) => {
      text += d;
      if (!text.includes("\n")) return;
      clearTimeout(timer);
      resolveBus({ address: text.trim(), stop: () => bus.kill() });
    });
    bus.stderr.on("data", (d) => (errors += d));
    bus.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`the session bus left with ${code}: ${errors.trim()}`));
    });
    bus.on("error", (error) => {
      clearTimeout(timer);
      reject(error);
    });
  });
}

// A fresh HOME and XDG folders; returns the root and the environment.
export function world(display, extra = {}) {
  const root = mkdtempSync(join(tmpdir(), "velmo-e2e-"));
  const home = join(root, "home");
  for (const d of ["home", "config", "data", "cache", "runtime"]) mkdirSync(join(root, d), { recursive: true, mode: 0o700 });
  const env = { ...process.env };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  delete env.WAYLAND_DISPLAY;
  Object.assign(env, {
    DISPLAY: display,
    HOME: home,
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
    GDK_BACKEND: "x11",
    NO_AT_BRIDGE: "1",
    // The page draws as it starts; a shader cache still being written when
    // the test's folder is removed would fail the clean-up.
    MESA_SHADER_CACHE_DISABLE: "true",
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(root, "runtime", "no-bus")}`,
    ...extra,
  });
  return { root, env };
}

export function childrenOf(pid) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === pid) found.push(Number(entry));
    } catch {
      // The process ended while we looked.
    }
  }
  return found;
}

export async function windowOf(pid, display) {
  const { stdout } = await xdotool(display, "search", "--onlyvisible", "--pid", String(pid));
  const ids = stdout.trim().split("\n").filter(Boolean);
  if (!ids.length) throw new Error(`no window of process ${pid}`);
  return ids[ids.length - 1];
}

// Runs xdotool on the display, never for longer than a test can wait.
// "windowfocus --sync" waits for a focus event that a busy X server can
// lose; it gets a shorter limit and a few tries, the last without --sync,
// so a lost event costs seconds, not the test.
export async function xdotool(display, ...args) {
  const env = { ...process.env, DISPLAY: display };
  if (args[0] === "windowfocus" && args.includes("--sync")) {
    for (let attempt = 0; attempt < 3; attempt++) {
      try {
        return await run("xdotool", args, { env, timeout: 5000 });
      } catch (error) {
        if (!error.killed) throw error;
      }
    }
    await run("xdotool", args.filter((a) => a !== "--sync"), { env, timeout: 5000 });
    await sleep(200);
    return { stdout: "", stderr: "" };
  }
  return run("xdotool", args, { env, timeout: 20000 });
}

// Native key presses (xdotool key names), after focusing the window: no
// window manager runs on the test display to give it the focus.
export async function pressKeys(window, display, ...keys) {
  await xdotool(display, "windowfocus", "--sync", window);
  await xdotool(display, "key", "--clearmodifiers", "--window", window, ...keys);
}

export async function geometry(window, display) {
  const { stdout } = await xdotool(display, "getwindowgeometry", window);
  const m = stdout.match(/Geometry: (\d+)x(\d+)/);
  return { width: Number(m[1]), height: Number(m[2]) };
}

// Options: args (after "--automation"), cwd, env, root (a world to reuse),
// bus (a private session bus).
export async function startApp(display, { args = [], cwd, env: extra = {}, root: reuse, bus: withBus } = {}) {
  const w = reuse ? { root: reuse.root, env: { ...reuse.env, ...extra } } : world(display, extra);
  const bus = withBus ? await startBus(w.root) : null;
  if (bus) w.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    cwd: cwd ?? w.root,
    env: w.env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let log = "";
  driver.stdout.on("data", (d) => (log += d));
  driver.stderr.on("data", (d) => (log += d));
  const base = `http://127.0.0.1:${port}`;
  await waitFor(() => request(base, "GET", "/status").then((s) => s.ready), { what: "WebKitWebDriver" });
  const session = await Session.create(base, {
    "webkitgtk:browserOptions": { binary: VELMO, args: ["--automation", ...args] },
  });
  await session.timeouts({ script: 30000 });
  const app = {
    root: w.root,
    env: w.env,
    session,
    display,
    log: () => log,
    pid: () => childrenOf(driver.pid)[0],
    async ready() {
      await waitFor(
        () => session.execute("return document.readyState === 'complete' && !!window.velmo_bridge_for_testing"),
        { what: "the page" },
      );
    },
    // Calls a command through the page's bridge: {ok, value} or {ok: false, error}.
    async invoke(name, args = {}, headers = {}) {
      return session.executeAsync(
        `const [name, args, headers, done] = arguments;
         const body = args && args.__bytes ? new Uint8Array(args.__bytes) : args;
         window.velmo_bridge_for_testing.invoke(name, body, headers).then(
           (v) => done({ ok: true, value: v instanceof Uint8Array ? { bytes: Array.from(v) } : v }),
           (e) => done({ ok: false, error: String(e) }));`,
        [name, args, headers],
      );
    },
    async close() {
      const pid = app.pid();
      try {
        await session.delete();
      } catch {
        // The window may have gone already.
      }
      // The session's end closes the view and with it the window; give the
      // application a moment to leave by itself before it is stopped.
      if (pid) {
        const gone = () => {
          try {
            process.kill(pid, 0);
            return false;
          } catch {
            return true;
          }
        };
        await waitFor(gone, { timeout: 5000, what: "the application to leave" }).catch(() => {});
        if (!gone()) process.kill(pid);
      }
      driver.kill();
      bus?.stop();
    },
    cleanup() {
      rmSync(w.root, { recursive: true, force: true });
    },
  };
  await app.ready();
  return app;
}

// The apps a test file starts, closed and their worlds removed after each
// test. `close` ends one within its test and keeps its world, for a test that
// starts again in the same folders.
export function appsClosedAfterEach() {
  let apps = [];
  afterEach(async () => {
    for (const app of apps) {
      await app.close();
      app.cleanup();
    }
    apps = [];
  });
  return {
    track(app) {
      apps.push(app);
      return app;
    },
    async close(app) {
      await app.close();
      apps = apps.filter((a) => a !== app);
    },
  };
}
