// The diagram frame's script (diagram_frame.js): mermaid in the frame's
// own realm, so that the document it draws in is the frame's.
import mermaid from "mermaid";

window.velmo_mermaid = mermaid;
