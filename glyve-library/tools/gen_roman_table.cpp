// Writes the lower-case Roman table of the numbering tests
// (glyve-notation/testdata/roman_lower.txt) from ICU's
// `romanlow` numbering system, once; the table is committed.
//
//   g++ -std=c++20 gen_roman_table.cpp $(pkg-config --cflags --libs icu-i18n icu-uc) -o gen_roman_table
//   ./gen_roman_table > ../../glyve-notation/testdata/roman_lower.txt
//
// One row per number 1..3999: the number, a tab, its numeral.

#include <cstdio>
#include <memory>
#include <string>

#include <unicode/numfmt.h>
#include <unicode/unistr.h>

int main() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale("en@numbers=romanlow"), status));
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "romanlow: %s\n", u_errorName(status));
        return 1;
    }
    for (int n = 1; n <= 3999; ++n) {
        icu::UnicodeString text;
        format->format(static_cast<int32_t>(n), text);
        std::string utf8;
        text.toUTF8String(utf8);
        std::printf("%d\t%s\n", n, utf8.c_str());
    }
    return 0;
}
