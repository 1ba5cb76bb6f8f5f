// Node's resolver hook for the tests: the tokenizer, loaded by Node as the
// other packages are, finds our edit map as the build's resolver gives it.
const EDIT_MAP = new URL("../editor/edit_map.js", import.meta.url).href;

export async function resolve(specifier, context, next) {
  if (specifier === "micromark-util-edit-map") return { url: EDIT_MAP, shortCircuit: true };
  return next(specifier, context);
}
