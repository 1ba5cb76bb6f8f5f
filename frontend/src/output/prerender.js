// Rendering done in the page for the editor's previews and for export:
// mermaid diagrams and formulas to SVG, code to coloured HTML, and the
// stylesheet of the exported page.
//
// The native side renders none of these. Before an export the page fills
// three maps that travel with the call, keyed exactly as the native side
// looks them up: `diagrams` by a mermaid block's trimmed content, `formulas`
// by "d:" or "i:" and the TeX as `list_math` gives it, `highlights` by the
// language key, a NUL and the code as `list_code` gives it. What fails to
// render has no entry and is exported unrendered, without a word. The maps
// are built afresh for every export; the libraries stay loaded.
//
// Every SVG that enters a map goes through DOMPurify's SVG profile first:
// the exported HTML page is opened in browsers, and part of a formula's SVG
// is the document's own (MathJax writes a \href address into an `a`), so a
// script address, an event handler or a script element must not survive.
//
// mermaid is large: it comes on first use, in chunks of its own, loaded by
// the diagram frame, and is initialised once. Renderings run one after another, so
// results arrive in the order they were asked for (a block's newest code
// wins) and mermaid never sees two at once. Each rendering takes the next
// element id "velmo-mermaid-{n}", the counter raised before it.
import { invoke } from "../shell/services.js";
import { mermaid_in_frame } from "./diagram_frame.js";

let mermaid_module = null;
let rendered = 0;
let queue = Promise.resolve();

const MERMAID_SETTINGS = {
  startOnLoad: false,
  securityLevel: "strict",
  theme: "default",
  htmlLabels: false,
  flowchart: { htmlLabels: false },
  suppressErrorRendering: true,
  fontFamily: '"Open Sans", sans-serif',
};

// mermaid draws in a frame of its own (diagram_frame.js). Replaceable by
// the tests, which have no layout for mermaid to measure.
let load_mermaid = mermaid_in_frame;

export function set_mermaid_loader_for_testing(loader) {
  load_mermaid = loader;
  mermaid_module = null;
  rendered = 0;
}

function mermaid() {
  mermaid_module ??= load_mermaid().then((m) => {
    m.initialize(MERMAID_SETTINGS);
    return m;
  });
  // A failed load is tried again next time.
  mermaid_module.catch(() => (mermaid_module = null));
  return mermaid_module;
}

export function render_mermaid_svg(source) {
  const result = queue.then(async () => {
    const m = await mermaid();
    rendered += 1;
    const { svg } = await m.render(`velmo-mermaid-${rendered}`, source);
    return svg;
  });
  queue = result.catch(() => {});
  return result;
}

export const is_mermaid_language = (language) => (language ?? "").trim().toLowerCase() === "mermaid";

export const escape_html_text = (text) =>
  String(text).replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;").replaceAll('"', "&quot;");

// Fenced mermaid blocks, found in the Markdown text line by line: up to
// three blanks, three or more backticks or tildes, the word mermaid; closed
// by the same fence, or a longer one of the same character.
const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})[ \t]*mermaid/i;

export function find_mermaid_sources(markdown) {
  const lines = String(markdown).split(/\r?\n/);
  const found = new Set();
  for (let i = 0; i < lines.length; i++) {
    const open = FENCE_OPEN.exec(lines[i]);
    if (!open) continue;
    const fence = open[1];
    const close = new RegExp(`^ {0,3}${fence}${fence[0] === "`" ? "`" : "~"}*[ \\t]*$`);
    const end = lines.findIndex((line, j) => j > i && close.test(line));
    if (end < 0) continue;
    const content = lines.slice(i + 1, end).join("\n").trim();
    if (content !== "") found.add(content);
    i = end;
  }
  return [...found];
}

let load_purify = () => import("dompurify").then((m) => m.default);
let purify_module = null;

const SVG_PROFILE = { USE_PROFILES: { svg: true, svgFilters: true } };

export async function sanitize_svg(svg) {
  purify_module ??= load_purify().then((m) => (typeof m.sanitize === "function" ? m : m(window)));
  return (await purify_module).sanitize(svg, SVG_PROFILE);
}

export async function render_diagrams(markdown) {
  const diagrams = {};
  for (const source of find_mermaid_sources(markdown)) {
    try {
      const svg = await sanitize_svg(await render_mermaid_svg(source));
      if (svg.includes("<svg")) diagrams[source] = svg;
    } catch {
      // Exported as its code.
    }
  }
  return diagrams;
}

let load_mathjax = () => import("./mathjax.js");
let mathjax_module = null;

export function set_mathjax_loader_for_testing(loader) {
  load_mathjax = loader;
  mathjax_module = null;
}

function mathjax() {
  mathjax_module ??= load_mathjax();
  mathjax_module.catch(() => (mathjax_module = null));
  return mathjax_module;
}

export async function render_formulas(markdown) {
  const records = await invoke("list_math", { markdown });
  const formulas = {};
  if (!records || records.length === 0) return formulas;
  const { tex_to_svg } = await mathjax();
  for (const { display, tex } of records) {
    try {
      const markup = tex_to_svg(tex, Boolean(display));
      if (markup === null) continue;
      const svg = await sanitize_svg(markup);
      if (svg.includes("<svg")) formulas[(display ? "d:" : "i:") + tex] = svg;
    } catch {
      // Exported as its TeX.
    }
  }
  return formulas;
}

let highlighting = null;

// The language data and the highlighter, loaded once, on the first export
// that has code.
function highlighting_modules() {
  highlighting ??= Promise.all([
    import("@codemirror/language"),
    import("@codemirror/language-data"),
    import("@lezer/highlight"),
  ]).then(([language, data, lezer]) => {
    const t = lezer.tags;
    const highlighter = lezer.tagHighlighter([
      { tag: [t.keyword, t.modifier, t.controlKeyword], class: "hl-keyword" },
      { tag: [t.string, t.regexp, t.special(t.string)], class: "hl-string" },
      { tag: [t.comment, t.lineComment, t.blockComment], class: "hl-comment" },
      { tag: [t.number, t.bool, t.null, t.atom], class: "hl-number" },
      { tag: [t.function(t.variableName), t.function(t.propertyName), t.definition(t.variableName)], class: "hl-fn" },
      { tag: [t.typeName, t.className, t.namespace], class: "hl-type" },
      { tag: [t.propertyName, t.attributeName, t.tagName], class: "hl-prop" },
      { tag: [t.operator, t.punctuation], class: "hl-op" },
    ]);
    return { LanguageDescription: language.LanguageDescription, languages: data.languages, highlighter, lezer };
  });
  highlighting.catch(() => (highlighting = null));
  return highlighting;
}

// A run of code as HTML: classed runs in a span, every line break a line
// feed outside any span.
function write_run(parts, text, classes) {
  text.split("\n").forEach((line, n) => {
    if (n > 0) parts.push("\n");
    if (line === "") return;
    parts.push(classes ? `<span class="${classes}">${escape_html_text(line)}</span>` : escape_html_text(line));
  });
}

async function highlight_one(modules, lang, code) {
  const description = modules.LanguageDescription.matchLanguageName(modules.languages, lang, true);
  if (!description) return null;
  const support = description.support ?? (await description.load());
  const tree = support.language.parser.parse(code);
  const parts = [];
  let at = 0;
  modules.lezer.highlightTree(tree, modules.highlighter, (from, to, classes) => {
    if (from > at) write_run(parts, code.slice(at, from), null);
    write_run(parts, code.slice(from, to), classes);
    at = to;
  });
  if (at < code.length) write_run(parts, code.slice(at), null);
  return parts.join("");
}

export async function highlight_code(markdown) {
  const records = await invoke("list_code", { markdown });
  const highlights = {};
  if (!records || records.length === 0) return highlights;
  const modules = await highlighting_modules();
  for (const { lang, code } of records) {
    try {
      const html = await highlight_one(modules, lang, code);
      if (html !== null) highlights[`${lang}\u0000${code}`] = html;
    } catch {
      // Exported uncoloured.
    }
  }
  return highlights;
}

const PAGE_PROPERTIES = [
  "--bg", "--fg", "--muted", "--border", "--accent", "--code-bg", "--stripe-bg",
  "--hl-keyword", "--hl-string", "--hl-comment", "--hl-number", "--hl-fn", "--hl-type", "--hl-prop", "--hl-op",
  "--font-body", "--font-mono",
];

// The exported page's own rules, one after another without blanks; a
// golden file guards them byte for byte.
export const EXPORT_CSS =
  "*{box-sizing:border-box}" +
  "html{background:var(--bg)}" +
  "body{background:var(--bg);color:var(--fg);font-family:var(--font-body);margin:0;font-size:16px;line-height:1.6}" +
  ".markdown-body{word-wrap:break-word;max-width:860px;margin:0 auto;padding:48px 40px 80px}" +
  ".markdown-body>:first-child{margin-top:0}" +
  ".markdown-body p{margin:1em 0}" +
  ".markdown-body h1,.markdown-body h2,.markdown-body h3,.markdown-body h4,.markdown-body h5,.markdown-body h6" +
  "{margin:1em 0 .6em;font-weight:700;line-height:1.4}" +
  ".markdown-body h1{border-bottom:1px solid var(--border);padding-bottom:.3em;font-size:2.25em}" +
  ".markdown-body h2{border-bottom:1px solid var(--border);padding-bottom:.3em;font-size:1.75em}" +
  ".markdown-body h3{font-size:1.5em}" +
  ".markdown-body h4{font-size:1.25em}" +
  ".markdown-body h5{font-size:1em}" +
  ".markdown-body h6{color:var(--muted);font-size:1em}" +
  ".markdown-body a{color:var(--accent);text-decoration:none}" +
  ".markdown-body a:hover{text-decoration:underline}" +
  ".markdown-body hr{background:var(--border);border:0;height:2px;margin:2em 0}" +
  ".markdown-body blockquote{border-left:4px solid var(--border);color:var(--muted);margin:1em 0;padding:0 1em}" +
  ".markdown-body blockquote>:first-child{margin-top:0}" +
  ".markdown-body blockquote>:last-child{margin-bottom:0}" +
  ".markdown-body .markdown-alert{--alert:var(--accent);border-left:4px solid var(--alert);margin:1em 0;padding:0 1em}" +
  ".markdown-body .markdown-alert>:last-child{margin-bottom:0}" +
  ".markdown-body .markdown-alert-title{color:var(--alert);margin:.6em 0 .2em;font-weight:700}" +
  ".markdown-body .markdown-alert-note{--alert:#4493f8}" +
  ".markdown-body .markdown-alert-tip{--alert:#3fb950}" +
  ".markdown-body .markdown-alert-important{--alert:#ab7df8}" +
  ".markdown-body .markdown-alert-warning{--alert:#d29922}" +
  ".markdown-body .markdown-alert-caution{--alert:#f85149}" +
  ".markdown-body ul,.markdown-body ol{margin:1em 0;padding-left:2em}" +
  ".markdown-body li>p,.markdown-body li>ul,.markdown-body li>ol{margin:.25em 0}" +
  ".markdown-body li:has(>input[type=checkbox]){margin-left:-1.4em;list-style:none}" +
  ".markdown-body input[type=checkbox]{margin-right:.5em}" +
  ".markdown-body code{background:var(--code-bg);font-family:var(--font-mono);border-radius:3px;padding:.15em .4em;font-size:.9em}" +
  ".markdown-body pre{border:1px solid var(--border);background:var(--code-bg);border-radius:4px;margin:1em 0;" +
  "padding:12px 16px;font-size:.9em;line-height:1.45;overflow-x:auto}" +
  ".markdown-body pre code{font-size:inherit;background:0 0;padding:0}" +
  ".markdown-body table{border-collapse:collapse;margin:1em 0}" +
  ".markdown-body th,.markdown-body td{border:1px solid var(--border);padding:6px 13px}" +
  ".markdown-body th{font-weight:700}" +
  ".markdown-body tr:nth-child(2n) td{background:var(--stripe-bg)}" +
  ".markdown-body img{max-width:100%}" +
  ".markdown-body .hl-keyword{color:var(--hl-keyword)}" +
  ".markdown-body .hl-string{color:var(--hl-string)}" +
  ".markdown-body .hl-comment{color:var(--hl-comment);font-style:italic}" +
  ".markdown-body .hl-number{color:var(--hl-number)}" +
  ".markdown-body .hl-fn{color:var(--hl-fn)}" +
  ".markdown-body .hl-type{color:var(--hl-type)}" +
  ".markdown-body .hl-prop{color:var(--hl-prop)}" +
  ".markdown-body .hl-op{color:var(--hl-op)}" +
  ".markdown-body .footnotes{border-top:1px solid var(--border);color:var(--muted);margin-top:2em;padding-top:1em;font-size:.9em}" +
  ".markdown-body .math-display{text-align:center;margin:1em 0;display:block;overflow-x:auto}" +
  ".markdown-body .math svg{max-width:100%}" +
  ".markdown-body figure.diagram{text-align:center;margin:1em 0}" +
  ".markdown-body figure.diagram svg{max-width:100%;height:auto}" +
  "@media print{.markdown-body{max-width:none;padding:0}pre,table,blockquote,img{break-inside:avoid}" +
  "h1,h2,h3,h4,h5,h6{break-after:avoid}}";

// The theme in use, as the page shows it now, then the export's rules.
export function page_stylesheet() {
  const style = getComputedStyle(document.documentElement);
  const entries = PAGE_PROPERTIES.map((name) => `${name}: ${style.getPropertyValue(name).trim()};`);
  return `:root { ${entries.join(" ")} }\n${EXPORT_CSS}`;
}
