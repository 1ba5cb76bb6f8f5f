import { beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page } from "../test/page.js";

let help;

beforeEach(async () => {
  vi.resetModules();
  load_page();
  install_fake_native();
  help = await import("./help.js");
});

const dialog = () => document.getElementById("help-dialog");

describe("show_help", () => {
  it("opens nothing while another dialog, the palette, is open", async () => {
    const { create_palette } = await import("./palette.js");
    create_palette(() => {}).open();
    help.show_help();
    expect(dialog().open).toBe(false);
  });

  it("shows the sections in order, keys in keyboard boxes, the macOS note last", () => {
    help.show_help();
    expect(dialog().open).toBe(true);
    const body = dialog().querySelector(".help-body");
    expect([...body.querySelectorAll("h3")].map((h) => h.textContent)).toEqual([
      "Document", "Search", "Panes and sidebar", "Code blocks", "HTTP requests (```http blocks)", "Terminal", "Zoom", "Tips",
    ]);
    const lists = body.querySelectorAll("dl.help-list");
    expect([...lists].map((l) => l.querySelectorAll("dt").length)).toEqual([11, 5, 6, 5, 9, 3, 2, 6]);
    expect(lists[2].querySelector("dt kbd").textContent).toBe("Ctrl+\\");
    expect(lists[2].querySelector("dd").textContent).toBe("Split view on or off");
    expect(body.lastElementChild.className).toBe("about-muted");
    expect(body.lastElementChild.textContent).toBe(help.HELP_FOOTNOTE);
    document.getElementById("help-close").click();
    expect(dialog().open).toBe(false);
    help.show_help();
    expect(body.querySelectorAll("h3")).toHaveLength(8);
  });
});
