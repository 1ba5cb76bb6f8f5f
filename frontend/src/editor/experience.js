// Editing-experience plugins: syntax markers, focus and typewriter modes, paste rules.
// FIXME: not_available_yet: the modes are not built yet.
import { not_available_yet } from "../workbench/not_yet.js";

const ACTION_OF_CLASS = { "focus-mode": "focus", typewriter: "typewriter" };

export const toggle_body_class = (name) => not_available_yet(ACTION_OF_CLASS[name] ?? name);
