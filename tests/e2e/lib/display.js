// One Xvfb for the suite; its display number is picked by Xvfb itself.
import { spawn } from "node:child_process";

export function startXvfb() {
  return new Promise((resolve, reject) => {
    // -displayfd: Xvfb writes the number of the free display it took to fd 3.
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "pipe", "pipe"],
    });
    let text = "";
    let errors = "";
    const timer = setTimeout(() => {
      xvfb.kill();
      reject(new Error(`Xvfb did not start: ${errors}`));
    }, 15000);
    xvfb.stderr.on("data", (d) => (errors += d));
    xvfb.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) {
        clearTimeout(timer);
        resolve({ display: `:${text.trim()}`, stop: () => xvfb.kill() });
      }
    });
    xvfb.on("error", (e) => {
      clearTimeout(timer);
      reject(e);
    });
    xvfb.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb ended (${code}): ${errors}`));
    });
  });
}
