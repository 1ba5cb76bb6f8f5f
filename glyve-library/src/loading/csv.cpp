// `csv`: our own reader (Debian has no maintained C++ CSV library), one pass
// over the bytes. Its settings are fixed but for the delimiter: fields may
// be quoted with '"', a doubled quote inside quotes is one quote, records
// end at LF, CR or CRLF, empty lines are skipped, nothing is trimmed, there
// are no comments and no escape character, and every record must have as
// many fields as the first (the header, for dictionaries). A quoted field
// keeps line breaks and does not advance the line count, which counts
// records. Bytes after a closing quote belong to the field as they are.
//
// Fields are views into the data; only a field with a doubled quote or
// bytes after its closing quote is assembled, in a buffer kept across
// records. The result's strings are the only allocations per field.

#include <string>
#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/loading/decode.hpp"
#include "glyve-library/src/loading/load_common.hpp"
#include "glyve-library/src/loading/placeholders.hpp"

namespace glyve {

namespace {

// Splits text it does not own, so the text must outlive the reader. Each `next()` replaces the
// current record, and views obtained from `field(i)` must not be used after it, since they may
// point into the reused buffer.
class CsvReader {
public:
    CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}

    // The next record's fields; false at the end.
    bool next() {
        fields_.clear();
        scratch_.clear();
        while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
        // Checked after skipping line breaks, so blank lines at the end of the data do not produce
        // a last, empty record.
        if (pos_ >= text_.size()) return false;
        // Set after the blank lines, so that an error points at the record itself.
        start_ = pos_;
        for (;;) {
            // Adds exactly one field even when nothing is left to read, so "a," gives two fields,
            // the second one empty.
            field();
            if (pos_ < text_.size() && text_[pos_] == delimiter_) {
                ++pos_;
                continue;
            }
            break;
        }
        // Each half of the line end is optional, which accepts LF, CR and CRLF alike. At the end
        // of the data neither is there.
        if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
    }

    std::size_t size() const noexcept { return fields_.size(); }
    // There is no range check, so `i` must be below `size()`.
    std::string_view field(std::size_t i) const noexcept {
        const Field& f = fields_[i];
        return f.assembled ? std::string_view(scratch_).substr(f.start, f.len) : text_.substr(f.start, f.len);
    }
    // The byte where the record begins.
    std::size_t start() const noexcept { return start_; }

private:
    // Holds offsets instead of views because `scratch_` may move its storage while later fields of
    // the same record are assembled.
    struct Field {
        bool assembled;
        std::size_t start;
        std::size_t len;
    };

    bool ends_field(char c) const noexcept { return c == delimiter_ || c == '\n' || c == '\r'; }

    void field() {
        // A quote is special only as the first byte of a field; in `a"b` it is kept as an ordinary
        // byte.
        if (pos_ >= text_.size() || text_[pos_] != '"') {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && !ends_field(text_[pos_])) ++pos_;
            fields_.push_back(Field{false, from, pos_ - from});
            return;
        }
        ++pos_;
        const std::size_t from = pos_;
        std::size_t close = text_.find('"', pos_);
        // Unassembled as long as the field is one quoted run.
        if (close == std::string_view::npos) {
            // Without any further quote, the field takes the rest of the data, line breaks and
            // delimiters included, and no error is raised.
            pos_ = text_.size();
            fields_.push_back(Field{false, from, pos_ - from});
            return;
        }
        // The next quote really closes the field if a delimiter, a line break or the end of the
        // data follows it. Otherwise it is half of a doubled quote or has stray bytes after it,
        // and the loop below must sort that out.
        if ((close + 1 >= text_.size() || ends_field(text_[close + 1]))) {
            pos_ = close + 1;
            fields_.push_back(Field{false, from, close - from});
            return;
        }
        // `pos_` still stands just after the opening quote, so the field is read again from its
        // beginning. `"1""x"` is assembled as 1"x, and `"a"b` as ab.
        const std::size_t at = scratch_.size();
        bool quoted = true;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // While quoted, delimiters and line breaks are plain content. After the closing quote
            // they end the field again, and a later quote is copied like any other byte.
            if (quoted) {
                if (c != '"') {
                    scratch_.push_back(c);
                    ++pos_;
                } else if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                    scratch_.push_back('"');
                    pos_ += 2;
                } else {
                    quoted = false;
                    ++pos_;
                }
            } else {
                if (ends_field(c)) break;
                scratch_.push_back(c);
                ++pos_;
            }
        }
        fields_.push_back(Field{true, at, scratch_.size() - at});
    }

    std::string_view text_;
    char delimiter_;
    std::size_t pos_ = 0;
    std::size_t start_ = 0;
    std::vector<Field> fields_;
    std::string scratch_;
};

struct CsvFailure {
    std::string detail;
    std::size_t record_start;
};

// The range is empty and marks just the beginning of the record, since the column of the fault is
// not tracked.
Diagnostics csv_failure(const LoadedSource& data, const CsvFailure& f) {
    return load_failure(data, DataByteRange{f.record_start, f.record_start},
                        "failed to parse CSV (" + f.detail + ")");
}

} // namespace

SourceResult<Value> csv_decode(const LoadedSource& data, CsvOptions options) {
    const std::span<const uint8_t> bytes = data.data.data();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Valid text needs no check per field.
    const bool utf8 = !utf8_check(bytes).has_value();
    // Fields are checked one by one only when the text as a whole is invalid, which lets the error
    // name the record with the bad bytes.
    const auto field_ok = [&](std::string_view f) {
        return utf8 || !utf8_check(std::span(reinterpret_cast<const uint8_t*>(f.data()), f.size())).has_value();
    };

    CsvReader reader(text, options.delimiter);
    const bool dictionaries = options.row_type == CsvRowType::Dictionary;
    std::vector<Str> header;
    std::size_t line = 1;
    // Empty until a first record has been read: the header for dictionaries, otherwise the first
    // row.
    std::optional<std::size_t> expected;
    // Empty data yields no header; the loop below then ends at once and the result is an empty
    // array.
    if (dictionaries && reader.next()) {
        expected = reader.size();
        header.reserve(reader.size());
        for (std::size_t i = 0; i < reader.size(); ++i) {
            const std::string_view f = reader.field(i);
            if (!field_ok(f)) return err(csv_failure(data, CsvFailure{"file is not valid UTF-8", reader.start()}));
            header.emplace_back(f);
        }
        ++line;
    }
    Array rows;
    for (; reader.next(); ++line) {
        if (!expected) expected = reader.size();
        if (reader.size() != *expected)
            return err(csv_failure(data, CsvFailure{"found " + std::to_string(reader.size()) + " instead of " +
                                                        std::to_string(*expected) + " fields in line " +
                                                        std::to_string(line),
                                                    reader.start()}));
        for (std::size_t i = 0; i < reader.size(); ++i) {
            if (!field_ok(reader.field(i)))
                return err(csv_failure(data, CsvFailure{"file is not valid UTF-8", reader.start()}));
        }
        if (dictionaries) {
            Dict row;
            OrderedMap<Value>& map = dict_make_mut(row);
            // The two sizes are equal here, because the header set `expected` and the record has
            // passed the count check.
            const std::size_t n = std::min(header.size(), reader.size());
            map.reserve(n);
            // Values stay strings, whatever they look like: header "a,b" and record "1,2" give (a:
            // "1", b: "2").
            for (std::size_t i = 0; i < n; ++i) dict_map_insert(map, header[i], Value(Str(reader.field(i))));
            rows.push_back(Value(std::move(row)));
        } else {
            Array row;
            row.reserve(reader.size());
            for (std::size_t i = 0; i < reader.size(); ++i) row.push_back(Value(Str(reader.field(i))));
            rows.push_back(Value::from_array(std::move(row)));
        }
    }
    return Value::from_array(std::move(rows));
}

namespace {

HintedResult<char> csv_delimiter_cast(Value value) {
    // Other kinds are turned away first, so that the error names a string as the expected type.
    if (value.kind() != ValueKind::Str && value.kind() != ValueKind::Symbol)
        return err(cast_info_error(CastInfo::of_kind(ValueKind::Str), value));
    const char32_t c = TRY(char_from_value(std::move(value)));
    // The reader compares single bytes, so the delimiter must fit in one. An ASCII byte does not
    // occur inside a longer UTF-8 sequence, so splitting at it cannot cut a character in two.
    if (c >= 0x80) return err(hinted_from_message(Str("delimiter must be an ASCII character")));
    return static_cast<char>(c);
}

HintedResult<CsvRowType> csv_row_type_cast(Value value) {
    if (value.kind() != ValueKind::Type) return err(cast_info_error(CastInfo::of_kind(ValueKind::Type), value));
    const Type& type = value.type();
    // Types are compared by address, which relies on `value_kind_type` returning the same object
    // for a kind on each call.
    if (&type == &value_kind_type(ValueKind::Array)) return CsvRowType::Array;
    if (&type == &value_kind_type(ValueKind::Dict)) return CsvRowType::Dictionary;
    return err(hinted_from_message(Str("expected `array` or `dictionary`")));
}

SourceResult<Value> csv_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    Spanned<DataSource> source = TRY(args_expect_source(args));
    CsvOptions options;
    // An argument that was not given leaves the default from `CsvOptions` in place.
    if (const auto d = TRY(args_named_with<char>(args, "delimiter", &csv_delimiter_cast))) options.delimiter = *d;
    if (const auto r = TRY(args_named_with<CsvRowType>(args, "row-type", &csv_row_type_cast))) options.row_type = *r;
    // Runs before the source is loaded, so leftover arguments are reported without reading the
    // file.
    TRY(args_finish(args));
    const LoadedSource data = TRY(load_data_source(engine, source.value, source.span));
    return csv_decode(data, options);
}

// This default and the next one only describe the parameters. The wrapper takes its own from
// `CsvOptions`, so a change must be made in both places.
Value csv_default_delimiter() { return Value(Str(",")); }
Value csv_default_row_type() { return Value(value_kind_type(ValueKind::Array)); }

// The names here must match the strings the wrapper looks up, "delimiter" and "row-type".
std::vector<ParamInfo> csv_params() {
    return {
        source_param("A path to a CSV file or raw CSV bytes."),
        param_named("delimiter",
                    "The delimiter that separates columns in the CSV file. Must be a single\nASCII character.",
                    CastInfo::of_kind(ValueKind::Str), &csv_default_delimiter),
        param_named("row-type",
                    "How to represent the file's rows.\n\n- If set to `array`, each row is represented as a plain "
                    "array of strings.\n- If set to `dictionary`, each row is represented as a dictionary mapping "
                    "from header keys to strings. This option only makes sense when a header row is present in "
                    "the CSV file.",
                    CastInfo::of_kind(ValueKind::Type), &csv_default_row_type),
    };
}

// `constinit` makes the compiler refuse an initialiser that would have to run at start-up, so the
// entry is ready before any dynamic initialisation.
constinit const NativeFunc kCsv{
    .name = "csv",
    .title = "CSV",
    .docs = "Reads structured data from a CSV file.",
    .qualified_name = "csv",
    .definition_path = "glyve-library/src/loading/csv.cpp",
    .wrapper = &csv_wrapper,
    .build_params = &csv_params,
};

} // namespace

const NativeFunc& csv_native() { return kCsv; }

} // namespace glyve
