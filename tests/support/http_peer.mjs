// A web server for the tests, on 127.0.0.1 only (port 0: the system picks),
// counting the requests of each path. Pages: /a (title "Page A", a
// background of its own, links to /b, to /b in a new window and to the
// download), /b ("Page B"), /report.csv (an attachment), /probe (reports
// what a page of the pane gets from the app's command scheme).
import { createServer } from "node:http";

export const REPORT_CSV = "name,value\nalpha,1\nbeta,2\n";
export const PAGE_A_BACKGROUND = "#12ab34";

const page = (title, background, body) =>
  `<!doctype html><html><head><title>${title}</title><style>html,body{margin:0;height:100%;` +
  `background:${background}}a{display:block;font-size:20px;padding:4px}</style></head><body>${body}</body></html>`;

const PAGES = {
  "/a": () =>
    page(
      "Page A",
      PAGE_A_BACKGROUND,
      `<a id="to-b" href="/b">to B</a><a id="to-b-new" href="/b?new" target="_blank">B in a new window</a>` +
        `<a id="report" href="/report.csv">report</a>`,
    ),
  "/b": () => page("Page B", "#3456cd", "<p>B</p>"),
  "/probe": () =>
    page(
      "probe",
      "#ffffff",
      `<script>fetch("ipc://localhost/list_dir", {method: "POST", body: JSON.stringify({path: "/"})})
        .then((r) => r.text()).then((t) => { document.title = "answered " + t.slice(0, 40); },
                                    (e) => { document.title = "refused"; })
        .then(() => { location.href = "velmo://localhost/index.html"; });</script>`,
    ),
};

export async function start_http_peer() {
  const counts = new Map();
  const server = createServer((req, res) => {
    const path = new URL(req.url, "http://127.0.0.1").pathname;
    counts.set(path, (counts.get(path) ?? 0) + 1);
    if (path === "/report.csv") {
      res.writeHead(200, { "Content-Type": "text/csv", "Content-Disposition": 'attachment; filename="report.csv"' });
      res.end(REPORT_CSV);
    } else if (PAGES[path]) {
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store" });
      res.end(PAGES[path]());
    } else {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found");
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    url: (path) => base + path,
    count: (path) => counts.get(path) ?? 0,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// A peer of routes, for the HTTP client's tests: `start_route_peer(routes,
// {tls_dir})` in a test's own process, or as a program,
//   node http_peer.mjs ROUTES.json [--tls DIR]
// which prints its port on the first line, then one JSON line per finished
// response ({"path", "sent", "finished"}), and stops when its standard input
// closes, after 120 s, or after 10,000 requests.
//
// A route (keyed by path) gives `status` (200), `headers`, and one body:
// `body` (text), `body_base64` (bytes), `body_size` (that many bytes, byte i being i % 251),
// `chunks` (texts sent `delay_ms` apart), `echo` (the request as JSON), or
// `silent` (never answers). `delay_ms` before the head; `redirect` sets the
// Location header (status 301 unless given). With `tls_dir`, the peer speaks
// https with a certificate of a CA that openssl makes there (`ca.pem`).
import { createServer as create_https_server } from "node:https";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

export function make_test_ca(dir) {
  const f = (name) => join(dir, name);
  if (existsSync(f("server.pem"))) return { ca: f("ca.pem"), key: f("server.key"), cert: f("server.pem") };
  const run = (...args) => execFileSync("openssl", args, { stdio: "ignore" });
  run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Velmo Test CA",
    "-keyout", f("ca.key"), "-out", f("ca.pem"));
  run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", f("server.key"),
    "-out", f("server.csr"));
  const ext = f("server.ext");
  execFileSync("sh", ["-c", `printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > "${ext}"`]);
  run("x509", "-req", "-in", f("server.csr"), "-CA", f("ca.pem"), "-CAkey", f("ca.key"), "-CAcreateserial",
    "-days", "2", "-extfile", ext, "-out", f("server.pem"));
  return { ca: f("ca.pem"), key: f("server.key"), cert: f("server.pem") };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function sized_body(size) {
  const chunk = Buffer.alloc(size);
  for (let i = 0; i < chunk.length; i++) chunk[i] = i % 251;
  return chunk;
}

async function answer(route, req, res, report) {
  let sent = 0;
  res.on("close", () => report({ path: req.url, sent, finished: res.writableFinished }));
  if (route.silent) return;
  if (route.delay_ms && !route.chunks) await sleep(route.delay_ms);
  const headers = { ...(route.headers ?? {}) };
  let status = route.status ?? 200;
  if (route.redirect) {
    headers.Location = route.redirect;
    status = route.status ?? 301;
  }
  if (route.echo) {
    const parts = [];
    for await (const part of req) parts.push(part);
    const body = JSON.stringify({ method: req.method, url: req.url, headers: req.headers,
      body: Buffer.concat(parts).toString() });
    res.writeHead(status, { "Content-Type": "application/json", ...headers });
    sent = body.length;
    return res.end(body);
  }
  if (route.body_size !== undefined) {
    res.writeHead(status, { "Content-Length": String(route.body_size), ...headers });
    const block = sized_body(65536 - (65536 % 251));
    while (sent < route.body_size && !res.destroyed) {
      const n = Math.min(block.length, route.body_size - sent);
      const ok = res.write(n === block.length ? block : block.subarray(0, n));
      sent += n;
      if (!ok) await new Promise((resolve) => { res.once("drain", resolve); res.once("close", resolve); });
    }
    return res.end();
  }
  res.writeHead(status, headers);
  if (route.chunks) {
    for (const chunk of route.chunks) {
      if (route.delay_ms) await sleep(route.delay_ms);
      if (res.destroyed) return;
      res.write(chunk);
      sent += chunk.length;
    }
    return res.end();
  }
  const body = route.body_base64 !== undefined ? Buffer.from(route.body_base64, "base64") : (route.body ?? "");
  sent = body.length;
  res.end(body);
}

export async function start_route_peer(routes, { tls_dir, on_report = () => {}, max_requests = 10000 } = {}) {
  let served = 0;
  const handler = (req, res) => {
    served += 1;
    if (served > max_requests) return req.socket.destroy();
    const path = new URL(req.url, "http://127.0.0.1").pathname;
    const route = routes[path] ?? { status: 404, headers: { "Content-Type": "text/plain" }, body: "not found" };
    answer(route, req, res, on_report).catch(() => res.destroy());
  };
  const tls = tls_dir ? make_test_ca(tls_dir) : null;
  const server = tls
    ? create_https_server({ key: readFileSync(tls.key), cert: readFileSync(tls.cert) }, handler)
    : createServer(handler);
  const sockets = new Set();
  server.on("connection", (s) => { sockets.add(s); s.on("close", () => sockets.delete(s)); });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = server.address().port;
  const base = `${tls ? "https" : "http"}://127.0.0.1:${port}`;
  return {
    port,
    base,
    ca: tls?.ca,
    url: (path) => base + path,
    close: () => new Promise((resolve) => {
      for (const s of sockets) s.destroy();
      server.close(resolve);
    }),
  };
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const [routes_file, ...rest] = process.argv.slice(2);
  const tls_at = rest.indexOf("--tls");
  const peer = await start_route_peer(JSON.parse(readFileSync(routes_file, "utf8")), {
    tls_dir: tls_at >= 0 ? rest[tls_at + 1] : undefined,
    on_report: (r) => process.stdout.write(JSON.stringify(r) + "\n"),
  });
  process.stdout.write(`${peer.port}\n`);
  const stop = () => peer.close().then(() => process.exit(0));
  process.stdin.on("end", stop);
  process.stdin.on("close", stop);
  process.stdin.resume();
  setTimeout(stop, 120_000).unref();
}
