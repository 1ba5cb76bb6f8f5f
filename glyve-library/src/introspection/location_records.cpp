/*
 * Repeats location reads and unique queries against the introspectors of six runs and turns a
 * disagreement between the last two into a warning. The three site records go through `observe`,
 * which collects each run's answer with its hash, then through `settled`, and on to
 * `location_report`, which words the warning with the lambdas it is given. Unique queries take
 * another path: `unique_read_report` keeps a found flag per run, and
 * `report_unique_query_nonconvergence` turns the flags into counts for
 * `convergence_observed_report`. Both paths decide by the hashes at indexes 4 and 5; earlier runs
 * are listed in the warning but cannot cause one.
 */
#include "glyve-library/src/introspection/location_records.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/introspection/queries.hpp"

namespace glyve {

namespace {

Hint detached_location_hint(std::string text) { return Hint{Span::detached(), SpanDetail::none(), Str(text)}; }

// The observations of one read over the six runs, with their answer hashes.
template <class T>
struct Observations {
    std::array<T, 6> values;
    std::array<Hash128, 6> hashes;
    // Index 4 is run 5 and index 5 the final introspector. Answers A, B, C, D, E, E are settled,
    // while A, A, A, A, A, B are not.
    bool settled() const { return hashes[4] == hashes[5]; }
};

template <class T, class Read, class HashOf>
Observations<T> observe(const RunIntrospectors& runs, Read read, HashOf hash_of) {
    Observations<T> out;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        out.values[i] = read(runs[i]);
        out.hashes[i] = hash_of(out.values[i]);
    }
    return out;
}

// Steps 3 to 6 shared by the three location kinds.
template <class T, class Subject, class Show>
SourceDiagnostic location_report(const IntrospectionSite& site, const RunIntrospectors& runs,
                                 const Observations<T>& seen, Subject subject, std::string_view plural, Show show) {
    // The element is looked up in the final run only. When that run has nothing at the location,
    // the wording falls back to "element" and the creation hint is left out.
    const std::optional<Content> elem = tracked_element_at(runs[5], site.location);
    const std::string noun = elem ? std::string(elem->elem().name) : "element";
    SourceDiagnostic warning = SourceDiagnostic::warning(site.span, Str(subject(noun) + " did not stabilize"));
    if (elem && !elem->span().is_detached()) {
        warning.hints.push_back(Hint{elem->span(), SpanDetail::none(), Str(noun + " was created here")});
    }
    std::string observed = "the following " + std::string(plural) + " were observed:";
    for (std::size_t i = 0; i < 6; ++i) observed += "\n- " + run_label(i) + ": " + show(seen.values[i]);
    // This hint goes last and is detached because the list belongs to all runs, not to one place
    // in the source.
    warning.hints.push_back(detached_location_hint(std::move(observed)));
    return warning;
}

// Rounds to whole points before formatting, so 10.2pt and 10.4pt both show as 10. Two lines of the
// list can therefore look equal although the positions behind them are not.
std::string points(Abs abs) { return repr_float(std::round(abs.to_pt()), false, 0, false, "pt").to_string(); }

Hash128 position_hash(const PagedPosition& pos) { return position_answer_hash(pos); }

} // namespace

// The kind ids are compared first because the cast below relies on them: only a record of the same
// kind may be read as a `SelectorIntrospection` here.
bool SelectorIntrospection::eq(const Introspect& other) const {
    if (other.kind_id() != kind_id()) return false;
    const auto& o = static_cast<const SelectorIntrospection&>(other);
    return o.span_ == span_ && selector_eq(o.selector_, selector_);
}

// Feeds the same two fields that `eq` compares, so that equal records hash equally. A field added
// to one of the two methods has to be added to the other.
void SelectorIntrospection::hash_fields(Sip13Hasher128& h) const {
    hash_selector(selector_, h);
    span_.hash(h);
}

// ---------------------------------------------------------------------------

void PageIntrospection::debug(DebugFormatter& f) const { debug_introspection_site(f, "PageIntrospection", site_); }

std::optional<SourceDiagnostic> PageIntrospection::diagnose(Tracked<World>, const RunIntrospectors& runs) const {
    const Location loc = site_.location;
    // Asking through `page_or_first` compares what the `page` method returns, not the raw answer.
    // A location unknown in run 5 and on page 1 in the final run gives 1 both times, so no warning
    // follows.
    const auto seen = observe<std::size_t>(
        runs, [&](Tracked<Introspector> i) { return page_or_first(tracked_page(i, loc)); }, count_answer_hash);
    if (seen.settled()) return std::nullopt;
    return location_report(
        site_, runs, seen, [](const std::string& noun) { return "page number of the " + noun; }, "page numbers",
        [](std::size_t page) { return "page " + std::to_string(page); });
}

void PositionIntrospection::debug(DebugFormatter& f) const { debug_introspection_site(f, "PositionIntrospection", site_); }

std::optional<SourceDiagnostic> PositionIntrospection::diagnose(Tracked<World>, const RunIntrospectors& runs) const {
    const Location loc = site_.location;
    // Uses the same fallback as the `position` method, so a missing position and a real one on
    // page 1 at the origin are the same observation.
    const auto seen = observe<PagedPosition>(
        runs, [&](Tracked<Introspector> i) { return position_or_origin(tracked_position(i, loc)); }, position_hash);
    if (seen.settled()) return std::nullopt;
    return location_report(
        site_, runs, seen, [](const std::string& noun) { return noun + " position"; }, "positions",
        [](const PagedPosition& pos) {
            return "page " + std::to_string(pos.page) + " at (" + points(pos.point.x) + ", " + points(pos.point.y) + ")";
        });
}

void PageNumberingIntrospection::debug(DebugFormatter& f) const { debug_introspection_site(f, "PageNumberingIntrospection", site_); }

std::optional<SourceDiagnostic> PageNumberingIntrospection::diagnose(Tracked<World>,
                                                                     const RunIntrospectors& runs) const {
    const Location loc = site_.location;
    // No fallback is applied here: a missing numbering stays an empty optional and is compared as
    // an answer of its own.
    const auto seen = observe<std::optional<Numbering>>(
        runs, [&](Tracked<Introspector> i) { return tracked_page_numbering(i, loc); }, optional_numbering_answer_hash);
    if (seen.settled()) return std::nullopt;
    return location_report(
        site_, runs, seen,
        [](const std::string& noun) { return "numbering of the page on which the " + noun + " is located"; },
        "numberings", [](const std::optional<Numbering>& numbering) {
            // An empty optional is shown as the none value, so a run without numbering still gets
            // its line in the list.
            const Value shown = numbering ? numbering_into_value(*numbering) : Value::none();
            return "`" + repr_value(shown).to_string() + "`";
        });
}

// ---------------------------------------------------------------------------

void SelectorIntrospection::debug_as(DebugFormatter& f, std::string_view name) const {
    f.write(name);
    f.write("(");
    selector_debug(selector_, f);
    // Large enough for the longest text: 7 characters before the number, up to 20 digits for a
    // 64-bit value, 2 closing brackets and the terminator make 30.
    char buf[48];
    std::snprintf(buf, sizeof buf, ", Span(%llu))", static_cast<unsigned long long>(span_.raw()));
    f.write(buf);
}

void QueryUniqueIntrospection::debug(DebugFormatter& f) const { debug_as(f, "QueryUniqueIntrospection"); }

std::optional<SourceDiagnostic> QueryUniqueIntrospection::diagnose(Tracked<World>,
                                                                   const RunIntrospectors& runs) const {
    // Passes the lookup as a function pointer, so other reads that ask for one element can share
    // the same comparison and report.
    return unique_read_report(selector_, span_, runs, &tracked_query_unique);
}

SourceDiagnostic convergence_observed_report(Span span, std::string_view subject,
                                             const std::array<std::size_t, 6>& counts) {
    SourceDiagnostic warning = SourceDiagnostic::warning(span, Str(std::string(subject) + " did not stabilize"));
    // The counts may agree even though the caller saw a disagreement. If run 5 and the final run
    // each found one element, but different ones, the counts are 1 and 1, and the warning goes out
    // without the list.
    if (count_answer_hash(counts[4]) != count_answer_hash(counts[5])) {
        std::string observed = "the following numbers of elements were observed:";
        for (std::size_t i = 0; i < 6; ++i) observed += "\n- " + run_label(i) + ": " + std::to_string(counts[i]);
        warning.hints.push_back(detached_location_hint(std::move(observed)));
    }
    return warning;
}

std::optional<SourceDiagnostic> unique_read_report(const Selector& selector, Span span, const RunIntrospectors& runs,
                                                   UniqueRead read) {
    std::array<bool, 6> found{};
    std::array<Hash128, 6> hashes{};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Result<Content, Str> answer = read(runs[i], selector);
        found[i] = static_cast<bool>(answer);
        // The hash is taken of the whole result, element or error, while `found` keeps only
        // whether the read succeeded. The hashes decide whether to report, the flags what the
        // report shows.
        hashes[i] = element_or_error_answer_hash(answer);
    }
    if (hashes[4] == hashes[5]) return std::nullopt;
    return report_unique_query_nonconvergence(selector, span, found);
}

SourceDiagnostic report_unique_query_nonconvergence(const Selector& selector, Span span,
                                                    const std::array<bool, 6>& found) {
    std::array<std::size_t, 6> counts{};
    // Flags no, yes, yes, yes, yes, no become 0, 1, 1, 1, 1, 0. Indexes 4 and 5 then differ, so
    // the list of numbers is added to the warning.
    for (std::size_t i = 0; i < 6; ++i) counts[i] = found[i] ? 1 : 0;
    const std::string subject = "query for a unique " + selector_description(selector, "element");
    return convergence_observed_report(span, subject, counts);
}

} // namespace glyve
