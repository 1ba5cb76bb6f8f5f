// Data loading on one core: about 10 MB each of JSON, CSV, TOML and YAML
// decoded from bytes, in MB/s, with the allocations per decoded value.
// Figures: JSON >= 40 MB/s, CSV >= 60 MB/s, TOML >= 10 MB/s, YAML >= 5 MB/s.
// `--smoke` runs each once on a small input and checks nothing but success.

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/multicall.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/loading/decode.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve::loading_bench {

// Records of a small table of people, as each format writes them.
std::string make_json(std::size_t records) {
    // Every record decodes to 9 values: the dict, its id, name, score and active, the tags array
    // and its three items. Together with the outer array, 1,000 records make 9,001 values.
    std::string out = "[";
    for (std::size_t i = 0; i < records; ++i) {
        // The separator goes before each record but the first, because JSON allows no trailing
        // comma; zero records still give a valid empty array.
        if (i) out += ",\n";
        out += "{\"id\": " + std::to_string(i) + ", \"name\": \"person number " + std::to_string(i) +
               "\", \"score\": " + std::to_string(i % 97) + ".25, \"active\": " + (i % 2 ? "true" : "false") +
               ", \"tags\": [\"a\", \"b\", null]}";
    }
    return out + "]\n";
}

// The last column holds a comma inside quotes, so the decoder has to take its quoted-field path on
// every row and can't simply split at commas.
std::string make_csv(std::size_t records) {
    std::string out = "id,name,score,active,note\n";
    for (std::size_t i = 0; i < records; ++i)
        out += std::to_string(i) + ",person number " + std::to_string(i) + "," + std::to_string(i % 97) +
               ".25,true,\"quoted, with comma\"\n";
    return out;
}

// Each [[people]] header appends one table to the same array of tables, so the document's root has
// a single key however many records there are.
std::string make_toml(std::size_t records) {
    std::string out;
    for (std::size_t i = 0; i < records; ++i)
        out += "[[people]]\nid = " + std::to_string(i) + "\nname = \"person number " + std::to_string(i) +
               "\"\nscore = " + std::to_string(i % 97) + ".25\nactive = true\ntags = [\"a\", \"b\"]\n\n";
    return out;
}

// The two-space indent keeps the later keys inside the list item that the dash opened; the ~ in
// tags is YAML's null.
std::string make_yaml(std::size_t records) {
    std::string out;
    for (std::size_t i = 0; i < records; ++i)
        out += "- id: " + std::to_string(i) + "\n  name: person number " + std::to_string(i) +
               "\n  score: " + std::to_string(i % 97) + ".25\n  active: true\n  tags: [a, b, ~]\n";
    return out;
}

// Values in a decoded document, containers included.
std::size_t count_values(const Value& v) {
    // Starts at 1 for the value itself, so the result is never zero and can serve as a divisor.
    // Dict keys aren't counted: {"a": [1, null]} gives 4, for the dict, the array and its two
    // items.
    std::size_t n = 1;
    if (v.kind() == ValueKind::Array)
        for (const Value& item : v.array()) n += count_values(item);
    if (v.kind() == ValueKind::Dict)
        for (const auto& entry : v.dict().map()) n += count_values(entry.value);
    return n;
}

struct Measured {
    double mb_per_s;
    double allocations_per_value;
};

template <class F>
Measured measure(const std::string& text, int rounds, F&& decode) {
    // The input is wrapped once, before any round, so preparing the bytes is in neither the time
    // nor the allocation count.
    const LoadedSource data{Span::detached(), std::nullopt, Bytes::from_str(Str(text))};
    std::size_t values = 0;
    std::size_t allocations = 0;
    // The rounds decode the same bytes. values and allocations are captured by reference and keep
    // the figures of the last round.
    const double ns = bench::median(rounds, [&] {
        const testing::AllocationCount count;
        const double start = bench::thread_cpu_ns();
        SourceResult<Value> out = decode(data);
        const double took = bench::thread_cpu_ns() - start;
        // Read before count_values walks the result, so the count covers only the decoding. The
        // result itself is freed after took is fixed, which keeps its destruction out of the time.
        allocations = count.since();
        // A failed decode ends the whole program with status 1, in smoke mode too. Calling front()
        // relies on the rule that an error list is never empty.
        if (!out) {
            std::fprintf(stderr, "decoding failed: %s\n", out.error().front().message.to_string().c_str());
            std::exit(1);
        }
        values = count_values(*out);
        return took;
    });
    // Megabytes are decimal: 10,000,000 bytes in 200,000,000 ns is 10 / 0.2 = 50 MB/s.
    return Measured{static_cast<double>(text.size()) / 1e6 / (ns / 1e9),
                    static_cast<double>(allocations) / static_cast<double>(values)};
}

VELMO_BENCH_PROGRAM(loading_bench) {
    // argc is tested first so that argv[1] is read only when it exists; the flag counts only as
    // the first argument.
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const std::size_t scale = smoke ? 100 : 1;
    const int rounds = smoke ? 1 : 5;
    const Measured json = measure(make_json(100000 / scale), rounds, json_decode);
    // csv_decode also takes options, so a lambda supplies the defaults and fits the one-argument
    // call in measure.
    const Measured csv = measure(make_csv(200000 / scale), rounds, [](const LoadedSource& d) {
        return csv_decode(d, CsvOptions{});
    });
    const Measured toml = measure(make_toml(100000 / scale), rounds, toml_decode);
    const Measured yaml = measure(make_yaml(125000 / scale), rounds, yaml_decode);
    const bool met = bench::print_figures({
        {"JSON decoding", json.mb_per_s, 40, "MB/s", true},
        {"  allocations per value", json.allocations_per_value, -1, ""},
        {"CSV decoding", csv.mb_per_s, 60, "MB/s", true},
        {"  allocations per value", csv.allocations_per_value, -1, ""},
        {"TOML decoding", toml.mb_per_s, 10, "MB/s", true},
        {"  allocations per value", toml.allocations_per_value, -1, ""},
        {"YAML decoding", yaml.mb_per_s, 5, "MB/s", true},
        {"  allocations per value", yaml.allocations_per_value, -1, ""},
    });
    // A smoke run succeeds whatever the speed; a full run returns 1 when print_figures reports a
    // missed target.
    return smoke || met ? 0 : 1;
}

} // namespace glyve::loading_bench
