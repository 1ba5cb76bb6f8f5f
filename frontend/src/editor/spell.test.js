import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { open_text, start_page } from "../test/editor.js";
import { restored_spellcheck_mode, set_spellcheck_mode, spellcheck_dictionaries, spelling_suggestions_at } from "./spell.js";

let page;
const asked = [];
beforeAll(async () => {
  page = await start_page({
    set_spellcheck: () => null,
    spell_suggest: ({ word }) => {
      asked.push(word);
      return word === "teh" ? ["the", "tea"] : [];
    },
  });
});

beforeEach(() => {
  asked.length = 0;
  set_spellcheck_mode("both");
});

describe("modes", () => {
  it.each([
    ["off", false, "en", []],
    ["en", true, "en", ["en_US"]],
    ["it", true, "it", ["it_IT"]],
    ["both", true, "en", ["it_IT", "en_US"]],
  ])("%s: spellcheck %s, lang %s, dictionaries %j", (mode, spellcheck, lang, languages) => {
    page.native.calls.length = 0;
    set_spellcheck_mode(mode);
    expect(page.pane.editorEl.spellcheck).toBe(spellcheck);
    expect(page.pane.editorEl.lang).toBe(lang);
    expect(page.native.args_of("set_spellcheck")).toEqual([{ languages }]);
    expect(spellcheck_dictionaries()).toEqual(languages);
    expect(localStorage.getItem("spellcheck")).toBe(mode);
  });

  it("keeps both for a stored text that is no mode", () => {
    localStorage.setItem("spellcheck", "xx");
    expect(restored_spellcheck_mode()).toBe("both");
    localStorage.setItem("spellcheck", "it");
    expect(restored_spellcheck_mode()).toBe("it");
  });
});

// jsdom lays nothing out: the pointer stands at the first `at` of the text.
function click_on(view, at) {
  let pos = null;
  view.state.doc.descendants((node, offset) => {
    if (pos === null && node.isText && node.text.includes(at)) pos = offset + node.text.indexOf(at);
  });
  vi.spyOn(view, "posAtCoords").mockReturnValue({ pos, inside: -1 });
  return { clientX: 1, clientY: 1 };
}

describe("spelling_suggestions_at", () => {
  it.each([
    ["dell'anno", "nno", "anno"],
    ["e-mail", "ail", "mail"],
    ["abc123", "bc", "abc"],
    ["perché sì", "ché", "perché"],
  ])("in %j at %j asks for %j", async (markdown, at, word) => {
    const view = open_text(page.setup, page.pane, markdown);
    await spelling_suggestions_at(page.pane.editor, click_on(view, at), spellcheck_dictionaries);
    expect(asked).toEqual([word]);
  });

  it("gives the word's range and its suggestions", async () => {
    const view = open_text(page.setup, page.pane, "a teh b");
    const found = await spelling_suggestions_at(page.pane.editor, click_on(view, "eh"), spellcheck_dictionaries);
    expect(view.state.doc.textBetween(found.from, found.to)).toBe("teh");
    expect(found.suggestions).toEqual(["the", "tea"]);
  });

  it("answers null without asking inside a code block and in mode off", async () => {
    let view = open_text(page.setup, page.pane, "```\nteh\n```\n");
    expect(await spelling_suggestions_at(page.pane.editor, click_on(view, "eh"), spellcheck_dictionaries)).toBe(null);
    set_spellcheck_mode("off");
    view = open_text(page.setup, page.pane, "teh");
    expect(await spelling_suggestions_at(page.pane.editor, click_on(view, "eh"), spellcheck_dictionaries)).toBe(null);
    expect(asked).toEqual([]);
  });
});
