import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { beforeEach, describe, expect, it } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page, settle } from "../test/page.js";
import { install_theme_picker, set_theme } from "./themes.js";

let native;

beforeEach(() => {
  load_page();
  native = install_fake_native();
  install_theme_picker();
});

const root = document.documentElement;
const button = () => document.getElementById("theme-button");
const list = () => document.getElementById("theme-list");
const current = () => [...list().querySelectorAll(".current")].map((o) => o.dataset.themeValue);
const asked = () => native.args_of("plugin:window|set_theme").map((a) => a.theme);

describe("set_theme", () => {
  it.each([
    ["auto", null, "none", "Automatic"],
    ["github", "github", "light", "GitHub"],
    ["newsprint", "newsprint", "light", "Newsprint"],
    ["night", "night", "dark", "Night"],
    ["slate", "slate", "dark", "Slate"],
  ])("%s: data-theme %s, window theme %s, option %s marked and stored", async (name, attribute, window_theme, label) => {
    set_theme("night");
    set_theme(name);
    await settle();
    expect(root.getAttribute("data-theme")).toBe(attribute);
    expect(asked().at(-1)).toBe(window_theme);
    expect(current()).toEqual([name]);
    expect(list().querySelector('[aria-selected="true"]').dataset.themeValue).toBe(name);
    expect(button().textContent).toBe(`${label} ▾`);
    expect(localStorage.getItem("theme")).toBe(name);
  });

  it("applies an unknown name unchanged, asks for light and leaves the button's text", async () => {
    set_theme("slate");
    set_theme("sepia");
    await settle();
    expect(root.getAttribute("data-theme")).toBe("sepia");
    expect(asked().at(-1)).toBe("light");
    expect(current()).toEqual([]);
    expect(button().textContent).toBe("Slate ▾");
    expect(localStorage.getItem("theme")).toBe("sepia");
  });

  it("keeps the page's theme when the window's cannot be set", async () => {
    native.table["plugin:window|set_theme"] = () => {
      throw "set_theme not allowed";
    };
    set_theme("night");
    await settle();
    expect(root.getAttribute("data-theme")).toBe("night");
  });
});

describe("the picker", () => {
  it("opens, picks and closes; Escape and a press outside close it too", () => {
    button().click();
    expect([list().hidden, button().getAttribute("aria-expanded")]).toEqual([false, "true"]);
    expect([...list().children].map((o) => o.textContent)).toEqual(["Automatic", "GitHub", "Newsprint", "Night", "Slate"]);
    list().querySelector('[data-theme-value="newsprint"]').click();
    expect([list().hidden, button().getAttribute("aria-expanded")]).toEqual([true, "false"]);
    expect(root.dataset.theme).toBe("newsprint");
    button().click();
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    expect(list().hidden).toBe(true);
    button().click();
    document.getElementById("panes").dispatchEvent(new Event("pointerdown", { bubbles: true }));
    expect(list().hidden).toBe(true);
  });
});

describe("the style sheet", () => {
  const css = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "../styles/themes.css"), "utf8");
  const block = (selector) => {
    const at = css.indexOf(`${selector} {`);
    return at < 0 ? null : css.slice(at, css.indexOf("}", at)).split("\n").slice(1).map((l) => l.trim()).filter((l) => l.startsWith("--bg") || l.startsWith("--hl"));
  };

  it("gives the root github's colours, so any other name looks like github", () => {
    expect(block(":root")).toEqual(block(':root[data-theme="github"]'));
    expect([...css.matchAll(/\[data-theme="(\w+)"\]/g)].map((m) => m[1])).toEqual(["github", "night", "newsprint", "slate"]);
  });

  it("takes night's colours for auto on a dark system", () => {
    const dark = css.slice(css.indexOf("@media (prefers-color-scheme: dark)"));
    expect(dark.startsWith("@media (prefers-color-scheme: dark) {\n  :root:not([data-theme]) {\n    --bg: #1e1e1e;")).toBe(true);
  });
});
