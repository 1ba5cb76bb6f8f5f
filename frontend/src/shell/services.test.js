import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const bridge = vi.hoisted(() => ({ dialog_ask: vi.fn() }));
vi.mock("./bridge.js", async (original) => ({ ...(await original()), ...bridge }));

const services = await import("./services.js");
const { STORAGE_KEYS, any_dialog_open, ask, confirm_danger, confirm_discard, read_pref, show_toast, write_pref } = services;

describe("native questions", () => {
  it("asks before discarding with the warning and the two labels, titled Velmo", async () => {
    bridge.dialog_ask.mockResolvedValueOnce(false);
    await expect(confirm_discard("a.md has unsaved changes. Discard them?")).resolves.toBe(false);
    expect(bridge.dialog_ask).toHaveBeenLastCalledWith("a.md has unsaved changes. Discard them?", {
      title: "Velmo",
      kind: "warning",
      okLabel: "Discard",
      cancelLabel: "Cancel",
    });
    bridge.dialog_ask.mockResolvedValueOnce(true);
    await expect(ask("Reload?", { kind: "info" })).resolves.toBe(true);
    expect(bridge.dialog_ask).toHaveBeenLastCalledWith("Reload?", { title: "Velmo", kind: "info" });
  });
});

describe("show_toast", () => {
  let toast;
  beforeEach(() => {
    vi.useFakeTimers();
    toast = document.createElement("div");
    toast.id = "toast";
    toast.hidden = true;
    document.body.append(toast);
  });
  afterEach(() => {
    vi.runOnlyPendingTimers();
    vi.useRealTimers();
    toast.remove();
  });

  it("keeps only the second of two quick messages, timed from its own arrival", () => {
    show_toast("first", "info", 3000);
    vi.advanceTimersByTime(2000);
    show_toast("second", "info", 3000);
    expect(toast.textContent).toBe("second");
    vi.advanceTimersByTime(2999);
    expect(toast.hidden).toBe(false);
    vi.advanceTimersByTime(1);
    expect(toast.hidden).toBe(true);
  });

  it("keeps an error at least 8000 ms", () => {
    show_toast("broken", "error", 3500);
    expect(toast.dataset.kind).toBe("error");
    vi.advanceTimersByTime(7999);
    expect(toast.hidden).toBe(false);
    vi.advanceTimersByTime(1);
    expect(toast.hidden).toBe(true);
  });

  it("keeps a duration of 0 until the next message, whose timer then hides it", () => {
    show_toast("Generating PDF...", "info", 0);
    vi.advanceTimersByTime(60_000);
    expect(toast.hidden).toBe(false);
    show_toast("PDF saved: a.pdf");
    expect(toast.dataset.kind).toBe("info");
    vi.advanceTimersByTime(3500);
    expect(toast.hidden).toBe(true);
  });

  it("does nothing without the element", () => {
    toast.remove();
    expect(() => show_toast("x")).not.toThrow();
  });
});

describe("confirm_danger", () => {
  let opener;
  let page_escapes;
  const on_page_key = (event) => {
    if (event.key === "Escape") page_escapes += 1;
  };
  const press = (key, shiftKey = false) =>
    document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key, shiftKey, bubbles: true }));
  const buttons = () => [...document.querySelectorAll(".confirm-buttons button")];

  beforeEach(() => {
    page_escapes = 0;
    opener = document.createElement("button");
    document.body.append(opener);
    opener.focus();
    document.addEventListener("keydown", on_page_key);
    window.addEventListener("keydown", on_page_key);
  });
  afterEach(() => {
    document.removeEventListener("keydown", on_page_key);
    window.removeEventListener("keydown", on_page_key);
    opener.remove();
  });

  it("starts on Cancel, cycles with Tab and resolves false on Escape unseen by the page", async () => {
    const answer = confirm_danger("Move a.md to the trash?", "Delete");
    const [cancel, danger] = buttons();
    expect(cancel.textContent).toBe("Cancel");
    expect(danger.textContent).toBe("Delete");
    expect(danger.className).toBe("danger");
    expect(document.querySelector(".confirm-box").getAttribute("role")).toBe("alertdialog");
    expect(document.activeElement).toBe(cancel);
    press("Tab");
    expect(document.activeElement).toBe(danger);
    press("Tab");
    expect(document.activeElement).toBe(cancel);
    press("Tab", true);
    expect(document.activeElement).toBe(danger);
    press("Escape");
    await expect(answer).resolves.toBe(false);
    expect(page_escapes).toBe(0);
    expect(document.querySelector(".confirm-overlay")).toBeNull();
    expect(document.activeElement).toBe(opener);
    press("Escape");
    expect(page_escapes).toBe(2);
  });

  it.each([
    ["the danger button", () => buttons()[1].click(), true],
    ["Cancel", () => buttons()[0].click(), false],
    ["a press on the overlay", () => document.querySelector(".confirm-overlay").dispatchEvent(new MouseEvent("mousedown", { bubbles: true })), false],
  ])("resolves for %s and gives the focus back", async (_, act, expected) => {
    const answer = confirm_danger("Move 2 files to the trash?", "Delete");
    act();
    await expect(answer).resolves.toBe(expected);
    expect(document.querySelector(".confirm-overlay")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("keeps the box open on a press inside it", async () => {
    const answer = confirm_danger("x", "Delete");
    document.querySelector(".confirm-box p").dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(document.querySelector(".confirm-overlay")).not.toBeNull();
    buttons()[1].click();
    await expect(answer).resolves.toBe(true);
  });
});

describe("any_dialog_open", () => {
  it("is true only while a dialog is open", () => {
    const dialog = document.createElement("dialog");
    document.body.append(dialog);
    expect(any_dialog_open()).toBe(false);
    dialog.setAttribute("open", "");
    expect(any_dialog_open()).toBe(true);
    dialog.remove();
  });
});

describe("preferences", () => {
  const defaults = {
    theme: "auto",
    autosave: "true",
    remoteImages: "false",
    spellcheck: "both",
    httpEnv: "",
    sidebarWidth: "260",
    recentFolders: "[]",
    terminalFontSize: "13",
    splitPercent: "50",
    zoom: "1",
    "sidebar-zoom": "1",
  };
  afterEach(() => {
    vi.restoreAllMocks();
    window.localStorage.clear();
  });

  it("lists the twelve keys with their defaults", () => {
    expect(Object.keys(STORAGE_KEYS).sort()).toEqual([...Object.keys(defaults), "terminalHeight"].sort());
    for (const [key, value] of Object.entries(defaults)) expect(read_pref(key)).toBe(value);
    expect(read_pref("terminalHeight")).toBe(String(Math.round(window.innerHeight * 0.32)));
  });

  it("stores numbers, switches and lists as text", () => {
    write_pref("zoom", 1.25);
    write_pref("autosave", false);
    write_pref("recentFolders", ["/a", "/b"]);
    expect(window.localStorage.getItem("zoom")).toBe("1.25");
    expect(read_pref("autosave")).toBe("false");
    expect(JSON.parse(read_pref("recentFolders"))).toEqual(["/a", "/b"]);
  });

  it("ignores keys outside the table", () => {
    write_pref("nope", "1");
    expect(window.localStorage.getItem("nope")).toBeNull();
    expect(read_pref("nope")).toBeNull();
  });

  it.each([
    ["every access throws", () => {
      vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => { throw new Error("denied"); });
      vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => { throw new Error("quota"); });
    }],
    ["storage itself is unavailable", () => {
      vi.spyOn(window, "localStorage", "get").mockImplementation(() => { throw new Error("SecurityError"); });
    }],
  ])("falls back to defaults when %s, silently", (_, break_storage) => {
    window.localStorage.setItem("theme", "night");
    break_storage();
    const warn = vi.spyOn(console, "warn");
    const error = vi.spyOn(console, "error");
    for (const [key, value] of Object.entries(defaults)) expect(read_pref(key)).toBe(value);
    expect(() => write_pref("theme", "slate")).not.toThrow();
    expect(warn).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
    vi.restoreAllMocks();
    expect(read_pref("theme")).toBe("night");
  });
});
