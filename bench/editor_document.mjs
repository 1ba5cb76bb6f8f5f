// The generated document of the editor's benchmarks: headings, paragraphs,
// lists, tables and code, repeated up to `bytes`.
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
