import { spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, readlinkSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { PNG } from "pngjs";
import { describe, expect, inject, it } from "vitest";
import { ROOT, VELMO, appsClosedAfterEach, geometry, pressKeys, startApp, waitFor, windowOf, world } from "./lib/app.js";

const display = inject("display");
const apps = appsClosedAfterEach();

async function start(options) {
  const app = await startApp(display, options);
  return apps.track(app);
}

// D: folders B, a, .git; files c.md, A.md, image.png, md.
function fixture(root) {
  const d = join(root, "D");
  for (const sub of ["B", "a", ".git"]) mkdirSync(join(d, sub), { recursive: true });
  writeFileSync(join(d, "c.md"), "# c\n");
  writeFileSync(join(d, "A.md"), "# A\n");
  writeFileSync(join(d, "md"), "not markdown");
  copyFileSync(join(ROOT, "app/icons/32x32.png"), join(d, "image.png"));
  return d;
}

describe("the window", () => {
  it("shows the page from the program in a 1000 × 760 window", async () => {
    const app = await start();
    expect(await app.session.url()).toBe("velmo://localhost/index.html");
    // The workbench retitles the page once its first pane is shown.
    await waitFor(async () => (await app.session.title()) === "Untitled | Velmo", { what: "the page's title" });
    const window = await waitFor(() => windowOf(app.pid(), display), { what: "the window" });
    expect(await geometry(window, display)).toEqual({ width: 1000, height: 760 });
    const shot = PNG.sync.read(await app.session.screenshot());
    expect(shot.width).toBeGreaterThan(0);
  });

  it("passes native keys to the page and keeps the view's own zoom keys off", async () => {
    const app = await start();
    await app.session.execute(
      "window.keys = []; document.addEventListener('keydown', (e) => { if (!['Control', 'Shift'].includes(e.key)) " +
        "window.keys.push((e.ctrlKey ? 'Ctrl+' : '') + e.key); });",
    );
    const ratio = await app.session.execute("return window.devicePixelRatio");
    const window = await waitFor(() => windowOf(app.pid(), display), { what: "the window" });
    await pressKeys(window, display, "a", "ctrl+plus", "ctrl+equal");
    await waitFor(async () => (await app.session.execute("return window.keys.length")) >= 3, { what: "the keys" });
    expect(await app.session.execute("return window.keys")).toEqual(["a", "Ctrl++", "Ctrl+="]);
    expect(await app.session.execute("return window.devicePixelRatio")).toBe(ratio);
  });

  it("needs no front-end folder once built", async () => {
    const dist = join(ROOT, "frontend/dist");
    const moved = `${dist}.moved-by-e2e`;
    renameSync(dist, moved);
    try {
      const app = await start();
      // The workbench retitles the page once its first pane is shown.
    await waitFor(async () => (await app.session.title()) === "Untitled | Velmo", { what: "the page's title" });
      expect(await app.session.execute("return document.documentElement.dataset.velmo")).toBe("ready");
    } finally {
      renameSync(moved, dist);
    }
  });

  it("starts with its standard streams closed and ignores a broken pipe", async () => {
    const w = world(display);
    const child = spawn("sh", ["-c", 'exec "$0" <&- >&- 2>&-', VELMO], { env: w.env, stdio: "ignore" });
    try {
      await waitFor(() => windowOf(child.pid, display), { what: "the window" });
      for (const fd of [0, 1, 2]) expect(readlinkSync(`/proc/${child.pid}/fd/${fd}`)).toBe("/dev/null");
      const ignored = BigInt("0x" + readFileSync(`/proc/${child.pid}/status`, "utf8").match(/SigIgn:\s*([0-9a-f]+)/)[1]);
      expect((ignored >> 12n) & 1n).toBe(1n); // SIGPIPE is signal 13
    } finally {
      child.kill();
    }
  });
});

describe("local storage", () => {
  it("keeps the page's preferences across starts", async () => {
    const w = world(display);
    const first = await startApp(display, { root: w });
    await first.session.execute("localStorage.setItem('theme', 'night')");
    await first.close();
    const second = await start({ root: w });
    expect(await second.session.execute("return localStorage.getItem('theme')")).toBe("night");
  });
});

describe("commands from the page", () => {
  it("answers JSON, bytes and errors", async () => {
    const app = await start();
    const d = fixture(app.root);
    expect(await app.invoke("list_dir", { path: d })).toEqual({
      ok: true,
      value: [
        { name: "a", path: `${d}/a`, is_dir: true },
        { name: "B", path: `${d}/B`, is_dir: true },
        { name: "A.md", path: `${d}/A.md`, is_dir: false },
        { name: "c.md", path: `${d}/c.md`, is_dir: false },
      ],
    });
    const image = await app.invoke("read_image_file", { path: `${d}/image.png` });
    expect(image.error).toBeUndefined();
    expect(image.ok).toBe(true);
    expect(Buffer.from(image.value.bytes).equals(readFileSync(`${d}/image.png`))).toBe(true);
    expect(await app.invoke("read_text_file", { path: "notes.md" })).toEqual({
      ok: false,
      error: "notes.md: path not allowed",
    });
    expect(await app.invoke("nope")).toEqual({ ok: false, error: "Command nope not found" });
    expect(await app.invoke("plugin:app|version")).toEqual({ ok: true, value: "0.6.0" });
    expect(
      await app.session.executeAsync("const done = arguments[0]; window.velmo_bridge_for_testing.app_version().then(done);"),
    ).toBe("0.6.0");
  });

  it("knows the document it was started with", async () => {
    const w = world(display);
    const d = fixture(w.root);
    writeFileSync(join(d, "notes.md"), "# notes\n");
    const app = await start({ args: ["notes.md"], cwd: d, root: w });
    expect(await app.invoke("initial_file")).toEqual({ ok: true, value: join(d, "notes.md") });
  });

  it("refuses commands once the view has left the app's own page", async () => {
    const app = await start();
    const target = join(app.root, "written.md");
    await app.session.navigate("data:text/html,<title>elsewhere</title>");
    const outcome = await app.session.executeAsync(
      `const [target, done] = arguments;
       const post = (name, body, type) => fetch("ipc://localhost/" + name,
         { method: "POST", body, headers: { "Content-Type": type } })
         .then(async (r) => r.status + " " + (await r.text()), (e) => "failed: " + e.message);
       Promise.all([
         post("list_dir", JSON.stringify({ path: "/" }), "application/json"),
         post("write_text_file", JSON.stringify({ path: target, contents: "x" }), "text/plain"),
       ]).then(done);`,
      [target],
    );
    // Refused at the preflight (a failed fetch) or at the request itself.
    for (const answer of outcome) expect(answer).toMatch(/^(failed: |403 "request refused"$)/);
    expect(existsSync(target)).toBe(false);
  });
});

describe("one instance per user", () => {
  it("hands a second start's document to the running window", async () => {
    const w = world(display);
    const d = fixture(w.root);
    writeFileSync(join(d, "other.md"), "# other\n");
    const app = await start({ cwd: d, root: w, bus: true });
    await app.session.executeAsync(
      `const done = arguments[0]; window.opened = [];
       window.velmo_bridge_for_testing.on_open_file((p) => window.opened.push(p)).then(() => done());`,
    );
    const second = spawn(VELMO, ["other.md"], { cwd: d, env: app.env, stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    second.stderr.on("data", (chunk) => (errors += chunk));
    // A second start that found no running instance would open a window of
    // its own and stay: that is a failure with its messages, not a hang.
    const code = await new Promise((resolve) => {
      const timer = setTimeout(() => {
        second.kill();
        resolve(`still running after 20 s`);
      }, 20000);
      second.on("exit", (status) => {
        clearTimeout(timer);
        resolve(status);
      });
    });
    expect({ code, errors }).toEqual({ code: 0, errors: expect.any(String) });
    await waitFor(async () => (await app.session.execute("return window.opened.length")) > 0, { what: "open-file" });
    expect(await app.session.execute("return window.opened")).toEqual([join(d, "other.md")]);
  });
});
