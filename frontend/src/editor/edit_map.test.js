import { fromMarkdown } from "mdast-util-from-markdown";
import { describe, expect, it } from "vitest";
import { EditMap, moved_events_for_testing } from "./edit_map.js";

// The edits applied one at a time from the last, as the shipped map did.
function applied_one_by_one(events, edits) {
  const result = [...events];
  const merged = new Map();
  for (const [at, remove, add, before] of edits) {
    const existing = merged.get(at);
    if (!existing) merged.set(at, [at, remove, [...add]]);
    else {
      existing[1] += remove;
      existing[2] = before ? [...add, ...existing[2]] : [...existing[2], ...add];
    }
  }
  const sorted = [...merged.values()].filter(([, remove, add]) => remove > 0 || add.length > 0).sort((a, b) => b[0] - a[0]);
  for (const [at, remove, add] of sorted) result.splice(at, remove, ...add);
  return result;
}

describe("the tokenizer's edit map", () => {
  const events = [..."abcdefghij"];
  it.each([
    { name: "nothing", edits: [] },
    { name: "an insertion near the end", edits: [[8, 0, ["X", "Y"]]] },
    { name: "a removal at the start", edits: [[0, 3, []]] },
    { name: "the exits moved before the flow", edits: [[6, 0, ["h", "i", "j"]], [7, 3, []]] },
    { name: "edits in any order", edits: [[9, 1, ["Z"]], [2, 0, ["X"]], [5, 2, []]] },
    { name: "two at one index, one before", edits: [[4, 1, ["X"]], [4, 0, ["Y"], true], [4, 1, ["W"]]] },
    { name: "an insertion at the end", edits: [[10, 0, ["X"]]] },
  ])("applies $name as the edits one by one would", ({ edits }) => {
    const map = new EditMap();
    for (const [at, remove, add, before] of edits) (before ? map.addBefore : map.add).call(map, at, remove, [...add]);
    const list = [...events];
    map.consume(list);
    expect(list).toEqual(applied_one_by_one(events, edits));
    map.consume(list);
    expect(list).toEqual(applied_one_by_one(events, edits));
  });

  it("copies events in proportion to the text, not to its square", () => {
    const text = (sections) =>
      Array.from({ length: sections }, (_, i) => `Paragraph ${i}\n\n- one\n- two\n\n> quoted\n\nTitle\n===`).join("\n\n");
    const moved = (sections) => {
      const before = moved_events_for_testing();
      fromMarkdown(text(sections));
      return moved_events_for_testing() - before;
    };
    const small = moved(200);
    expect(small).toBeGreaterThan(0);
    expect(moved(800) / small).toBeLessThan(4.5);
  }, 60000);
});
