// Rendering done in the page for the editor's previews and, later, for
// export: mermaid diagrams to SVG, and the escaping of the texts put beside
// them.
//
// mermaid is large: it comes by dynamic import on first use, in chunks of
// its own, and is initialised once. Renderings run one after another, so
// results arrive in the order they were asked for (a block's newest code
// wins) and mermaid never sees two at once. Each rendering takes the next
// element id "velmo-mermaid-{n}", the counter raised before it.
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

// Replaceable by the tests, which have no layout for mermaid to measure.
let load_mermaid = () => import("mermaid").then((m) => m.default);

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
