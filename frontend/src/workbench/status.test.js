import { TextSelection } from "@milkdown/kit/prose/state";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page } from "../test/page.js";
import { count_words, status_text } from "./status.js";

describe("status_text", () => {
  it.each([
    ["", "", "0 words  ·  0 characters"],
    ["one two", "", "2 words  ·  7 characters"],
    ["one two", "two", "1 selected (3 characters)  ·  2 words  ·  7 characters"],
    ["one two", " ", "2 words  ·  7 characters"],
    ["one", "", "1 word  ·  3 characters"],
    ["  a\tb\nc\u00a0d\u3000e  ", "", "5 words  ·  13 characters"],
    ["😀 é", "😀", "1 selected (2 characters)  ·  2 words  ·  4 characters"],
  ])("%j with %j selected reads %j", (text, selected, expected) => {
    expect(status_text(text, selected)).toBe(expected);
  });

  it("counts a megabyte of words", () => {
    expect(count_words("word ".repeat(200_000))).toBe(200_000);
  });
});

describe("the status bar", () => {
  let panes;
  let setup;
  let status;
  const text = () => document.getElementById("status-text").textContent;

  beforeEach(async () => {
    vi.resetModules();
    load_page();
    install_fake_native({ initial_file: () => null });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await (await import("./start.js")).start();
    panes = await import("./panes.js");
    setup = await import("../editor/setup.js");
    status = await import("./status.js");
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("starts empty and shows the version", async () => {
    expect(text()).toBe("0 words  ·  0 characters");
    await vi.waitFor(() => expect(document.getElementById("status-version").textContent).toBe("v0.6.0 (test)"));
  });

  it("counts the editor's text and selection, blocks apart and a hard break as a blank", async () => {
    const pane = panes.active_pane();
    await panes.load_document(pane, null, "one two\n\nthree  \nfour");
    const view = setup.editor_view(pane);
    status.refresh_status();
    expect(text()).toBe("4 words  ·  18 characters");
    const at = view.state.doc.textContent.indexOf("two") + 1;
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, at, at + 3)));
    status.refresh_status();
    expect(text()).toBe("1 selected (3 characters)  ·  4 words  ·  18 characters");
  });

  it("counts the source text area in source mode", async () => {
    const pane = panes.active_pane();
    pane.sourceMode = true;
    pane.sourceEl.value = "# a b";
    pane.sourceEl.setSelectionRange(2, 5);
    status.refresh_status();
    expect(text()).toBe("2 selected (3 characters)  ·  3 words  ·  5 characters");
  });

  it("refreshes 200 ms after the last request", async () => {
    vi.useFakeTimers();
    const pane = panes.active_pane();
    pane.sourceMode = true;
    pane.sourceEl.value = "a b";
    pane.sourceEl.dispatchEvent(new Event("keyup"));
    vi.advanceTimersByTime(150);
    pane.sourceEl.dispatchEvent(new Event("keyup"));
    vi.advanceTimersByTime(199);
    expect(text()).toBe("0 words  ·  0 characters");
    vi.advanceTimersByTime(1);
    expect(text()).toBe("2 words  ·  3 characters");
  });
});
