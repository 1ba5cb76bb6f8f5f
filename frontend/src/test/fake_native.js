// A fake command layer: answers the bridge's requests from a table of
// handlers by command name and records every call. A handler returns the
// JSON result or throws the native message; a name without a handler is
// answered as the native side answers an unknown command.
import { vi } from "vitest";

const ENDPOINT = "ipc://localhost/";

const DEFAULTS = {
  "plugin:event|listen": () => null,
  "plugin:event|unlisten": () => null,
  "plugin:window|set_title": () => null,
  "plugin:window|set_theme": () => null,
  "plugin:app|version": () => "0.6.0",
  // The HTTP panel reads its environments at start.
  http_env: () => "{}",
};

export function install_fake_native(handlers = {}) {
  const calls = [];
  const table = { ...DEFAULTS, ...handlers };
  const answer = (status, value) =>
    new Response(JSON.stringify(value), { status, headers: { "Content-Type": "application/json" } });
  globalThis.fetch = vi.fn(async (url, init = {}) => {
    const name = decodeURIComponent(String(url).slice(ENDPOINT.length));
    const args = typeof init.body === "string" ? JSON.parse(init.body) : init.body;
    calls.push({ name, args, headers: init.headers });
    const handler = table[name];
    if (!handler) return answer(400, `Command ${name} not found`);
    try {
      return answer(200, (await handler(args)) ?? null);
    } catch (error) {
      return answer(400, String(error));
    }
  });
  return {
    calls,
    table,
    names: (filter = () => true) => calls.map((c) => c.name).filter(filter),
    args_of: (name) => calls.filter((c) => c.name === name).map((c) => c.args),
  };
}
