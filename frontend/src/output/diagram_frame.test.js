import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mermaid_in_frame } from "./diagram_frame.js";

const ENTRY = "/assets/diagram-frame-TEST.js";

// jsdom loads nothing: each test answers for the frame's loads itself.
function frame_parts() {
  const frame = document.querySelector("iframe.diagram-frame");
  const doc = frame.contentDocument;
  return { frame, doc, link: doc.head.querySelector("link"), script: doc.head.querySelector("script") };
}

beforeEach(() => {
  document.head.innerHTML =
    `<meta name="velmo-diagram-frame" content="${ENTRY}">` + '<link rel="stylesheet" href="/assets/index-TEST.css">';
  document.documentElement.dataset.theme = "dark";
});
afterEach(() => {
  delete document.documentElement.dataset.theme;
});

describe("the diagram frame", () => {
  it("is removed when its script fails to load, and the next diagram opens it again", async () => {
    const first = mermaid_in_frame();
    frame_parts().script.dispatchEvent(new Event("error"));
    await expect(first).rejects.toThrow(`the diagram frame could not load ${ENTRY}`);
    expect(document.querySelector("iframe.diagram-frame")).toBeNull();

    const second = mermaid_in_frame();
    const { frame, link, script } = frame_parts();
    frame.contentWindow.velmo_mermaid = { initialize: () => {}, render: async () => ({ svg: "<svg></svg>" }) };
    link.dispatchEvent(new Event("load"));
    script.dispatchEvent(new Event("load"));
    await expect(second).resolves.toBeTruthy();
  });

  it("takes the page's style sheets and the frame script, is made like the page, and serves every diagram", async () => {
    document.querySelector("iframe.diagram-frame")?.remove();
    vi.resetModules();
    const { mermaid_in_frame: fresh } = await import("./diagram_frame.js");
    const pending = fresh();
    const { frame, doc, link, script } = frame_parts();
    expect(frame.getAttribute("aria-hidden")).toBe("true");
    expect(frame.tabIndex).toBe(-1);
    expect(link.href).toBe(document.querySelector("link").href);
    expect([script.type, script.getAttribute("src")]).toEqual(["module", ENTRY]);

    const mermaid = {
      initialize: vi.fn(),
      render: vi.fn(async (id, source) => ({ svg: `<svg id="${id}">${source}</svg>` })),
    };
    frame.contentWindow.velmo_mermaid = mermaid;
    link.dispatchEvent(new Event("load"));
    script.dispatchEvent(new Event("load"));
    const drawing = await pending;

    drawing.initialize({ theme: "default", flowchart: { htmlLabels: false } });
    expect(mermaid.initialize).toHaveBeenCalledWith({ theme: "default", flowchart: { htmlLabels: false } });
    expect(await drawing.render("velmo-mermaid-1", "graph TD")).toEqual({ svg: '<svg id="velmo-mermaid-1">graph TD</svg>' });
    expect(doc.documentElement.dataset.theme).toBe("dark");

    // The theme changed since: the next diagram is drawn in the new one.
    document.documentElement.dataset.theme = "light";
    await (await fresh()).render("velmo-mermaid-2", "graph LR");
    expect(doc.documentElement.dataset.theme).toBe("light");
    expect(mermaid.render).toHaveBeenCalledTimes(2);
    expect(document.querySelectorAll("iframe.diagram-frame")).toHaveLength(1);
  });
});
