// Marks the document as started so that tests and the shell can tell the page has run.
export function page_ready(doc) {
  doc.documentElement.dataset.velmo = "ready";
  return doc;
}
