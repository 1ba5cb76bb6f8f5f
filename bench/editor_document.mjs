// The generated documents of the editor's benchmarks. The first: headings,
// paragraphs, lists, tables and code, repeated up to `bytes`.
export function generated_document(bytes) {
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const block = [
      `## Section ${i}`,
      `Paragraph ${i} has **bold**, *emphasis*, \`code\` and a [link](https://example.com/${i}). `.repeat(3).trim(),
      `- first item ${i}\n- second item with *emphasis*\n- third item`,
      `| name | value | note |\n| --- | --- | --- |\n| a${i} | ${i} | one |\n| b${i} | ${i * 2} | two |`,
      "```js\n" + `function f${i}(x) {\n  const y = x * ${i};\n  return y + 1;\n}\n` + "```",
    ].join("\n\n");
    parts.push(block);
    size += block.length + 2;
  }
  return parts.join("\n\n") + "\n";
}

// The code blocks' document: 200 code blocks of 20 lines in 10 languages,
// 5 mermaid blocks, a paragraph before each block.
const SAMPLES = {
  python: (i) => `def f${i}(x):\n    return x + ${i}  # note`,
  javascript: (i) => `function f${i}(x) {\n  return x * ${i}; // note\n}`,
  rust: (i) => `fn f${i}(x: u32) -> u32 {\n    x + ${i}\n}`,
  go: (i) => `func F${i}(x int) int {\n\treturn x + ${i}\n}`,
  java: (i) => `class C${i} {\n  int f(int x) { return x + ${i}; }\n}`,
  cpp: (i) => `int f${i}(int x) {\n  return x + ${i};\n}`,
  css: (i) => `.c${i} {\n  color: #${(i * 4099).toString(16).padStart(6, "0").slice(0, 6)};\n}`,
  sql: (i) => `SELECT a, b FROM t${i}\nWHERE a > ${i};`,
  yaml: (i) => `key${i}: value\nlist:\n  - ${i}`,
  json: (i) => `{\n  "k${i}": [${i}, true, null]\n}`,
};
const LANGUAGES = Object.keys(SAMPLES);

function lines_of(language, i) {
  const out = [];
  for (let n = 0; out.length < 20; n++) out.push(...SAMPLES[language](i * 100 + n).split("\n"));
  return out.slice(0, 20).join("\n");
}

export function code_blocks_document() {
  const parts = [];
  for (let i = 0; i < 200; i++) {
    const language = LANGUAGES[i % LANGUAGES.length];
    parts.push(`Paragraph ${i} before a ${language} block, with a few words to type into.`);
    parts.push("```" + language + "\n" + lines_of(language, i) + "\n```");
    if (i % 40 === 20) parts.push("```mermaid\ngraph TD; A" + i + "-->B" + i + "; B" + i + "-->C" + i + "\n```");
  }
  return parts.join("\n\n") + "\n";
}
