import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "./bridge.js";

// A stand-in for the shell's ipc scheme: records requests, answers from a table.
function shell(answers = {}) {
  const calls = [];
  const fetch = vi.fn(async (url, init) => {
    const name = decodeURIComponent(url.slice("ipc://localhost/".length));
    calls.push({ url, name, init });
    const answer = answers[name] ?? { status: 200, type: "application/json", body: "null" };
    return new Response(answer.body, { status: answer.status, headers: { "Content-Type": answer.type } });
  });
  vi.stubGlobal("fetch", fetch);
  return calls;
}

afterEach(() => vi.unstubAllGlobals());

describe("invoke", () => {
  it("posts JSON arguments to the encoded command name", async () => {
    const calls = shell({ list_dir: { status: 200, type: "application/json", body: '[{"name":"a"}]' } });
    await expect(bridge.invoke("list_dir", { path: "/d" })).resolves.toEqual([{ name: "a" }]);
    await bridge.invoke("plugin:window|set_title", { title: "x" });
    expect(calls[0].url).toBe("ipc://localhost/list_dir");
    expect(calls[0].init.method).toBe("POST");
    expect(calls[0].init.body).toBe('{"path":"/d"}');
    expect(calls[0].init.headers["Content-Type"]).toBe("application/json");
    expect(calls[1].url).toBe("ipc://localhost/plugin%3Awindow%7Cset_title");
  });

  it("sends raw bytes with their headers and gets bytes back", async () => {
    const calls = shell({ save_asset: { status: 200, type: "application/octet-stream", body: new Uint8Array([1, 2, 255]) } });
    const body = new Uint8Array([9, 8]);
    const answer = await bridge.invoke("save_asset", body, { "x-doc-dir": "%2Fd", "x-file-name": "a.png" });
    expect(answer).toBeInstanceOf(Uint8Array);
    expect([...answer]).toEqual([1, 2, 255]);
    expect(calls[0].init.body).toBe(body);
    expect(calls[0].init.headers).toEqual({
      "Content-Type": "application/octet-stream",
      "x-doc-dir": "%2Fd",
      "x-file-name": "a.png",
    });
  });

  it.each([
    ["a JSON string", { status: 400, type: "application/json", body: '"notes.md: path not allowed"' }, "notes.md: path not allowed"],
    ["a refusal", { status: 403, type: "application/json", body: '"request refused"' }, "request refused"],
    ["plain text", { status: 500, type: "text/plain", body: "broken" }, "broken"],
    ["an empty body", { status: 500, type: "text/plain", body: "" }, "nope: failed with status 500"],
  ])("rejects with the message text of %s", async (_, answer, message) => {
    shell({ nope: answer });
    await expect(bridge.invoke("nope")).rejects.toBe(message);
  });

  it("rejects with the text of a network failure", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("Load failed"))));
    await expect(bridge.invoke("list_dir", { path: "/" })).rejects.toBe("Load failed");
  });
});

describe("listen", () => {
  let calls;
  beforeEach(() => {
    calls = shell();
  });

  it("subscribes once per event and delivers payloads until unlistened", async () => {
    const got = [];
    const a = await bridge.listen("menu", (p) => got.push(["a", p]));
    const b = await bridge.listen("menu", (p) => got.push(["b", p]));
    window.__velmo_event("menu", "new");
    window.__velmo_event("other", "ignored");
    await a();
    await a();
    window.__velmo_event("menu", "open");
    await b();
    window.__velmo_event("menu", "lost");
    expect(got).toEqual([["a", "new"], ["b", "new"], ["b", "open"]]);
    expect(calls.map((c) => [c.name, JSON.parse(c.init.body).event])).toEqual([
      ["plugin:event|listen", "menu"],
      ["plugin:event|unlisten", "menu"],
    ]);
  });

  it("keeps other listeners when one throws", async () => {
    const got = [];
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const u1 = await bridge.listen("term-data", () => {
      throw new Error("bad");
    });
    const u2 = await bridge.listen("term-data", (p) => got.push(p));
    window.__velmo_event("term-data", { slot: 0 });
    expect(got).toEqual([{ slot: 0 }]);
    expect(errors).toHaveBeenCalled();
    await u1();
    await u2();
  });
});

describe("on_close_requested", () => {
  it("destroys the window unless a handler prevents the close", async () => {
    const calls = shell();
    let prevent = true;
    const unlisten = await bridge.on_close_requested(async (event) => {
      if (prevent) event.preventDefault();
    });
    const names = () => calls.map((c) => c.name);
    window.__velmo_event("window-close-requested", null);
    await vi.waitFor(() => expect(names()).toEqual(["plugin:event|listen"]));
    prevent = false;
    window.__velmo_event("window-close-requested", null);
    await vi.waitFor(() => expect(names()).toContain("plugin:window|destroy"));
    await unlisten();
    expect(names().at(-1)).toBe("plugin:event|unlisten");
  });
});

describe("shell operations", () => {
  it.each([
    [() => bridge.app_version(), "plugin:app|version", {}],
    [() => bridge.window_set_theme(null), "plugin:window|set_theme", { theme: "none" }],
    [() => bridge.window_set_theme("dark"), "plugin:window|set_theme", { theme: "dark" }],
    [() => bridge.dialog_ask("Discard?", { title: "Velmo", kind: "warning", okLabel: "Discard", cancelLabel: "Cancel" }),
      "plugin:dialog|message",
      { message: "Discard?", title: "Velmo", kind: "warning", okLabel: "Discard", cancelLabel: "Cancel", ask: true }],
    [() => bridge.dialog_open({ directory: true }), "plugin:dialog|open", { directory: true }],
    [() => bridge.open_url("https://example.org"), "plugin:opener|open_url", { url: "https://example.org" }],
  ])("%# sends its request", async (call, name, args) => {
    const calls = shell();
    await call();
    expect(calls[0].name).toBe(name);
    expect(JSON.parse(calls[0].init.body)).toEqual(args);
  });
});

describe("http_fetch", () => {
  it("cancels its own request when the signal aborts", async () => {
    const calls = shell();
    const controller = new AbortController();
    await bridge.http_fetch("https://velmo.example/downloads/latest.json", { connectTimeout: 5000, signal: controller.signal });
    controller.abort();
    await vi.waitFor(() => expect(calls).toHaveLength(2));
    const fetch_args = JSON.parse(calls[0].init.body);
    expect(calls[0].name).toBe("plugin:http|fetch");
    expect(fetch_args).toMatchObject({ url: "https://velmo.example/downloads/latest.json", method: "GET", connectTimeout: 5000 });
    expect(calls[1].name).toBe("plugin:http|fetch_cancel");
    expect(JSON.parse(calls[1].init.body)).toEqual({ rid: fetch_args.rid });
  });
});
