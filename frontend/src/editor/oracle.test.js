// Every example of the CommonMark specification goes through the editor and
// back: the text it writes must mean what the original meant. Meaning is the
// HTML that the editor's own parser (remark: CommonMark with the GFM and math
// extensions) makes of each side, compared after normalising.
//
// A second check compares the original's HTML with the reference CommonMark
// renderer: the only examples allowed to differ are those where one of the
// editor's extensions applies (bare URLs, "~", tables, "$"), listed below
// with the extension.
import { HtmlRenderer, Parser } from "commonmark";
import spec from "commonmark-spec";
import { remarkCtx } from "@milkdown/kit/core";
import { toHtml } from "hast-util-to-html";
import { toHast } from "mdast-util-to-hast";
import { beforeAll, describe, expect, it } from "vitest";
import { start_page } from "../test/editor.js";

const EXAMPLES = spec.tests.map((example) => ({ ...example, markdown: example.markdown.replace(/→/g, "\t") }));

// Examples whose reading differs from plain CommonMark because an extension
// applies, with the extension.
const EXTENSION_DIFFERENCES = new Map([
  [602, "GFM autolink literal: a bare URL inside angle brackets with a blank"],
  [606, "GFM autolink literal: a bare e-mail address after an escaped character"],
  [608, "GFM autolink literal: a bare URL between blanks in angle brackets"],
  [611, "GFM autolink literal: a bare URL"],
  [612, "GFM autolink literal: a bare e-mail address"],
]);

// HTML of what the editor's parser reads (its transforms of the tree after
// parsing are the editor's business, not the text's meaning).
const render = (markdown) => {
  const remark = page.pane.editor.ctx.get(remarkCtx);
  return toHtml(toHast(remark.parse(markdown), { allowDangerousHtml: true }), { allowDangerousHtml: true });
};

const reference = (markdown) => new HtmlRenderer().render(new Parser().parse(markdown));

const BLOCK_TAGS =
  "address|article|aside|blockquote|body|dd|details|div|dl|dt|figure|footer|form|h[1-6]|header|hr|html|li|main|nav|ol|p|pre|section|summary|table|tbody|td|tfoot|th|thead|tr|ul|br|input|img";

// Inline formatting that the editor holds as marks on text: compared as runs
// of text, each with the set of marks over it, since marks are sets and can
// neither nest in themselves nor keep the nesting order Markdown had. Blanks
// between two runs count as formatted with what both sides share. Links
// are marks too, told apart by target and title.
const MARK_TAGS = ["a", "del", "strong", "em"];

const attrs_of = (element) =>
  [...element.attributes]
    .map((a) => `${a.name}="${a.value.replace(/"/g, "&quot;")}"`)
    .sort()
    .join(" ");
const open_tag = (element) => {
  const attrs = attrs_of(element);
  return `<${element.localName}${attrs ? ` ${attrs}` : ""}>`;
};

// HTML in one canonical spelling: attributes sorted, text entities decoded,
// white space collapsed outside <pre> and dropped beside block tags, inline
// formatting as canonical runs.
export function normalize_html(html) {
  const template = document.createElement("template");
  // Where raw HTML leaves an element open, a final line break would land
  // inside it; renderers differ only in writing that last break.
  template.innerHTML = html.trimEnd();
  const blocks = new RegExp(`\\s*(</?(?:${BLOCK_TAGS})\\b[^>]*>)\\s*`, "g");
  return children_html(template.content, false).replace(blocks, "$1").trim();
}

function children_html(parent, in_pre) {
  const runs = [];
  collect(parent, [], runs, in_pre);
  return emit(runs);
}

function collect(parent, marks, runs, in_pre) {
  for (const child of parent.childNodes) {
    if (child.nodeType === Node.TEXT_NODE) {
      runs.push({ text: in_pre ? child.data : child.data.replace(/\s+/g, " "), marks });
    } else if (child.nodeType === Node.COMMENT_NODE) {
      runs.push({ atom: `<!--${child.data}-->`, marks });
    } else if (child.nodeType === Node.ELEMENT_NODE) {
      const tag = child.localName;
      if (MARK_TAGS.includes(tag) && !in_pre) {
        const mark = open_tag(child);
        collect(child, marks.includes(mark) ? marks : [...marks, mark], runs, in_pre);
      } else {
        const inner = children_html(tag === "template" ? child.content : child, in_pre || tag === "pre");
        runs.push({ atom: `${open_tag(child)}${inner}</${tag}>`, marks });
      }
    }
  }
}

const mark_rank = (mark) => MARK_TAGS.indexOf(/^<(\w+)/.exec(mark)[1]);
const canonical = (marks) => [...marks].sort((a, b) => mark_rank(a) - mark_rank(b) || a.localeCompare(b));

function emit(runs) {
  const merged = [];
  for (const run of runs) {
    const last = merged.at(-1);
    const marks = canonical(run.marks);
    if (run.text !== undefined && last?.text !== undefined && last.marks.join() === marks.join()) last.text += run.text;
    else if (run.text !== "") merged.push({ ...run, marks });
  }
  merged.forEach((run, i) => {
    if (run.text === undefined || run.text.trim() !== "") return;
    const before = merged[i - 1]?.marks ?? [];
    const after = merged[i + 1]?.marks ?? [];
    run.marks = before.filter((mark) => after.includes(mark));
  });
  let out = "";
  let open = [];
  for (const run of merged) {
    let keep = 0;
    while (keep < open.length && open[keep] === run.marks[keep]) keep++;
    for (const mark of open.slice(keep).reverse()) out += `</${/^<(\w+)/.exec(mark)[1]}>`;
    for (const mark of run.marks.slice(keep)) out += mark;
    open = run.marks;
    out += run.text ?? run.atom;
  }
  for (const mark of open.reverse()) out += `</${/^<(\w+)/.exec(mark)[1]}>`;
  return out;
}

let page;
beforeAll(async () => {
  page = await start_page();
});

function round_trip(markdown) {
  page.setup.load_pane_text(page.pane, markdown, true);
  return page.setup.pane_text(page.pane);
}

// The examples whose written text does not mean what the original meant.
function changed_meaning(examples) {
  const failures = [];
  for (const { number, markdown } of examples) {
    let written;
    try {
      written = round_trip(markdown);
    } catch (error) {
      failures.push({ number, markdown, error: String(error) });
      continue;
    }
    const want = normalize_html(render(markdown));
    const got = normalize_html(render(written));
    if (want !== got) failures.push({ number, markdown, written, want, got });
  }
  return failures;
}

describe("the CommonMark examples", () => {
  it("mean the same once the editor has written them back", { timeout: 120000 }, () => {
    expect(changed_meaning(EXAMPLES)).toEqual([]);
  });

  it("read as plain CommonMark except where an extension applies", { timeout: 120000 }, () => {
    const differing = EXAMPLES.filter(({ markdown }) => normalize_html(render(markdown)) !== normalize_html(reference(markdown)));
    expect(new Map(differing.map(({ number }) => [number, EXTENSION_DIFFERENCES.get(number) ?? "?"]))).toEqual(
      EXTENSION_DIFFERENCES,
    );
  });
});

// Escaped characters beside the inline content that the editor holds apart
// from the text (marks, links, inline code), at the start of a block, where
// "#" or "-" would begin a heading or a list, and inside it; in a table
// cell an unescaped "|" would end the cell.
const ESCAPES = ["\\<T>", "\\| x", "\\*x\\*", "\\_x\\_", "\\[x\\]", "\\`x\\`", "\\# x", "\\- x", "&lt;T>"];
const NEIGHBOURS = ["[l](https://e.org/l)", "`c`", "**s**"];
const CONTAINERS = {
  paragraph: (text) => `${text}\n`,
  "list item": (text) => `* ${text}\n`,
  "block quote": (text) => `> ${text}\n`,
  "table cell": (text) => `| h |\n| - |\n| ${text} |\n`,
};

describe("escaped characters", () => {
  const cases = Object.entries(CONTAINERS).flatMap(([container, wrap]) =>
    ESCAPES.flatMap((escape) =>
      NEIGHBOURS.flatMap((neighbour) => [
        { number: `${container}: ${escape} ${neighbour}`, markdown: wrap(`${escape} ${neighbour} z`) },
        { number: `${container}: a ${escape} ${neighbour}`, markdown: wrap(`a ${escape} ${neighbour}`) },
      ]),
    ),
  );

  it("keep their meaning beside links, inline code and strong text", { timeout: 120000 }, () => {
    expect(changed_meaning(cases)).toEqual([]);
  });

  it("keep their meaning in a list item that holds all three", () => {
    const markdown = "* \\[[`abc`](https://e.org/c)] - **buffer**: return MaybeLocal\\<T> (A B) [#1](https://e.org/p)\n";
    expect(changed_meaning([{ number: "list item", markdown }])).toEqual([]);
    expect(round_trip(markdown)).toContain("MaybeLocal\\<T>");
  });
});
