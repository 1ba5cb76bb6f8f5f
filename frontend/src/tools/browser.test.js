import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page, settle } from "../test/page.js";

// jsdom lays nothing out: rectangles and resize notifications are the test's.
let observers = [];
class FakeResizeObserver {
  constructor(callback) {
    this.callback = callback;
    this.watched = [];
    observers.push(this);
  }
  observe(el) {
    this.watched.push(el);
  }
  disconnect() {
    this.watched = [];
  }
}
const notify = () => observers.forEach((o) => o.watched.length && o.callback([]));

function rect(el, { left = 0, top = 0, width = 0, height = 0 }) {
  el.getBoundingClientRect = () => ({ left, top, width, height, right: left + width, bottom: top + height });
}

let native;
let browser;
let grid;
const callbacks = { on_close: vi.fn(), hide_panel: vi.fn() };
const event = (name, payload) => window.__velmo_event(name, payload);
const flush = async () => {
  for (let i = 0; i < 5; i++) await settle();
};

beforeEach(async () => {
  vi.useRealTimers();
  vi.resetModules();
  load_page();
  observers = [];
  globalThis.ResizeObserver = FakeResizeObserver;
  callbacks.on_close.mockClear();
  native = install_fake_native({
    browser_show: () => null,
    browser_bounds: () => null,
    browser_hide: () => null,
    browser_close: () => null,
    browser_nav: () => null,
    browser_go: ({ url }) => {
      if (!url.trim()) throw "empty address";
      return `https://${url.trim()}/`;
    },
  });
  browser = await import("./browser.js");
  grid = document.getElementById("terminal-grid");
  rect(document.getElementById("statusbar"), { top: 500 });
});

afterEach(() => {
  browser.close_browser_cell();
  vi.useRealTimers();
});

const open = async (address) => {
  const cell = await browser.open_browser_cell(grid, callbacks, address);
  return { cell, field: cell.querySelector(".browser-address"), host: cell.querySelector(".browser-host") };
};

describe("the cell", () => {
  it("holds the bar and the placeholder, and marks the status bar's button", async () => {
    const { cell, field } = await open();
    expect(cell.className).toBe("terminal-cell browser-cell");
    const labels = [...cell.querySelectorAll("button")].map((b) => [b.className, b.textContent, b.title]);
    expect(labels).toEqual([
      ["browser-back", "←", "Back"],
      ["browser-forward", "→", "Forward"],
      ["browser-reload", "↻", "Reload"],
      ["terminal-hide", "▾", "Hide panel (Ctrl+Shift+T)"],
      ["terminal-close", "✕", "Close browser"],
    ]);
    expect(field.placeholder).toBe("Address");
    expect(field.getAttribute("aria-label")).toBe("Address");
    expect(cell.lastElementChild.className).toBe("browser-host");
    const toggle = document.getElementById("browser-toggle");
    expect([toggle.classList.contains("active"), toggle.getAttribute("aria-pressed")]).toEqual([true, "true"]);
    cell.querySelector(".browser-reload").click();
    expect(native.args_of("browser_nav")).toEqual([{ action: "reload" }]);
    cell.querySelector(".terminal-close").click();
    expect([toggle.classList.contains("active"), toggle.getAttribute("aria-pressed")]).toEqual([false, "false"]);
    expect(browser.is_browser_open()).toBe(false);
    expect(callbacks.on_close).toHaveBeenCalledTimes(1);
    await flush();
    expect(native.names((n) => n.startsWith("browser_")).at(-1)).toBe("browser_close");
  });

  it("opens on an address, writing it unchanged once shown", async () => {
    const { field } = await open("https://Example.org");
    expect(native.args_of("browser_show")[0].url).toBe("https://Example.org");
    expect(field.value).toBe("https://Example.org");
  });

  it("opens on the blank page with an empty, focused field", async () => {
    const { field } = await open("about:blank");
    expect(native.args_of("browser_show")[0].url).toBe(null);
    expect(field.value).toBe("");
    expect(document.activeElement).toBe(field);
  });

  it("returns the open cell again and sends nothing", async () => {
    const { cell } = await open();
    const sent = native.calls.length;
    expect(await browser.open_browser_cell(grid, callbacks, "x.org")).toBe(cell);
    expect(native.calls.length).toBe(sent);
  });

  it("removes the cell when the native side refuses it", async () => {
    native.table.browser_show = () => {
      throw "ftp://x: only http and https addresses are allowed";
    };
    const cell = await browser.open_browser_cell(grid, callbacks, "ftp://x");
    expect(cell.isConnected).toBe(false);
    expect(browser.is_browser_open()).toBe(false);
    expect(callbacks.on_close).toHaveBeenCalledTimes(1);
    const toast = document.getElementById("toast");
    expect([toast.textContent, toast.dataset.kind]).toEqual(["ftp://x: only http and https addresses are allowed", "error"]);
  });
});

describe("going to an address", () => {
  it("writes the normalised answer, or keeps the typed text with an error toast", async () => {
    const { field } = await open("https://a.org/");
    field.value = "example.org";
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    await flush();
    expect(native.args_of("browser_go").at(-1)).toEqual({ url: "example.org" });
    expect(field.value).toBe("https://example.org/");
    field.value = "   ";
    await browser.browser_go_to();
    expect(field.value).toBe("   ");
    const toast = document.getElementById("toast");
    expect([toast.textContent, toast.dataset.kind]).toEqual(["empty address", "error"]);
  });
});

describe("events", () => {
  it("keep the field current, unless the user is typing in it", async () => {
    const { field } = await open("https://a.org/");
    event("browser-url", { url: "https://b.org/" });
    expect(field.value).toBe("https://b.org/");
    event("browser-url", { url: "about:blank" });
    expect(field.value).toBe("");
    field.focus();
    field.value = "typed";
    event("browser-url", { url: "https://c.org/" });
    expect(field.value).toBe("typed");
    event("browser-title", { title: "Page A" });
    expect(field.title).toBe("Page A");
  });

  it("show downloads as info or error toasts", async () => {
    await open();
    const toast = document.getElementById("toast");
    event("browser-download", { message: "Saved /d/report.csv", error: false });
    expect([toast.textContent, toast.dataset.kind]).toEqual(["Saved /d/report.csv", "info"]);
    event("browser-download", { message: "Download failed", error: true });
    expect([toast.textContent, toast.dataset.kind]).toEqual(["Download failed", "error"]);
  });
});

describe("bounds", () => {
  it("end at the status bar and are at least one pixel high", async () => {
    const { host } = await open();
    rect(host, { left: 10, top: 300, width: 400, height: 600 });
    expect(browser.browser_host_bounds()).toEqual({ x: 10, y: 300, width: 400, height: 200 });
    rect(host, { left: 10, top: 300, width: 400, height: 0 });
    expect(browser.browser_host_bounds().height).toBe(1);
  });

  it("follow each resize notification, with one more 150 ms after the last, and none while hidden", async () => {
    const { host } = await open();
    rect(host, { left: 0, top: 100, width: 300, height: 200 });
    vi.useFakeTimers();
    const sent = () => native.args_of("browser_bounds").length;
    const before = sent();
    notify();
    vi.advanceTimersByTime(40);
    notify();
    vi.advanceTimersByTime(40);
    notify();
    await vi.advanceTimersByTimeAsync(0);
    expect(sent() - before).toBe(3);
    await vi.advanceTimersByTimeAsync(149);
    expect(sent() - before).toBe(3);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent() - before).toBe(4);
    expect(native.args_of("browser_bounds").at(-1)).toEqual({ x: 0, y: 100, width: 300, height: 200 });

    browser.set_browser_visible(false);
    notify();
    await vi.advanceTimersByTimeAsync(500);
    expect(sent() - before).toBe(4);
    expect(native.names().at(-1)).toBe("browser_hide");
    browser.set_browser_visible(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(native.args_of("browser_show").at(-1)).toEqual({ url: null, x: 0, y: 100, width: 300, height: 200 });
  });
});
