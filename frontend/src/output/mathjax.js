// MathJax set up for export: TeX with every package in, SVG out, each SVG
// carrying its own glyph paths (no shared font cache, since every formula
// travels alone), on MathJax's own document model so no page is touched.
// Loaded by dynamic import only, so it stays out of the start-up bundle.
//
// "noundefined" is the one package left out: it draws an unknown control
// sequence as red text instead of raising a TeX error, and a formula that
// fails must be left unrendered rather than exported in red.
import { mathjax } from "mathjax-full/js/mathjax.js";
import { liteAdaptor } from "mathjax-full/js/adaptors/liteAdaptor.js";
import { RegisterHTMLHandler } from "mathjax-full/js/handlers/html.js";
import { TeX } from "mathjax-full/js/input/tex.js";
import { AllPackages } from "mathjax-full/js/input/tex/AllPackages.js";
import { SVG } from "mathjax-full/js/output/svg.js";

const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
const document = mathjax.document("", {
  InputJax: new TeX({ packages: AllPackages.filter((name) => name !== "noundefined") }),
  OutputJax: new SVG({ fontCache: "none" }),
});

// The markup inside MathJax's container, or null when it is no SVG or
// MathJax wrote its TeX error into it.
export function tex_to_svg(tex, display) {
  const markup = adaptor.innerHTML(document.convert(tex, { display }));
  if (!markup.includes("<svg") || markup.includes('data-mml-node="merror"')) return null;
  return markup;
}
