// The version label and the check for a newer version on the maker's site.
//
// The site comes from the build (VELMO_UPDATE_SITE, the same setting that
// gives the shell's permission scope its one feed address), so the page can
// only ask the feed the shell lets it reach. What the feed says is trusted
// only as text: the version must be one to three decimal numbers, and the
// download address must lie on the maker's site, else the default page is
// used. The check never reports a failure.
import { app_version, http_fetch, show_toast } from "../shell/services.js";

/* global VELMO_UPDATE_SITE, VELMO_BUILD_ID */
const SITE = VELMO_UPDATE_SITE;
export const FEED_URL = `${SITE}/downloads/latest.json`;
export const SITE_PREFIX = `${SITE}/`;
export const DEFAULT_PAGE = `${SITE}/velmo`;
export const BUILD_ID = VELMO_BUILD_ID;

const FEED_TIMEOUT_MS = 5000;
const NOTICE_MS = 8000;
const VERSION_PATTERN = /^\d+(\.\d+){0,2}$/;

let version = null;
let available_update = null;

export const update_for_testing = {
  reset() {
    version = null;
    available_update = null;
  },
};

// The running version's text, read once; "" when it cannot be read.
function app_version_text() {
  version ??= app_version().then(
    (text) => (typeof text === "string" ? text : ""),
    () => "",
  );
  return version;
}

export async function version_label() {
  const text = await app_version_text();
  return text ? `${text} (${BUILD_ID})` : "";
}

export function parse_version(text) {
  return text.split(".").map((part) => {
    const digits = /^\d*/.exec(part)[0];
    return digits ? Number.parseInt(digits, 10) : 0;
  });
}

export function is_newer_version(a, b) {
  const x = parse_version(a);
  const y = parse_version(b);
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const d = (x[i] ?? 0) - (y[i] ?? 0);
    if (d !== 0) return d > 0;
  }
  return false;
}

export const is_valid_feed_version = (value) => typeof value === "string" && VERSION_PATTERN.test(value);

export const current_update = () => available_update;

export async function check_for_update() {
  try {
    const response = await http_fetch(FEED_URL, { method: "GET", connectTimeout: FEED_TIMEOUT_MS });
    if (!response || response.status < 200 || response.status > 299) return;
    const feed = typeof response.body === "string" ? JSON.parse(response.body) : response.body;
    const running = await app_version_text();
    if (!feed || !is_valid_feed_version(feed.version) || !running) return;
    if (!is_newer_version(feed.version, running)) return;
    const url = typeof feed.url === "string" && feed.url.startsWith(SITE_PREFIX) ? feed.url : DEFAULT_PAGE;
    available_update = { version: feed.version, url };
    show_toast(`Update available: Velmo ${feed.version} (see About)`, "info", NOTICE_MS);
  } catch {
    // No network, a time-out or a broken feed: nothing to tell.
  }
}
