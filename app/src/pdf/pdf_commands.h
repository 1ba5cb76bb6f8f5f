// The commands `export_pdf` (the PDF written to the chosen file) and
// `print_pdf` (the PDF written to a new temporary file and opened in the
// desktop's viewer, from which the user prints).
#pragma once

#include <cstdint>
#include <string>

#include "lib/command.h"

namespace velmo {

// Fills the dispatcher's two PDF rows. `opener` is the program that opens
// the printed file (the system's opener unless a test names another).
void install_pdf_commands(std::string opener = {});

void cmd_export_pdf(CommandCall& call);
void cmd_print_pdf(CommandCall& call);

// "velmo-print-{pid}-{ns}.pdf"
std::string print_file_name(std::int64_t pid, std::uint64_t nanoseconds);

// `TMPDIR` when it is set and absolute, else "/tmp".
std::string print_folder();

// Creates the print file in `folder` exclusively (never through a link,
// readable by the user alone), trying the following nanoseconds when the
// name is taken, and writes `pdf` into it. Answers the path, or the error
// "{path}: {reason}".
struct PrintFile {
  std::string path;
  std::string error;
};
PrintFile write_print_file(const std::string& folder, std::int64_t pid, std::uint64_t nanoseconds,
                           std::string_view pdf);

}  // namespace velmo
