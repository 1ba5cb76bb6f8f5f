// Upkeep that the commonmark preset did by walking the whole document after
// every change, done here on what changed only, so that a keystroke in a
// large document costs what it costs in a small one.
//
// - Ordered-list labels ("1.", "2.", …): the lists around or inside the
//   changed ranges are relabelled; a list holds all its items, so an item
//   added in the middle renumbers those after it. The rules are the preset's:
//   a bullet list whose first item is ordered becomes an ordered list, and
//   the items of an ordered list are labelled from its `order`.
// - Heading ids are not kept up: a heading's element takes its id from its
//   text when drawn, and nothing in the editor looks them up.
// - Cell alignment (the gfm preset's, which compared the whole old and new
//   documents after every change): a body cell takes the alignment of the
//   header cell above it, in the tables around the ranges the transactions
//   touched, their marks and attributes included.
import { syncHeadingIdPlugin, syncListOrderPlugin } from "@milkdown/kit/preset/commonmark";
import { keepTableAlignPlugin } from "@milkdown/kit/preset/gfm";
import { Plugin, PluginKey } from "@milkdown/kit/prose/state";
import {
  AddMarkStep,
  AddNodeMarkStep,
  AttrStep,
  RemoveMarkStep,
  RemoveNodeMarkStep,
  ReplaceAroundStep,
  ReplaceStep,
} from "@milkdown/kit/prose/transform";
import { $prose } from "@milkdown/kit/utils";

export const WHOLE_DOCUMENT_UPKEEP = [syncHeadingIdPlugin, syncListOrderPlugin, keepTableAlignPlugin];

// The ranges a step replaced, in the document after it.
function replaced(_step, map) {
  const ranges = [];
  map.forEach((_old_start, _old_end, start, end) => ranges.push([start, end]));
  return ranges;
}

// Those, and the ranges whose marks or node attributes a step changed (the
// find bar must see a mark splitting a match as well as a text change).
export function touched(step, map, doc) {
  if (step instanceof ReplaceStep || step instanceof ReplaceAroundStep) return replaced(step, map);
  if (step instanceof AddMarkStep || step instanceof RemoveMarkStep) return [[step.from, step.to]];
  if (step instanceof AttrStep || step instanceof AddNodeMarkStep || step instanceof RemoveNodeMarkStep) {
    return [[step.pos, step.pos + 1]];
  }
  return [[0, doc.content.size]];
}

// The ranges of the final document that the transactions wrote (or, with
// `touched`, changed in any way).
export function changed_ranges(transactions, ranges_of = replaced) {
  const ranges = [];
  transactions.forEach((tr, t) => {
    const later = transactions.slice(t + 1).map((next) => next.mapping);
    tr.steps.forEach((step, i) => {
      const rest = [tr.mapping.slice(i + 1), ...later];
      for (const [start, end] of ranges_of(step, tr.mapping.maps[i], tr.docs[i + 1] ?? tr.doc)) {
        let from = start;
        let to = end;
        for (const mapping of rest) {
          from = mapping.map(from, -1);
          to = mapping.map(to, 1);
        }
        ranges.push([from, to]);
      }
    });
  });
  return ranges;
}

function relabel(list, pos, tr, types) {
  let changed = false;
  let type = list.type;
  if (type === types.bullet && list.firstChild?.attrs.listType === "ordered") {
    tr.setNodeMarkup(pos, types.ordered, { spread: true });
    type = types.ordered;
    changed = true;
  }
  if (type !== types.ordered) return changed;
  const order = list.attrs.order ?? 1;
  list.forEach((item, offset, index) => {
    if (item.type !== types.item) return;
    const label = `${index + order}.`;
    if (item.attrs.label === label && item.attrs.listType === "ordered") return;
    tr.setNodeMarkup(pos + 1 + offset, undefined, { ...item.attrs, label, listType: "ordered" });
    changed = true;
  });
  return changed;
}

export const local_list_order = $prose(
  () =>
    new Plugin({
      key: new PluginKey("velmo-list-order"),
      appendTransaction: (transactions, _old, state) => {
        if (!transactions.some((tr) => tr.docChanged)) return null;
        if (transactions.some((tr) => tr.getMeta("addToHistory") === false || !tr.isGeneric)) return null;
        const { nodes } = state.schema;
        const types = { bullet: nodes.bullet_list, ordered: nodes.ordered_list, item: nodes.list_item };
        const tr = state.tr;
        const seen = new Set();
        let changed = false;
        const size = state.doc.content.size;
        for (const [from, to] of changed_ranges(transactions)) {
          state.doc.nodesBetween(Math.max(0, from), Math.min(size, Math.max(from, to)), (node, pos) => {
            if ((node.type === types.bullet || node.type === types.ordered) && !seen.has(pos)) {
              seen.add(pos);
              changed = relabel(node, pos, tr, types) || changed;
            }
            return !node.isTextblock;
          });
        }
        return changed ? tr.setMeta("addToHistory", false) : null;
      },
    }),
);

// Body cells take the alignment of the header cell above them.
function align_cells(table, table_pos, tr) {
  const header = table.firstChild;
  table.forEach((row, row_offset) => {
    row.forEach((cell, cell_offset, index) => {
      if (cell.type.name !== "table_cell") return;
      const align = header?.maybeChild(index)?.attrs.alignment;
      if (align === undefined || align === cell.attrs.alignment) return;
      tr.setNodeMarkup(table_pos + 2 + row_offset + cell_offset, undefined, { ...cell.attrs, alignment: align });
    });
  });
}

export const table_alignment_plugin = () =>
  new Plugin({
    key: new PluginKey("velmo-table-alignment"),
    appendTransaction: (transactions, _old, state) => {
      if (!transactions.some((tr) => tr.docChanged)) return null;
      const tr = state.tr;
      const seen = new Set();
      const size = state.doc.content.size;
      for (const [from, to] of changed_ranges(transactions, touched)) {
        // A range that closed up (a deletion) still looks at the node around it.
        state.doc.nodesBetween(Math.max(0, from), Math.min(size, Math.max(from + 1, to)), (node, pos) => {
          if (node.type.name !== "table") return true;
          if (!seen.has(pos)) align_cells(node, pos, tr);
          seen.add(pos);
          return false;
        });
      }
      return tr.docChanged ? tr : null;
    },
  });

export const local_table_alignment = $prose(table_alignment_plugin);
