import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startXvfb } from "./lib/display.js";

export default async function setup({ provide }) {
  // Xvfb may lose the race for a display number to another server starting
  // at the same moment; a second try picks the next free one.
  let xvfb;
  for (let attempt = 1; !xvfb; attempt++) {
    try {
      xvfb = await startXvfb();
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
  provide("display", xvfb.display);
  // Every world, print file and tool of the run goes into one folder, removed
  // at the end, so that a test which keeps its world or fails before its
  // clean-up leaves nothing behind. The test files' processes inherit it.
  const scratch = mkdtempSync(join(tmpdir(), "velmo-e2e-run-"));
  process.env.TMPDIR = scratch;
  return () => {
    xvfb.stop();
    rmSync(scratch, { recursive: true, force: true });
  };
}
