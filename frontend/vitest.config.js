import { defineConfig } from "vitest/config";

// The build's settings as the tests see them, and the component list that
// the build generates, here empty.
const components = {
  name: "velmo-components",
  resolveId: (id) => (id === "virtual:velmo-components" ? "\0velmo-components" : null),
  load: (id) => (id === "\0velmo-components" ? "export default [];" : null),
};

export default defineConfig({
  plugins: [components],
  define: {
    VELMO_UPDATE_SITE: JSON.stringify("https://velmo.example"),
    VELMO_BUILD_ID: JSON.stringify("test"),
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.js"],
    setupFiles: ["src/test/setup.js"],
    // A file's first hook imports the whole workbench; on a busy two-core
    // machine that alone can take longer than the default ten seconds.
    hookTimeout: 30000,
  },
});
