import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page, key, settle } from "../test/page.js";

let menu_module;
const window_size = { width: window.innerWidth, height: window.innerHeight };

beforeEach(async () => {
  vi.resetModules();
  load_page();
  install_fake_native();
  menu_module = await import("./context_menu.js");
});

afterEach(() => {
  window.innerWidth = window_size.width;
  window.innerHeight = window_size.height;
});

const menu = () => document.getElementById("context-menu");

// jsdom lays nothing out: every element of the menu gets the given box.
function boxes(sizes) {
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function box() {
    const { left = 0, top = 0, width = 0, height = 0 } = sizes(this) ?? {};
    return { left, top, width, height, right: left + width, bottom: top + height, x: left, y: top };
  });
}

describe("placing", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    // window, menu, pointer → left, top
    [[1000, 760], [240, 300], [990, 750], [756, 456]],
    [[1000, 760], [240, 300], [100, 50], [100, 50]],
    [[640, 480], [240, 600], [630, 470], [396, 4]],
    [[200, 300], [240, 100], [150, 10], [4, 10]],
  ])("in a %o window a %o menu opened at %o stays inside at %o", (size, [width, height], [x, y], [left, top]) => {
    [window.innerWidth, window.innerHeight] = size;
    boxes((element) => (element === menu() ? { width, height } : null));
    menu_module.show_context_menu([{ label: "One", run: () => {} }], x, y);
    expect([menu().style.left, menu().style.top]).toEqual([`${left}px`, `${top}px`]);
  });

  it.each([
    ["to the right", 300, "318px"],
    ["to the left when it would pass the right edge", 800, "598px"],
  ])("opens a submenu %s", (_, entry_left, left) => {
    [window.innerWidth, window.innerHeight] = [1000, 760];
    boxes((element) => {
      if (element.classList.contains("sub-menu")) return { width: 200, height: 100 };
      if (element.closest?.(".sub") && element.tagName === "BUTTON") return { left: entry_left, top: 740, width: 20, height: 20 };
      return null;
    });
    menu_module.show_context_menu([{ label: "Alert", items: [{ label: "Note", alert: "note", run: () => {} }] }], 0, 0);
    const sub = menu().querySelector(".sub-menu");
    menu().querySelector(".sub").dispatchEvent(new MouseEvent("mouseenter"));
    expect(sub.hidden).toBe(false);
    // The top is kept 4 px above the window's bottom edge.
    expect([sub.style.left, sub.style.top]).toEqual([left, "656px"]);
    expect(sub.querySelector("button").dataset.alert).toBe("note");
    menu().querySelector(".sub").dispatchEvent(new MouseEvent("mouseleave"));
    expect(sub.hidden).toBe(true);
  });
});

describe("items", () => {
  it("renders separators, titles, rows and buttons with their hints", () => {
    menu_module.show_context_menu(
      [
        { title: "Suggestions" },
        { label: "word", run: () => {} },
        { separator: true },
        { row: [{ label: "Cut", hint: "Ctrl+X", run: () => {} }, { label: "Copy", run: () => {} }] },
      ],
      0,
      0,
    );
    expect([...menu().children].map((el) => [el.tagName, el.className, el.textContent])).toEqual([
      ["DIV", "title", "Suggestions"],
      ["BUTTON", "", "word"],
      ["HR", "", ""],
      ["DIV", "row", "CutCtrl+XCopy"],
    ]);
    expect(menu().querySelector("kbd").textContent).toBe("Ctrl+X");
  });

  it("hides the menu before the action runs, and shows a failing action as an error toast", async () => {
    const seen = [];
    menu_module.show_context_menu(
      [
        { label: "Run", run: () => seen.push(menu().hidden) },
        {
          label: "Fail",
          run: async () => {
            throw "it failed";
          },
        },
      ],
      0,
      0,
    );
    menu().querySelector("button").click();
    expect(seen).toEqual([true]);
    expect(menu().children).toHaveLength(0);
    menu_module.show_context_menu([{ label: "Fail", run: () => Promise.reject("it failed") }], 0, 0);
    menu().querySelector("button").click();
    await settle();
    const toast = document.getElementById("toast");
    expect([toast.textContent, toast.dataset.kind]).toEqual(["it failed", "error"]);
  });
});

describe("closing", () => {
  it.each([
    ["Escape", () => key(document.body, "Escape")],
    ["a press outside", () => document.body.dispatchEvent(new Event("pointerdown", { bubbles: true }))],
    ["the window losing the focus", () => window.dispatchEvent(new Event("blur"))],
    ["a resize", () => window.dispatchEvent(new Event("resize"))],
  ])("hides on %s", (_, act) => {
    menu_module.show_context_menu([{ label: "One", run: () => {} }], 0, 0);
    menu().querySelector("button").dispatchEvent(new Event("pointerdown", { bubbles: true }));
    expect(menu().hidden).toBe(false);
    act();
    expect([menu().hidden, menu().children.length]).toEqual([true, 0]);
  });

  it("keeps the editor's focus while a menu button is pressed", () => {
    menu_module.show_context_menu([{ label: "One", run: () => {} }], 0, 0);
    const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    menu().querySelector("button").dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
  });
});

describe("the page-wide rule", () => {
  it.each([
    ["an input", "input", false],
    ["a text area", "textarea", false],
    ["anything else", "div", true],
  ])("on %s the web view's own menu is prevented: %s", (_, tag, prevented) => {
    menu_module.install_page_context_menu();
    const element = document.createElement(tag);
    document.body.append(element);
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    element.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(prevented);
  });
});
