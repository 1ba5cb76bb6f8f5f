#pragma once
// The writer's document: indirect objects, pages, forms, resources and the
// finish that yields the file's bytes or one `WriterError`.
//
// Objects are byte chunks, one per indirect object, with refs handed out in
// creation order. Resources (colour spaces, shadings, patterns, graphics
// states) are deduplicated by the hash of their bytes and shared by every
// stream of the document; each stream's `/Resources` names only what it used.
// Content is recorded as op lists (content.hpp); `finish` encodes and
// deflates every stream and image on the engine's pool, one task each, and
// then concatenates the objects in ref order with a classic cross-reference
// table. The bytes depend only on what was drawn, never on the thread count.
//
// Fonts: each distinct program added is one `FontId`; drawing records which
// glyphs it used (text.hpp), and `finish` subsets every font on the pool
// before any stream is encoded, since content streams write the subsets'
// CIDs. Type 3 glyph procedures are streams like any other.
//
// `/ID`: the first value is the SipHash of the given identifier, or of the
// title and every page stream's bytes, so an unchanged document re-exports to
// the same file; the second hashes the bytes of every object but the XMP
// packet, which carries both values as its DocumentID and InstanceID.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "glyve-pdf/src/writer/annot.hpp"
#include "glyve-pdf/src/writer/conformance.hpp"
#include "glyve-pdf/src/writer/error.hpp"
#include "glyve-pdf/src/writer/files.hpp"
#include "glyve-pdf/src/writer/font.hpp"
#include "glyve-pdf/src/writer/image.hpp"
#include "glyve-pdf/src/writer/metadata.hpp"
#include "glyve-pdf/src/writer/names.hpp"
#include "glyve-pdf/src/writer/outline.hpp"
#include "glyve-pdf/src/writer/page.hpp"
#include "glyve-pdf/src/writer/struct_tree.hpp"
#include "glyve-pdf/src/writer/surface.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {
class PoolTasks;
}

namespace glyve::pdfw {

enum class Version : uint8_t { Pdf14, Pdf15, Pdf16, Pdf17, Pdf20 };

struct Settings {
    Version version = Version::Pdf17;
    bool pretty = false;  // uncompressed, indented, ASCII
    // The tagging switch: the structure tree handed over is written only
    // with it on.
    bool tagged = false;
    // What the file claims to conform to: `finish` refuses what these
    // standards forbid and writes what they ask for (conformance.hpp).
    Standards standards;
};

// The document's state that surfaces register resources with.
class DocState {
public:
    explicit DocState(Settings settings);

    const Settings& settings() const { return settings_; }
    bool check_limits() const { return settings_.version == Version::Pdf14; }
    void note(LimitHit hit) {
        if (hit_ == LimitHit::None) hit_ = hit;
    }
    Conformance& conformance() { return conformance_; }

    Rc<RecordedStream> new_stream();
    // An object holding `body`, shared with every earlier identical one.
    Ref intern(std::string body);
    // The ExtGState of a fill and stroke opacity.
    Ref opacity_state(float fill, float stroke);
    Ref soft_mask_state(Ref group);
    Ref separation(const Colorant& colorant);
    // A shading pattern for a gradient paint; `area` is the painted area in
    // the paint's own space (sweeps cover only it).
    Ref gradient_pattern(const Paint& paint, const Transform& matrix, const Rect& area);
    Ref tiling_pattern(const TilingPattern& tiling, const Transform& matrix);
    Ref image(const ImageHandle& image, uint64_t location);
    Ref form_ref(FormId form) const { return forms_[form.index].ref; }
    // `group`: a transparency group, blended as one (element opacity).
    FormId add_form(Rect bbox, Transform matrix, bool gray_group, bool group = false);
    // Forms kept by a caller's key (an image's hash), per document.
    std::optional<FormId> keyed_form(Hash128 key) const {
        auto it = keyed_forms_.find({key.lo, key.hi});
        return it == keyed_forms_.end() ? std::nullopt : std::optional<FormId>(it->second);
    }
    void keep_form(Hash128 key, FormId form) { keyed_forms_[{key.lo, key.hi}] = form; }
    Surface& form_surface(FormId form) { return *forms_[form.index].surface; }

    FontId add_font(const FontHandle& program);
    DocFont& font(FontId id) { return fonts_[id.index]; }
    // The glyph's record, made on first use; a colour glyph's Type 3
    // procedure is drawn then.
    GlyphUse& glyph_use(FontId font, uint16_t glyph);
    void set_svg_drawer(SvgGlyphDrawer drawer) { svg_drawer_ = std::move(drawer); }
    // Writes the body of an object reserved by the writer itself.
    void fill_reserved(Ref ref, std::string body);
    // Raw objects for callers that draw on a surface (imported PDF pages):
    // the same as the document's `reserve_ref` and `write_raw`.
    Ref reserve_ref() { return new_ref(SlotKind::Reserved); }
    void write_raw(Ref ref, std::string body);
    // Raw XObjects kept by a caller's key, per document.
    std::optional<Ref> keyed_xobject(Hash128 key) const {
        auto it = keyed_xobjects_.find({key.lo, key.hi});
        return it == keyed_xobjects_.end() ? std::nullopt : std::optional<Ref>(it->second);
    }
    void keep_xobject(Hash128 key, Ref ref) { keyed_xobjects_[{key.lo, key.hi}] = ref; }
    // The first error met while drawing (an embedded PDF the version cannot
    // hold); `finish` returns it.
    void fail(WriterError error) {
        if (!failure_) failure_ = std::move(error);
    }
    // The pages started so far, for what points at them.
    std::size_t page_count() const { return pages_.size(); }
    Ref page_ref(std::size_t page) const { return pages_[page].page; }
    const PageSettings& page_settings(std::size_t page) const { return pages_[page].settings; }

private:
    friend class Document;
    friend void document_type3(DocState& d, const DocFont& f, const Type3Font& t3);
    friend std::optional<WriterError> document_struct_tree(DocState& d, const StructTree& tree, Ref root,
                                                           const std::vector<std::vector<Ref>>& annots);

    enum class SlotKind : uint8_t {
        Reserved,
        Bytes,
        // A slice of one of `shared_`: objects written by the thousand
        // (structure elements) share a buffer rather than own one each.
        Shared,
        Page,
        PageContent,
        Form,
        Tiling,
        Image,
        SMask,
        Icc,
        GlyphProc,
    };
    struct Slot {
        SlotKind kind = SlotKind::Reserved;
        uint32_t index = 0;
        std::string bytes;
        // Shared: the slice of `shared_[index]`.
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    struct PageRec {
        PageSettings settings;
        uint32_t stream = 0;
        Ref page;
        Ref content;
        // Marked-content ids drawn, and the page's key in the parent tree.
        uint32_t mcids = 0;
        int64_t struct_parents = -1;
    };
    struct FormRec {
        Rect bbox;
        Transform matrix;
        bool gray_group = false;
        bool group = false;
        uint32_t stream = 0;
        Ref ref;
        std::unique_ptr<Surface> surface;
    };
    struct TilingRec {
        uint32_t stream = 0;
        Transform matrix;
        float width = 0, height = 0, x_step = 0, y_step = 0;
    };
    struct ImageRec {
        ImageHandle handle;
        uint64_t location = 0;
        Ref image;
        Ref smask;
        Ref icc;
    };

    Ref new_ref(SlotKind kind, uint32_t index = 0);
    // Fills a reserved object with `size` bytes of `shared_[buffer]` from `offset`.
    void fill_shared(Ref ref, uint32_t buffer, std::size_t offset, std::size_t size);
    Ref function_for(const std::vector<Stop>& stops, std::string& color_space, int& components,
                     bool sweep, const Rect& area, const Point& center, float start, float end);

    Settings settings_;
    Conformance conformance_;
    // The fallback each spot colorant was first drawn with, by name.
    std::map<std::string, DeviceColor> colorant_fallbacks_;
    LimitHit hit_ = LimitHit::None;
    std::vector<Slot> slots_;
    std::vector<std::string> shared_;
    std::map<std::pair<uint64_t, uint64_t>, Ref> interned_;
    std::map<std::pair<uint32_t, uint32_t>, Ref> opacity_states_;
    std::vector<Rc<RecordedStream>> streams_;
    std::vector<PageRec> pages_;
    std::vector<FormRec> forms_;
    std::map<std::pair<uint64_t, uint64_t>, FormId> keyed_forms_;
    std::map<std::pair<uint64_t, uint64_t>, Ref> keyed_xobjects_;
    std::optional<WriterError> failure_;
    std::vector<TilingRec> tilings_;
    std::map<std::pair<uint64_t, uint64_t>, Ref> tiling_refs_;
    std::vector<ImageRec> images_;
    std::map<std::pair<uint64_t, uint64_t>, uint32_t> image_index_;
    Ref pages_root_;
    // A deque: drawing holds a font's record while a glyph procedure may add
    // another font.
    std::deque<DocFont> fonts_;
    std::map<const FontProgram*, uint32_t> font_index_;
    SvgGlyphDrawer svg_drawer_;
};

struct EarlyEncoding;
struct FinishPrep;

class Document {
public:
    explicit Document(Settings settings = {});
    ~Document();
    const Settings& settings() const { return settings_; }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Starts a page (finishing an open one); its surface lives until the next
    // page starts or the document finishes.
    Surface& start_page(const PageSettings& settings);
    // A page may not end inside marked content: that is a fault.
    void finish_page();

    // A form XObject drawn with `Surface::draw_form`; bbox and matrix in the
    // coordinates of the stream that draws it.
    FormId add_form(Rect bbox, Transform matrix);
    Surface& form(FormId form) { return state_->form_surface(form); }

    // Raw objects: the caller serialises the body of a reserved object and
    // refers to other reserved objects as "N 0 R".
    Ref reserve_ref();
    void write_raw(Ref ref, std::string body);

    void set_metadata(Metadata metadata) { metadata_ = std::move(metadata); }
    // The logical structure; written only with the tagging switch on, and
    // then as an empty tree when none was handed over. Handed over after
    // `prepare_finish`, its objects (and the link annotations it claims) are
    // written at once, while the pool still subsets and encodes.
    void set_struct_tree(StructTree tree);

    // A link annotation of a started page (by index), listed after the
    // page's content in the order added.
    AnnotationId add_link(uint32_t page, LinkAnnotation annotation);
    // A name other documents and links can jump to; registering a name a
    // second time makes `finish` fail with `DuplicateDestinationError`.
    void add_named_destination(std::string name, XyzDestination dest);
    void set_outline(std::vector<OutlineItem> items) { outline_ = std::move(items); }
    // A file embedded in the document and associated with it; false, with
    // nothing added, when a file of that name is already held.
    bool add_embedded_file(EmbeddedFile file);

    // One id per distinct program; fonts are subset and embedded by `finish`.
    FontId add_font(const FontHandle& program) { return state_->add_font(program); }
    // Draws the SVG documents of colour glyphs; set before drawing with them.
    void set_svg_glyph_drawer(SvgGlyphDrawer drawer) { state_->set_svg_drawer(std::move(drawer)); }

    // Ends the drawing and starts on the pool what `finish` does first and
    // nothing handed over later changes: every font subset, every stream
    // encoded, images prepared. The caller builds the structure tree, the
    // outline and the metadata meanwhile; `finish` then takes the results.
    // No page starts afterwards. Optional: `finish` does the work itself.
    void prepare_finish();

    // The file, or the one error; the document is spent afterwards.
    Result<std::string, WriterError> finish();

private:
    void encode_early(uint32_t stream, const ContentStream& content);
    // Sets the parent-tree keys of the annotations the structure claims.
    void claim_annotations();
    void end_drawing();
    std::vector<bool> early_streams() const;
    static void prepare(const DocState& d, const std::vector<bool>& skip, const std::vector<bool>& hashed, bool pretty,
                        bool check, FinishPrep& out);

    Settings settings_;
    std::unique_ptr<DocState> state_;
    std::unique_ptr<Surface> page_;
    Metadata metadata_;
    std::vector<std::vector<LinkAnnotation>> annotations_;
    NamedDestinations dests_;
    std::vector<OutlineItem> outline_;
    std::optional<StructTree> struct_tree_;
    // What `set_struct_tree` wrote beside the preparation, for `finish`.
    struct StructObjects {
        std::vector<std::vector<Ref>> annots;
        Ref root;
        std::optional<WriterError> error;
    };
    std::optional<StructObjects> struct_objects_;
    std::vector<EmbeddedFileRec> files_;
    bool finished_ = false;
    // Pages whose text needs no font subset (no two-byte codes) are encoded
    // on the pool as soon as they end, while the next page is drawn; the
    // tasks are last, so that they end before what they read is freed.
    std::vector<std::unique_ptr<EarlyEncoding>> early_;
    std::unique_ptr<PoolTasks> early_tasks_;
    bool prepared_ = false;
    std::unique_ptr<FinishPrep> prep_;
    // Last of all: its task reads the state and fills `prep_`.
    std::unique_ptr<PoolTasks> finish_tasks_;
};

// Closes the dictionary open in `w` with the stream's filter and length,
// then appends the data; binary data is ASCIIHex in pretty output.
void document_stream(std::string& out, ObjWriter& w, std::string_view data, bool binary, bool compressed, bool jpeg);
// The same dictionary entries, closing it, and the stream's body: `data`, or
// its hexadecimal spelling kept in `hex`.
std::string_view document_stream_head(ObjWriter& w, std::string_view data, bool binary, bool compressed, bool jpeg,
                                      std::string& hex);

} // namespace glyve::pdfw
