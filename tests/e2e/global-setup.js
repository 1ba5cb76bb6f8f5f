import { startXvfb } from "./lib/display.js";

export default async function setup({ provide }) {
  const xvfb = await startXvfb();
  provide("display", xvfb.display);
  return () => xvfb.stop();
}
