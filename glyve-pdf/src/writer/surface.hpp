#pragma once
// A drawing surface: records one content stream of a document.
//
// Callers work in y-down points from the stream's top-left corner. A page
// stream starts with the flip `1 0 0 -1 0 H cm`; images undo it locally.
// Shadings and patterns live in the default space of their stream, not under
// the CTM, so the surface tracks its CTM and writes pattern matrices as
// base × CTM × the paint's transform, base being the page flip for a page and
// the identity for forms, soft masks and tiling cells (whose default space is
// the pattern space itself).
//
// Graphics state set by the surface (colours, line style, opacity) is tracked
// and only written when it changes; every push saves it (`q`) and the
// matching pop restores it (`Q`).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "glyve-pdf/src/writer/content.hpp"
#include "glyve-pdf/src/writer/image.hpp"
#include "glyve-pdf/src/writer/paint.hpp"
#include "glyve-pdf/src/writer/text.hpp"

namespace glyve::pdfw {

class DocState;

// The twelve artifact types, numbered as the tagging of the export numbers
// them.
enum class ArtifactType : uint8_t {
    Header,
    Footer,
    Watermark,
    PageNumber,
    LineNumber,
    Redaction,
    Bates,
    Pagination,
    Layout,
    Page,
    Background,
    Other,
};

struct SpanProps {
    std::optional<std::string> lang;
    std::optional<std::string> alt;
};

struct FormId {
    uint32_t index = 0;
};

class Surface {
public:
    Surface(DocState& doc, Rc<RecordedStream> stream, Transform base, float height);
    Surface(Surface&&) noexcept = default;
    Surface& operator=(Surface&&) noexcept = default;
    ~Surface();

    void push_transform(const Transform& t);
    void push_clip(const Path& path, FillRule rule);
    void pop();

    void set_fill(std::optional<Fill> fill) { fill_ = std::move(fill); }
    void set_stroke(std::optional<Stroke> stroke) { stroke_ = std::move(stroke); }
    // Fills, then strokes, the path with what was set.
    void draw_path(const Path& path);
    // `draw_path` with device colours, writing the same ops; the fill and
    // stroke set before are left as they were. `path` has bounds (the
    // caller asked `bounds()`).
    void draw_solid(const Path& path, const SolidFill* fill, const SolidStroke* stroke);
    // The image into the box (0, 0)–(width, height).
    void draw_image(const ImageHandle& image, float width, float height);
    // An XObject the caller wrote raw (`DocState::write_raw`), drawn in the
    // current space as it is.
    void draw_xobject(Ref ref);
    // With an opacity below 1 the form is drawn under that constant alpha.
    void draw_form(FormId form, float opacity = 1);
    // A shaped run with its origin at (0, 0) of the current space, drawn with
    // the fill and stroke set (text.hpp); `size` in points.
    void draw_glyphs(FontId font, float size, std::span<const Glyph> glyphs, std::string_view text);
    // Fills the path with the colour the stream inherits: the foreground of
    // a Type 3 glyph procedure.
    void fill_inherited(const Path& path);

    // The raw source location of what is drawn next (0 = none).
    void set_location(uint64_t location) { location_ = location; }
    uint64_t location() const { return location_; }

    // Marked content: returns the span's marked-content id (from 0 per page).
    uint32_t start_span(const SpanProps& props);
    void start_artifact(ArtifactType type, std::optional<Rect> bbox);
    void end_marked();
    int open_marked() const { return open_marked_; }
    uint32_t mcid_count() const { return next_mcid_; }

    // A tiling cell: a nested stream with its own resources, drawn in the
    // cell's coordinates; `finish_cell` hands it to a `TilingPattern`.
    Surface start_cell();
    static Rc<RecordedStream> finish_cell(Surface&& cell);

    std::size_t depth() const { return stack_.size(); }
    DocState& doc() const { return *doc_; }

private:
    struct State {
        Transform ctm;
        // The last colour or pattern set (kind in the top byte), to skip
        // repeats; 0 is unknown.
        uint64_t fill_color = 0;
        uint64_t stroke_color = 0;
        float line_width = 1;
        float miter = 10;
        uint8_t cap = 0;
        uint8_t join = 0;
        std::string dash = "?";  // unknown: the first stroke writes its dash
        uint32_t gstate = 0;
        uint8_t text_render = 0;
    };

    ContentStream& out() { return stream_->content; }
    // One push each, inlined: a range insert of two to six numbers costs a
    // library copy per op.
    template <class... T>
    void nums(T... v) {
        auto& n = out().nums;
        (n.push_back(static_cast<float>(v)), ...);
    }
    void write_path(const Path& path);
    // Sets the colour or pattern of a fill (or stroke) paint; `bbox` is the
    // painted area in drawing coordinates (for sweeps and soft masks).
    void set_paint(const Paint& paint, bool stroke, const Rect& bbox);
    void set_device(const DeviceColor& color, bool stroke);
    void set_opacity(float fill, float stroke);
    void set_line(const Stroke& s);
    // Width, miter limit, cap and join: `set_line` without the dash.
    void set_line_style(float width, float miter_limit, LineCap cap, LineJoin join);
    void set_solid_dash();
    void paint_op(bool fill, bool stroke, FillRule rule);
    // The soft mask of a gradient whose stops are not all opaque, or none.
    std::optional<Ref> soft_mask(const Path& path, const Paint& paint, bool stroke, const Stroke* style,
                                 const Rect& bbox);
    void draw_one(const Path& path, const Rect& bounds, const Fill* fill, const Stroke* stroke);
    void begin_actual_text(std::string_view text);

    DocState* doc_;
    Rc<RecordedStream> stream_;
    Transform base_;
    float height_ = 0;
    State state_;
    std::vector<State> stack_;
    std::optional<Fill> fill_;
    std::optional<Stroke> stroke_;
    uint64_t location_ = 0;
    int open_marked_ = 0;
    uint32_t next_mcid_ = 0;
};

} // namespace glyve::pdfw
