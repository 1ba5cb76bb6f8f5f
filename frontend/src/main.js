// Entry of the page; the workbench starts here once it exists.
import "./styles/dialogs.css";
import { page_ready } from "./shell/page.js";

page_ready(document);
