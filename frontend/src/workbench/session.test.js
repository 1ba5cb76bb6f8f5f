import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fake_disk, questions, start_on, titles } from "../test/disk.js";

// Each test starts a whole page; the first one also loads its modules, which
// takes a while on a busy machine.
vi.setConfig({ testTimeout: 30000, hookTimeout: 30000 });

const TIMERS = { toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] };

beforeEach(() => vi.useFakeTimers(TIMERS));

afterEach(() => {
  vi.clearAllTimers();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const drain = async () => {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setImmediate(resolve));
};

async function type(page, pane, text) {
  if (!pane.sourceMode) await page.source.set_source_mode(pane, true);
  pane.sourceEl.value = text;
  pane.sourceEl.dispatchEvent(new Event("input", { bubbles: true }));
}

const tabs = (disk) => (disk.session === null ? null : JSON.parse(disk.session).tabs);

describe("saving the session", () => {
  it("keeps a typed Untitled document 1 s after the change, and drops it once blank", async () => {
    const disk = fake_disk();
    const page = await start_on(disk);
    await type(page, page.panes.active_pane(), "draft");
    await vi.advanceTimersByTimeAsync(999);
    await drain();
    expect(disk.session).toBe(null);
    await vi.advanceTimersByTimeAsync(1);
    await drain();
    expect(disk.session).toBe('{"tabs":[{"path":null,"content":"draft"}]}');

    await type(page, page.panes.active_pane(), " \n\t");
    await vi.advanceTimersByTimeAsync(1000);
    await drain();
    expect(disk.session).toBe(null);
    expect(page.native.names().at(-1)).toBe("clear_session");
  });

  it("holds the dirty documents in pane order, never a clean saved one", async () => {
    const disk = fake_disk({ "/d/a.md": "alpha\n", "/d/b.md": "beta\n" });
    const page = await start_on(disk);
    await page.documents.open_document("/d/a.md", false);
    await page.documents.open_document("/d/b.md", true);
    await type(page, page.panes.panes()[1], "beta, edited\n");
    await vi.advanceTimersByTimeAsync(1000);
    await drain();
    expect(tabs(disk)).toEqual([{ path: "/d/b.md", content: "beta, edited\n" }]);
  });

  it("ignores a failing save, and the documents stay", async () => {
    const disk = fake_disk();
    disk.fail.save_session = () => {
      throw "/data/session.json.tmp: No space left on device";
    };
    const page = await start_on(disk);
    await type(page, page.panes.active_pane(), "draft");
    await vi.advanceTimersByTimeAsync(1000);
    await drain();
    expect([document.getElementById("toast").hidden, titles()]).toEqual([true, ["● Untitled"]]);
  });
});

describe("recovering the session at start", () => {
  const session = (...entries) => JSON.stringify({ tabs: entries });
  const files = { "/d/a.md": "alpha\n", "/d/b.md": "beta\n" };

  it.each([
    { what: "no file", stored: null, question: null, cleared: false },
    { what: "an empty text", stored: "", question: null, cleared: false },
    { what: "garbage", stored: "garbage", question: null, cleared: true },
    { what: "no tabs", stored: '{"tab":[]}', question: null, cleared: true },
    { what: "an entry its file now holds", stored: session({ path: "/d/a.md", content: "alpha\n" }), question: null, cleared: true },
    { what: "malformed entries", stored: session({ path: 3, content: "x" }, { path: null }, null), question: null, cleared: true },
    { what: "one entry", stored: session({ path: null, content: "draft" }), question: "Recover 1 unsaved document from the previous session?" },
    {
      what: "three entries",
      stored: session({ path: null, content: "one" }, { path: "/d/a.md", content: "two" }, { path: null, content: "three" }),
      question: "Recover 2 unsaved documents from the previous session?",
    },
  ])("$what", async ({ stored, question, cleared }) => {
    const disk = fake_disk(files);
    disk.session = stored;
    const page = await start_on(disk);
    expect(questions(disk)).toEqual(question ? [question] : []);
    if (question) {
      expect(disk.asked[0]).toMatchObject({ title: "Velmo", kind: "info", okLabel: "Recover", cancelLabel: "Discard" });
    } else {
      expect(page.native.names().includes("clear_session")).toBe(cleared);
    }
  });

  it("brings two documents back into two panes, dirty against their files", async () => {
    const disk = fake_disk(files);
    disk.session = session({ path: null, content: "draft\n" }, { path: "/d/a.md", content: "alpha, edited\n" });
    disk.answers.ask.push(true);
    const page = await start_on(disk);
    const [first, second] = page.panes.panes();
    expect(titles()).toEqual(["● Untitled", "● a.md"]);
    expect([page.setup.pane_text(first), first.savedMarkdown]).toEqual(["draft\n", ""]);
    expect([page.setup.pane_text(second), second.savedMarkdown, second.knownMtime]).toEqual([
      "alpha, edited\n", "alpha\n", disk.times.get("/d/a.md"),
    ]);
    expect(page.panes.active_pane()).toBe(first);
    // The file stays until the next save rewrites or removes it.
    expect(page.native.names().includes("clear_session")).toBe(false);
  });

  it("keeps the path of a document whose file has gone, unwatched", async () => {
    const disk = fake_disk();
    disk.session = session({ path: "/d/gone.md", content: "kept\n" });
    disk.answers.ask.push(true);
    const page = await start_on(disk);
    const pane = page.panes.active_pane();
    expect([pane.path, pane.dirty, pane.savedMarkdown, pane.knownMtime]).toEqual(["/d/gone.md", true, "", null]);
  });

  it("clears the file on Discard and leaves one empty pane", async () => {
    const disk = fake_disk(files);
    disk.session = session({ path: null, content: "draft" }, { path: null, content: "more" });
    disk.answers.ask.push(false);
    await start_on(disk);
    expect([disk.session, titles()]).toEqual([null, ["Untitled"]]);
  });
});
