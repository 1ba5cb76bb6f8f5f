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
  return () => xvfb.stop();
}
