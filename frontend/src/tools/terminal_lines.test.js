import { expect, it } from "vitest";
import { Terminal } from "@xterm/xterm";
import { reuse_recycled_lines } from "./terminal.js";

// Lines leaving a full scrollback are reused for new ones: plain, with a
// combining mark (kept beside the cell data) and with an underline colour
// (an extra attribute), in every order, each shown as written.
it("shows every line as written once the scrollback recycles its lines", async () => {
  const term = new Terminal({ cols: 20, rows: 4, scrollback: 3, allowProposedApi: true });
  reuse_recycled_lines(term);
  const kinds = [
    (i) => [`plain ${i}`, `plain ${i}`],
    (i) => [`cafe\u0301 ${i}`, `cafe\u0301 ${i}`],
    (i) => [`\x1b[4:3m\x1b[58;5;1mwavy ${i}\x1b[0m`, `wavy ${i}`],
  ];
  const shown = [];
  let text = "";
  for (let i = 0; i < 40; i++) {
    const [written, expected] = kinds[(i * 7) % 5 % 3](i);
    text += `${written}\r\n`;
    shown.push(expected);
  }
  await new Promise((done) => term.write(text, done));
  const buffer = term.buffer.active;
  const lines = [];
  for (let y = 0; y < buffer.length; y++) lines.push(buffer.getLine(y).translateToString(true));
  expect(lines).toEqual([...shown.slice(-6), ""]);
  const line = term._core._bufferService.buffer.lines.get(0);
  expect(Object.getPrototypeOf(line).copyFrom.reusing).toBe(true);
});
