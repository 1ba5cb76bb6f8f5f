// Markdown texts that put the editor's constructs side by side: every
// CommonMark example, and a generated document of sections holding
// headings, marked paragraphs with formulas, alerts, lists, tables, code
// and formulas.
import spec from "commonmark-spec";

export const EXAMPLES = spec.tests.map((example) => example.markdown.replace(/→/g, "\t"));

export const mixed_document = (blocks) =>
  Array.from({ length: blocks }, (_, i) =>
    [
      `## Section ${i}`,
      `Paragraph ${i} with **bold**, $x^${i}$ and a [link](https://example.com/${i}).`,
      `> [!NOTE]\n> Alert ${i}`,
      `1. one\n2. two\n\n3. three`,
      `| a | b |\n| --- | --- |\n| ${i} | two |`,
      "```js\nlet a = 1;\n\n# not a heading\n```",
      "$$\nx^2\n\n$$",
    ].join("\n\n"),
  ).join("\n\n") + "\n\nThe end.";
