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
