import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["*.test.js"],
    globalSetup: ["./global-setup.js"],
    testTimeout: 60000,
    hookTimeout: 60000,
    // One display and one front-end folder for everyone: files run one by one.
    fileParallelism: false,
  },
});
