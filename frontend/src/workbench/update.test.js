import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page } from "../test/page.js";
import {
  DEFAULT_PAGE,
  FEED_URL,
  check_for_update,
  current_update,
  is_newer_version,
  is_valid_feed_version,
  parse_version,
  update_for_testing,
  version_label,
} from "./update.js";

describe("versions", () => {
  it.each([
    ["1.10", "1.9", true],
    ["1.2", "1.2.0", false],
    ["1.2.0", "1.2", false],
    ["0.6.1", "0.6.0", true],
    ["0.6.0", "0.6.1", false],
    ["2", "1.99.99", true],
    ["1.2b", "1.2", false],
  ])("%s is newer than %s: %s", (a, b, newer) => {
    expect(is_newer_version(a, b)).toBe(newer);
  });

  it.each([
    ["1.2.3", [1, 2, 3]],
    ["1.x.07", [1, 0, 7]],
    ["", [0]],
  ])("parses %j as %j", (text, parts) => {
    expect(parse_version(text)).toEqual(parts);
  });

  it.each([
    ["1", true],
    ["1.2", true],
    ["1.2.3", true],
    ["1.2.3.4", false],
    ["v1.2", false],
    ["1..2", false],
    ["1.2 ", false],
    [12, false],
  ])("takes %j from the feed: %s", (value, valid) => {
    expect(is_valid_feed_version(value)).toBe(valid);
  });
});

describe("check_for_update", () => {
  let native;
  const feed = (answer) => {
    native.table["plugin:http|fetch"] = answer;
  };
  const toast = () => document.getElementById("toast");

  beforeEach(() => {
    load_page();
    update_for_testing.reset();
    native = install_fake_native();
  });
  afterEach(() => vi.useRealTimers());

  it("asks the feed and tells of a newer version for 8 seconds", async () => {
    feed(() => ({ status: 200, body: JSON.stringify({ version: "1.0.0", url: "https://velmo.example/downloads/velmo-1.0.0.deb" }) }));
    vi.useFakeTimers();
    await check_for_update();
    expect(native.args_of("plugin:http|fetch")[0]).toMatchObject({ url: FEED_URL, method: "GET", connectTimeout: 5000 });
    expect(FEED_URL).toBe("https://velmo.example/downloads/latest.json");
    expect([toast().textContent, toast().dataset.kind, toast().hidden]).toEqual([
      "Update available: Velmo 1.0.0 (see About)", "info", false,
    ]);
    vi.advanceTimersByTime(7999);
    expect(toast().hidden).toBe(false);
    vi.advanceTimersByTime(1);
    expect(toast().hidden).toBe(true);
    expect(current_update()).toEqual({ version: "1.0.0", url: "https://velmo.example/downloads/velmo-1.0.0.deb" });
  });

  it.each([
    "https://elsewhere.example/velmo.deb",
    "https://velmo.example.evil/x",
    "javascript:alert(1)",
    42,
  ])("sends a download address %j to the default page", async (url) => {
    feed(() => ({ status: 200, body: JSON.stringify({ version: "1.0.0", url }) }));
    await check_for_update();
    expect(current_update()).toEqual({ version: "1.0.0", url: DEFAULT_PAGE });
    expect(DEFAULT_PAGE).toBe("https://velmo.example/velmo");
  });

  it.each([
    ["a failing fetch", () => { throw "https://velmo.example/downloads/latest.json: could not connect"; }],
    ["a failure status", () => ({ status: 404, body: "{}" })],
    ["a body that is not JSON", () => ({ status: 200, body: "<html>" })],
    ["an older version", () => ({ status: 200, body: JSON.stringify({ version: "0.5.9" }) })],
    ["the same version", () => ({ status: 200, body: JSON.stringify({ version: "0.6" }) })],
    ["a version with four numbers", () => ({ status: 200, body: JSON.stringify({ version: "1.2.3.4" }) })],
  ])("says nothing after %s", async (_, answer) => {
    feed(answer);
    await check_for_update();
    expect(toast().hidden).toBe(true);
    expect(current_update()).toBe(null);
  });

  it("labels the version with the build, or not at all when it cannot be read", async () => {
    expect(await version_label()).toBe("0.6.0 (test)");
    update_for_testing.reset();
    native.table["plugin:app|version"] = () => {
      throw "plugin:app|version not allowed";
    };
    expect(await version_label()).toBe("");
  });
});
