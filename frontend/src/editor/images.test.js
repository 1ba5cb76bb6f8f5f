import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { start_page } from "../test/editor.js";
import {
  create_image_node,
  image_display_url,
  image_url_cache,
  import_dropped_images,
  pasted_image_name,
  remote_image_placeholder,
  remote_images,
  restore_remote_images,
  revoke_image_urls,
  upload_pasted_images,
} from "./images.js";

let page;
let made = 0;
const toast = () => document.getElementById("toast");
const calls = (name) => page.native.calls.filter((c) => c.name === name);

beforeAll(async () => {
  page = await start_page();
});

beforeEach(() => {
  revoke_image_urls();
  page.native.calls.length = 0;
  toast().hidden = true;
  toast().textContent = "";
  URL.createObjectURL = vi.fn(() => `blob:velmo/${++made}`);
  URL.revokeObjectURL = vi.fn();
  Object.assign(page.native.table, {
    read_image_file: () => [1, 2, 3],
    fetch_remote_image: () => [4, 5],
    save_asset: () => "assets/saved.png",
    import_asset: ({ src }) => `assets/${src.split("/").pop()}`,
  });
});

afterEach(() => {
  localStorage.removeItem("remoteImages");
  restore_remote_images();
});

const file = (name, type, bytes = [1]) => new File([new Uint8Array(bytes)], name, { type });

describe("image_display_url", () => {
  it.each([
    ["assets/x.png", "/docs/note.md", "/docs/assets/x.png"],
    ["file:///tmp/y.gif", "/docs/note.md", "/tmp/y.gif"],
    ["FILE:///tmp/z.webp", null, "/tmp/z.webp"],
    ["pics/My%20Pic.png", "/docs/note.md", "/docs/pics/My Pic.png"],
    ["C:\\pics\\a.jpg", null, "C:\\pics\\a.jpg"],
  ])("%s in %s is read from %s", async (source, doc, path) => {
    expect(await image_display_url(source, doc)).toMatch(/^blob:velmo\//);
    expect(calls("read_image_file").map((c) => c.args.path)).toEqual([path]);
  });

  it.each([
    ["assets/x.png", null, "a relative source without a document"],
    ["data:image/png;base64,AAAA", "/docs/note.md", "a data address"],
    ["BLOB:velmo/old", "/docs/note.md", "an object address"],
    ["assets/x.tiff", "/docs/note.md", "an unknown extension"],
  ])("keeps %s unchanged (%s)", async (source, doc) => {
    expect(await image_display_url(source, doc)).toBe(source);
    expect(page.native.calls).toEqual([]);
  });

  it("reads a path once and keeps the source when the read fails", async () => {
    const first = await image_display_url("assets/x.png", "/docs/note.md");
    expect(await image_display_url("/docs/assets/x.png", null)).toBe(first);
    expect(calls("read_image_file")).toHaveLength(1);
    page.native.table.read_image_file = () => {
      throw "gone";
    };
    expect(await image_display_url("assets/none.png", "/docs/note.md")).toBe("assets/none.png");
  });

  it("shows remote images only when switched on, and retries a failed fetch", async () => {
    expect(await image_display_url("https://example.test/a.png", null)).toBe(remote_image_placeholder);
    expect(calls("fetch_remote_image")).toEqual([]);
    localStorage.setItem("remoteImages", "true");
    restore_remote_images();
    page.native.table.fetch_remote_image = () => {
      throw "HTTP 404 Not Found";
    };
    expect(await image_display_url("HTTPS://example.test/a.png", null)).toBe(remote_image_placeholder);
    page.native.table.fetch_remote_image = () => [1];
    expect(await image_display_url("HTTPS://example.test/a.png", null)).toMatch(/^blob:/);
    expect(await image_display_url("HTTPS://example.test/a.png", null)).toMatch(/^blob:/);
    expect(calls("fetch_remote_image")).toHaveLength(2);
  });

  it("revoke_image_urls revokes every address and empties the cache", async () => {
    const a = await image_display_url("/a.png", null);
    const b = await image_display_url("/b.png", null);
    revoke_image_urls();
    expect(URL.revokeObjectURL.mock.calls.map((c) => c[0])).toEqual([a, b]);
    expect(image_url_cache.size).toBe(0);
  });

  it("the placeholder is the blocked-image picture", () => {
    const svg = decodeURIComponent(remote_image_placeholder.slice("data:image/svg+xml;utf8,".length));
    expect(svg).toContain('width="320" height="64"');
    expect(svg).toContain('fill="#8883"');
    expect(svg).toContain('x="12" y="38"');
    expect(svg).toContain("Remote image blocked (File &gt; Remote images)");
  });
});

describe("pasted_image_name", () => {
  const at = new Date(Date.UTC(2026, 11, 14, 12, 0, 0));
  it.each([
    ["image.png", "image/png", "image-20261214120000.png"],
    ["IMAGE.JPG", "image/jpeg", "image-20261214120000.jpg"],
    ["Diagram.PNG", "image/png", "Diagram.PNG"],
    ["image.my-png", "image/png", "image.my-png"],
    ["", "image/svg+xml", "image-20261214120000.svg"],
    ["", "image", "image-20261214120000.png"],
  ])("%s (%s) → %s", (name, type, expected) => {
    expect(pasted_image_name({ name, type }, at)).toBe(expected);
  });
});

describe("inserting", () => {
  const schema = () => page.view().state.schema;

  it("sends the pasted bytes with both headers encoded", async () => {
    const nodes = await upload_pasted_images([file("Diagram.PNG", "image/png", [7, 8])], schema(), "/my docs/n.md");
    expect(nodes.map((n) => [n.type.name, n.attrs.src])).toEqual([["image-block", "assets/saved.png"]]);
    const [call] = calls("save_asset");
    expect([...call.args]).toEqual([7, 8]);
    expect(call.headers).toMatchObject({ "x-doc-dir": "%2Fmy%20docs", "x-file-name": "Diagram.PNG" });
  });

  it("ignores files that are not images, silently", async () => {
    expect(await upload_pasted_images([file("a.pdf", "application/pdf")], schema(), "/d/n.md")).toEqual([]);
    expect(calls("save_asset")).toEqual([]);
    expect(toast().hidden).toBe(true);
  });

  it("stops at the first failing file with its message", async () => {
    let n = 0;
    page.native.table.save_asset = () => {
      n += 1;
      if (n === 2) throw "image too large (max 50 MB)";
      return `assets/${n}.png`;
    };
    const files = ["1.png", "2.png", "3.png"].map((name) => file(name, "image/png"));
    const nodes = await upload_pasted_images(files, schema(), "/d/n.md");
    expect(nodes.map((node) => node.attrs.src)).toEqual(["assets/1.png"]);
    expect(n).toBe(2);
    expect(toast().textContent).toBe("image too large (max 50 MB)");
  });

  it("needs a saved document", async () => {
    expect(await upload_pasted_images([file("image.png", "image/png")], schema(), null)).toEqual([]);
    expect(toast().textContent).toBe("Save the document before inserting images");
    toast().textContent = "";
    expect(await import_dropped_images(["/x/a.png"], schema(), null)).toEqual([]);
    expect(toast().textContent).toBe("Save the document before inserting images");
  });

  it("imports only the dropped images", async () => {
    const nodes = await import_dropped_images(["/x/a.png", "/x/b.txt"], schema(), "/d/n.md");
    expect(nodes.map((node) => node.attrs.src)).toEqual(["assets/a.png"]);
    expect(calls("import_asset").map((c) => c.args)).toEqual([{ src: "/x/a.png", docDir: "/d" }]);
    expect(await import_dropped_images(["/x/b.txt"], null, null)).toEqual([]);
    expect(toast().hidden).toBe(true);
  });

  it("create_image_node fills source, alt and caption; null without an image type", () => {
    const node = create_image_node(schema(), "assets/a.png", "A");
    expect(node.attrs).toMatchObject({ src: "assets/a.png", alt: "A", caption: "A" });
    expect(create_image_node({ nodes: {} }, "x")).toBeNull();
  });

  it("insert_image picks a file and puts an image block at the selection", async () => {
    page.native.table["plugin:dialog|open"] = (args) => {
      expect(args.filters).toEqual([{ name: "Images", extensions: ["png", "jpg", "jpeg", "gif", "webp", "svg"] }]);
      return "/pics/cat.png";
    };
    page.pane.path = "/d/n.md";
    const { run_action } = await import("../workbench/actions.js");
    await run_action("insert_image");
    const names = [];
    page.view().state.doc.descendants((n) => {
      if (n.type.name === "image-block") names.push(n.attrs.src);
    });
    expect(names).toContain("assets/cat.png");
    page.pane.path = null;
    await run_action("insert_image");
    expect(toast().textContent).toBe("Save the document before inserting images");
  });

  it("remote_images flips the switch, says so and stores it", () => {
    remote_images();
    expect(toast().textContent).toBe("Remote images on: reopen the document to apply");
    expect(localStorage.getItem("remoteImages")).toBe("true");
    remote_images();
    expect(toast().textContent).toBe("Remote images off: reopen the document to apply");
    expect(localStorage.getItem("remoteImages")).toBe("false");
  });
});
