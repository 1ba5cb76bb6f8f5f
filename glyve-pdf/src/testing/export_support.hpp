#pragma once
// Export helpers the PDF tests share: a document exported and saved where
// outside tools can read it, and pdfinfo's answer with its spacing folded.

#include <gtest/gtest.h>

#include <string>

#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve::pdf_testing {

// The application's options without tagging: most checks look at drawing,
// not structure.
inline PdfOptions untagged() {
    PdfOptions o;
    o.tagged = false;
    return o;
}

// The exported file's path; a failed export fails the test and gives "".
inline std::string export_to_file(const PagedDocument& doc, const PdfOptions& options = untagged(),
                                  const std::string& name = "out.pdf") {
    SourceResult<std::string> bytes = pdf_from_document(doc, options);
    if (!bytes) {
        ADD_FAILURE() << bytes.error()[0].message.view();
        return {};
    }
    return pdfw::pdfw_testing::save(bytes.value(), options.pretty, name);
}

inline std::string pdfinfo(const std::string& path, const std::string& flags = "") {
    return pdfw::pdfw_testing::collapse_spaces(pdfw::pdfw_testing::shell("pdfinfo " + flags + " '" + path + "'"));
}

} // namespace glyve::pdf_testing
