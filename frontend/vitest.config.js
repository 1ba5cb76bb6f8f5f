import { fileURLToPath } from "node:url";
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
  // As the build does: the tokenizer's edit map is ours (src/editor/edit_map.js),
  // and the tokenizer goes through this resolver to find it.
  resolve: {
    alias: [{ find: /^micromark-util-edit-map$/, replacement: fileURLToPath(new URL("src/editor/edit_map.js", import.meta.url)) }],
  },
  define: {
    VELMO_UPDATE_SITE: JSON.stringify("https://velmo.example"),
    VELMO_BUILD_ID: JSON.stringify("test"),
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.js"],
    setupFiles: ["src/test/setup.js"],
    server: { deps: { inline: [/@milkdown/, /remark-parse/, /mdast-util-from-markdown/, /micromark/] } },
  },
});
