import { beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page } from "../test/page.js";

let native;
let about;
let update;

beforeEach(async () => {
  vi.resetModules();
  load_page();
  native = install_fake_native({ "plugin:opener|open_url": () => null });
  about = await import("./about.js");
  update = await import("./update.js");
});

const text = (id) => document.getElementById(id).textContent;

describe("show_about", () => {
  it("shows the icon, the version and no update notice", async () => {
    await about.show_about();
    expect(document.getElementById("about-dialog").open).toBe(true);
    expect(document.getElementById("about-icon").getAttribute("src")).toMatch(/128x128\.png$/);
    expect(text("about-version")).toBe("Version 0.6.0 (test)");
    expect(document.getElementById("about-update").hidden).toBe(true);
  });

  it("offers a known update as a link opened in the system's browser", async () => {
    const url = 'https://velmo.example/d/"><img src=x>';
    native.table["plugin:http|fetch"] = () => ({ status: 200, body: JSON.stringify({ version: "1.0.0", url }) });
    await update.check_for_update();
    await about.show_about();
    const link = document.querySelector("#about-update a");
    expect([link.textContent, link.getAttribute("href")]).toEqual(["Update available: 1.0.0", url]);
    expect(document.querySelector("#about-update img")).toBe(null);
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(native.args_of("plugin:opener|open_url")).toEqual([{ url }]));
  });

  it("loads the licence text on the first opening of its section, and starts collapsed", async () => {
    await about.show_about();
    const section = document.getElementById("about-license");
    expect(text("about-license-text")).toBe("");
    section.open = true;
    section.dispatchEvent(new Event("toggle"));
    await vi.waitFor(() => expect(text("about-license-text")).toMatch(/^MIT License/));
    document.getElementById("about-close").click();
    await about.show_about();
    expect(section.open).toBe(false);
  });

  it("shows nothing for the version when it cannot be read", async () => {
    native.table["plugin:app|version"] = () => {
      throw "no version";
    };
    await about.show_about();
    expect(text("about-version")).toBe("");
  });
});
