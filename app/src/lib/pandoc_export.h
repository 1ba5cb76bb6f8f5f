// `export_pandoc`: the document as DOCX or ODT, written by pandoc from the
// Markdown on its standard input.
//
// The path guard covers only the output file; pandoc itself reads every
// local image it is pointed at and embeds it. So before pandoc runs, every
// image of the document that names a local file must lie inside the
// document's folder, judged on the tree pandoc will see (GitHub Markdown
// with footnotes, whose definitions may hold images). Images whose file is
// missing are left to pandoc, which only warns.
//
// pandoc is started without a shell, found on PATH, with the application's
// environment and folder; its standard output goes to the null device, its
// standard error is kept for the failure message. While the Markdown is
// written, standard error is drained too, so a pandoc that writes much
// before it reads cannot stall the export; the child is always reaped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/command.h"

namespace velmo {

// The first image of `markdown`, in document order, that names a local
// file outside `base_dir` (or any local file when there is no usable
// folder): "{target}: image outside the document folder".
std::optional<std::string> check_pandoc_images(std::string_view markdown, const std::string* base_dir);

// "pandoc -f gfm-raw_html+tex_math_dollars -t {format} -o {path}", then
// "--resource-path {base_dir}" when there is one.
std::vector<std::string> pandoc_command_line(const std::string& path, const std::string& format,
                                             const std::string* base_dir);

// Runs the command line with `markdown` on its standard input; the failure
// message, or none.
std::optional<std::string> run_pandoc(const std::vector<std::string>& command_line, std::string_view markdown);

void cmd_export_pandoc(CommandCall& call);

}  // namespace velmo
