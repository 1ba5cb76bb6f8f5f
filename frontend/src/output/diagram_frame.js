// mermaid's own document: a hidden same-origin frame in which every
// diagram is drawn.
//
// mermaid draws a diagram in a scratch element at the end of the document's
// body, adds the diagram's style sheet to it and measures each label. In the
// page, every such style sheet makes the browser recompute the styles of the
// whole page, the editor's document with it, and every measurement lays it
// out again, so a long document open in the editor made diagrams two to
// three times slower. In the frame a measurement costs what the diagram
// costs.
//
// The frame runs its own copy of mermaid (the frame script, one entry of the
// build, names it in the page's `velmo-diagram-frame` meta element), so that
// mermaid's `document` is the frame's. The frame takes the page's style
// sheets, the root's and body's attributes, the page's size and the fonts
// the page has loaded, so that labels are measured as they would be in the
// page and the diagrams come out the same. The frame has no address of its
// own: it is the empty document that a frame without one starts with, which
// shares the page's origin and its content-security policy, so nothing in
// that policy changes.
//
// The frame lies over the whole page, fully transparent, beneath it and
// deaf to the pointer. Off-screen, the web view treats it as unseen and
// throttles its timers, and diagrams took seconds each.
const ENTRY_META = 'meta[name="velmo-diagram-frame"]';
const FRAME_STYLE = "position:fixed;left:0;top:0;z-index:-1;border:0;opacity:0;pointer-events:none";

let frame = null;

function loaded(element, what) {
  return new Promise((resolve, reject) => {
    element.addEventListener("load", resolve, { once: true });
    element.addEventListener("error", () => reject(new Error(`the diagram frame could not load ${what}`)), {
      once: true,
    });
  });
}

function copy_attributes(from, to) {
  for (const name of to.getAttributeNames()) if (!from.hasAttribute(name)) to.removeAttribute(name);
  for (const name of from.getAttributeNames()) to.setAttribute(name, from.getAttribute(name));
}

const face_key = (face) => `${face.family}|${face.style}|${face.weight}|${face.stretch}|${face.unicodeRange}`;

// The faces the page has loaded, loaded in the frame too: a label measured
// before its font arrived would be measured in another.
async function load_page_fonts(doc) {
  if (!document.fonts || !doc.fonts) return;
  const in_page = new Set();
  for (const face of document.fonts) if (face.status === "loaded") in_page.add(face_key(face));
  const waiting = [];
  for (const face of doc.fonts) {
    if (face.status === "unloaded" && in_page.has(face_key(face))) waiting.push(face.load().catch(() => {}));
  }
  await Promise.all(waiting);
}

async function open_frame() {
  const entry = document.querySelector(ENTRY_META)?.content;
  if (!entry) throw new Error("the page names no diagram frame script");
  const element = document.createElement("iframe");
  element.className = "diagram-frame";
  element.setAttribute("aria-hidden", "true");
  element.tabIndex = -1;
  element.style.cssText = FRAME_STYLE;
  document.body.append(element);
  const doc = element.contentDocument;
  const waiting = [];
  for (const link of document.querySelectorAll('link[rel="stylesheet"]')) {
    const copy = doc.createElement("link");
    copy.rel = "stylesheet";
    copy.href = link.href;
    waiting.push(loaded(copy, copy.href));
    doc.head.append(copy);
  }
  const script = doc.createElement("script");
  script.type = "module";
  script.src = entry;
  waiting.push(loaded(script, entry));
  doc.head.append(script);
  try {
    await Promise.all(waiting);
    const mermaid = element.contentWindow.velmo_mermaid;
    if (!mermaid) throw new Error("the diagram frame script did not start");
    return { element, doc, mermaid };
  } catch (error) {
    element.remove();
    throw error;
  }
}

// The frame, made like the page for the next diagram.
async function make_like_page(element, doc) {
  const root = document.documentElement;
  // Set only when they change: each change would be laid out in the page.
  const [width, height] = [`${root.clientWidth}px`, `${root.clientHeight}px`];
  if (element.style.width !== width) element.style.width = width;
  if (element.style.height !== height) element.style.height = height;
  copy_attributes(root, doc.documentElement);
  copy_attributes(document.body, doc.body);
  await load_page_fonts(doc);
}

// mermaid as prerender.js drives it. The settings are copied into the
// frame's realm, since mermaid merges them with checks of its own realm.
export async function mermaid_in_frame() {
  frame ??= open_frame();
  frame.catch(() => (frame = null));
  const { element, doc, mermaid } = await frame;
  const realm = element.contentWindow;
  return {
    initialize: (settings) => mermaid.initialize(realm.JSON.parse(JSON.stringify(settings))),
    render: async (id, source) => {
      await make_like_page(element, doc);
      return mermaid.render(id, source);
    },
  };
}
