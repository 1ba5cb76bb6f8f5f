import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["*.test.js"],
    globalSetup: ["./global-setup.js"],
    testTimeout: 60000,
    hookTimeout: 60000,
    // A test that fails once is run again: the suite drives a real window on
    // a shared X server, where a busy machine can lose an event. One that
    // fails twice is a fault.
    retry: 1,
    // One display and one front-end folder for everyone: files run one by one.
    fileParallelism: false,
  },
});
