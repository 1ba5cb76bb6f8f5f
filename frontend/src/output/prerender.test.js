import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import {
  find_mermaid_sources,
  highlight_code,
  page_stylesheet,
  render_diagrams,
  render_formulas,
  sanitize_svg,
  set_mathjax_loader_for_testing,
  set_mermaid_loader_for_testing,
} from "./prerender.js";

// MathJax's first load takes a while on a busy machine.
vi.setConfig({ testTimeout: 30000 });

const here = dirname(fileURLToPath(import.meta.url));
const read = (name) => readFileSync(join(here, name), "utf8");

// What the native listing answers for the texts these tests use.
const MATH = {
  "$x^2$ and $$\\frac{1}{2}$$": [
    { display: false, tex: "x^2" },
    { display: true, tex: "\\frac{1}{2}" },
  ],
  "$a$ $\\undefinedmacro$ $b$": [
    { display: false, tex: "a" },
    { display: false, tex: "\\undefinedmacro" },
    { display: false, tex: "b" },
  ],
};

let native;
beforeEach(() => {
  native = install_fake_native({
    list_math: ({ markdown }) => MATH[markdown] ?? [],
    list_code: ({ markdown }) => JSON.parse(markdown),
  });
});

describe("render formulas", () => {
  it("keys display and inline formulas by their TeX, as SVG sized in ex", async () => {
    const formulas = await render_formulas("$x^2$ and $$\\frac{1}{2}$$");
    expect(Object.keys(formulas)).toEqual(["i:x^2", "d:\\frac{1}{2}"]);
    for (const svg of Object.values(formulas)) {
      expect(svg.startsWith("<svg")).toBe(true);
      expect(svg).toMatch(/ width="[\d.]+ex"/);
    }
    expect(native.args_of("list_math")).toEqual([{ markdown: "$x^2$ and $$\\frac{1}{2}$$" }]);
  });

  it("leaves out a formula with a TeX error and keeps the others", async () => {
    expect(Object.keys(await render_formulas("$a$ $\\undefinedmacro$ $b$"))).toEqual(["i:a", "i:b"]);
  });

  it("answers nothing without loading MathJax when the text has no formula", async () => {
    const loader = vi.fn(() => import("./mathjax.js"));
    set_mathjax_loader_for_testing(loader);
    try {
      expect(await render_formulas("plain text")).toEqual({});
      expect(loader).not.toHaveBeenCalled();
    } finally {
      set_mathjax_loader_for_testing(() => import("./mathjax.js"));
    }
  });

  it("raises a failing listing to the flow", async () => {
    native.table.list_math = () => {
      throw "bad markdown";
    };
    await expect(render_formulas("$x$")).rejects.toBe("bad markdown");
  });
});

describe("render diagrams", () => {
  const rendered = [];
  beforeEach(() => {
    rendered.length = 0;
    set_mermaid_loader_for_testing(async () => ({
      initialize: () => {},
      render: async (id, source) => {
        if (source === "broken") throw new Error("Parse error");
        rendered.push([id, source]);
        return { svg: `<svg id="${id}"><text>${source.length}</text></svg>` };
      },
    }));
  });

  it.each([
    ["a block closed by a longer fence", "```mermaid\ngraph TD\n```\n````\n", ["graph TD"]],
    ["a tilde block, which a backtick line does not close", "~~~ Mermaid\na\n```\nb\n~~~~\n", ["a\n```\nb"]],
    ["a block indented by three blanks", "   ```mermaid\nx\n   ```\n", ["x"]],
    ["not a block indented by four", "    ```mermaid\nx\n    ```\n", []],
    ["not an unclosed block", "```mermaid\nx\n", []],
    ["not an empty block", "```mermaid\n  \n```\n", []],
    ["not another language", "```python\nx\n```\n", []],
  ])("finds %s", (_, markdown, sources) => {
    expect(find_mermaid_sources(markdown)).toEqual(sources);
  });

  it("renders equal contents once, one after another, and leaves out a failing one", async () => {
    const markdown = "```mermaid\n graph TD\n```\n\n```mermaid\nbroken\n```\n\n```mermaid\ngraph TD  \n```\n";
    const diagrams = await render_diagrams(markdown);
    expect(Object.keys(diagrams)).toEqual(["graph TD"]);
    expect(rendered).toEqual([["velmo-mermaid-1", "graph TD"]]);
    expect(diagrams["graph TD"]).toBe('<svg id="velmo-mermaid-1"><text>8</text></svg>');
  });
});

describe("highlight code", () => {
  const highlight = (records) => highlight_code(JSON.stringify(records));

  it("colours a python block under its language key, a NUL and the code", async () => {
    const code = "def f(): return 1\n";
    const highlights = await highlight([{ lang: "python", code }]);
    expect(Object.keys(highlights)).toEqual([`python\u0000${code}`]);
    expect(highlights[`python\u0000${code}`].startsWith('<span class="hl-keyword">def</span>')).toBe(true);
    expect(highlights[`python\u0000${code}`].endsWith("\n")).toBe(true);
  });

  it("escapes the code's text and keeps its lines", async () => {
    const code = 'if (a < b && c) {\n  s = "x";\n}\n';
    const html = Object.values(await highlight([{ lang: "js", code }]))[0];
    expect(html).toContain("&lt;");
    expect(html).toContain("&amp;&amp;");
    expect(html).toContain("&quot;x&quot;");
    expect(html.split("\n")).toHaveLength(4);
    expect(html.replace(/<[^>]*>/g, "")).toBe(code.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll('"', "&quot;"));
  });

  it("leaves out a language it does not know", async () => {
    expect(await highlight([{ lang: "no-such-language", code: "x\n" }])).toEqual({});
  });
});

describe("sanitising the SVG", () => {
  const parse = (svg) => new DOMParser().parseFromString(svg, "image/svg+xml").documentElement;
  const parts = (svg) => {
    const root = parse(svg);
    return {
      paths: [...root.querySelectorAll("path")].map((p) => p.getAttribute("d")),
      markers: [...root.querySelectorAll("marker")].map((m) => m.id),
      style: [...root.querySelectorAll("style")].map((s) => s.textContent),
      data: [...root.querySelectorAll("[data-c],[data-mml-node],[data-edge]")].length,
    };
  };

  it.each([
    ["an address with a tab in its scheme", '<svg><a href="java\tscript:x"><path d="M0 0"/></a></svg>', "script:"],
    ["an entity-written scheme", '<svg><a href="&#106;avascript:x"><path d="M0 0"/></a></svg>', "avascript"],
    ["an event handler", '<svg onload="alert(1)"><path d="M0 0"/></svg>', "onload"],
    ["a script element", "<svg><script>alert(1)</script><path d=\"M0 0\"/></svg>", "<script"],
    ["a foreign object", "<svg><foreignObject><div>x</div></foreignObject><path d=\"M0 0\"/></svg>", "foreignObject"],
  ])("drops %s", async (_, svg, gone) => {
    const clean = await sanitize_svg(svg);
    expect(clean).not.toContain(gone);
    expect(clean).toContain('d="M0 0"');
  });

  it.each(["fixtures/mathjax.svg", "fixtures/flowchart.svg"])("keeps %s whole", async (name) => {
    const svg = read(name).trim();
    const clean = await sanitize_svg(svg);
    expect(parts(clean)).toEqual(parts(svg));
    expect(parse(clean).getAttribute("xmlns")).toBe("http://www.w3.org/2000/svg");
  });

  it("cleans the formulas MathJax writes from the document's TeX", async () => {
    native.table.list_math = () => [{ display: false, tex: "\\href{java\tscript:alert(1)}{y}" }];
    const [svg] = Object.values(await render_formulas("$\\href{...}{y}$"));
    expect(svg.startsWith("<svg")).toBe(true);
    expect(svg).not.toContain("script:");
  });
});

describe("the page stylesheet", () => {
  let style;
  beforeEach(() => {
    style = document.createElement("style");
    style.textContent = read("../styles/themes.css");
    document.head.append(style);
  });
  afterEach(() => {
    style.remove();
    document.documentElement.removeAttribute("data-theme");
  });

  it("holds the theme's properties, then the export's rules", () => {
    const css = page_stylesheet();
    expect(css.startsWith(":root { --bg: #fff; --fg: #333;")).toBe(true);
    const [root, rules] = [css.slice(0, css.indexOf(" }\n") + 3), css.slice(css.indexOf(" }\n") + 3)];
    expect(root.match(/--[\w-]+: /g)).toHaveLength(17);
    expect(root).toContain("--font-mono: ");
    expect(rules).toBe(read("export_css.golden"));
  });

  it("carries the dark theme's colours", () => {
    document.documentElement.setAttribute("data-theme", "night");
    expect(page_stylesheet().startsWith(":root { --bg: #1e1e1e;")).toBe(true);
  });
});
