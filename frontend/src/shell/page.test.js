import { describe, expect, it } from "vitest";
import { page_ready } from "./page.js";

describe("page_ready", () => {
  it("marks the document as started", () => {
    page_ready(document);
    expect(document.documentElement.dataset.velmo).toBe("ready");
  });
});
