// TrueType faces through FreeType, for metrics and outlines in font units
// only: glyphs are loaded unscaled and unhinted, and outlines are walked as
// lines and curves for the overlay's own rasteriser.
#include "app/hud/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <initializer_list>
#include <string>
#include <utility>

#include "core/base/embedded.h"
#include "core/base/panic.h"

namespace mirt::app::hud {

namespace {

constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// OS/2 fsSelection bit 7: the typographic ascender and descender are the
// line metrics.
constexpr FT_UShort USE_TYPO_METRICS = 1u << 7;

std::string ft_error_text(FT_Error error) {
    const char* text = FT_Error_String(error);
    if (text != nullptr) return text;
    return "FreeType error " + std::to_string(error);
}

float fx(FT_Pos v) { return static_cast<float>(v); }

// Outline walking callbacks: append commands in font units.
int push_command(void* user, OutlineCommand::Kind kind,
                 std::initializer_list<const FT_Vector*> points) {
    OutlineCommand c;
    c.kind = kind;
    std::size_t i = 0;
    for (const FT_Vector* p : points) {
        c.p[i][0] = fx(p->x);
        c.p[i][1] = fx(p->y);
        ++i;
    }
    static_cast<std::vector<OutlineCommand>*>(user)->push_back(c);
    return 0;
}

int on_move(const FT_Vector* to, void* user) {
    return push_command(user, OutlineCommand::Move, {to});
}

int on_line(const FT_Vector* to, void* user) {
    return push_command(user, OutlineCommand::Line, {to});
}

int on_conic(const FT_Vector* control, const FT_Vector* to, void* user) {
    return push_command(user, OutlineCommand::Quad, {control, to});
}

int on_cubic(const FT_Vector* c0, const FT_Vector* c1, const FT_Vector* to, void* user) {
    return push_command(user, OutlineCommand::Cubic, {c0, c1, to});
}

}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<std::uint8_t> bytes;  // the face reads from these

    ~Impl() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

core::Result<Font> Font::parse(std::span<const std::uint8_t> bytes) {
    auto impl = std::make_unique<Impl>();
    impl->bytes.assign(bytes.begin(), bytes.end());
    if (FT_Error e = FT_Init_FreeType(&impl->library)) return core::Err(ft_error_text(e));
    if (FT_Error e = FT_New_Memory_Face(impl->library, impl->bytes.data(),
                                        static_cast<FT_Long>(impl->bytes.size()), 0,
                                        &impl->face)) {
        impl->face = nullptr;
        return core::Err(ft_error_text(e));
    }
    FT_Face face = impl->face;
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face)) return core::Err("not a TrueType face");
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        return core::Err("the face has no Unicode character map");
    }

    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    std::int32_t ascender = face->ascender;
    std::int32_t descender = face->descender;
    if (hhea != nullptr) {
        ascender = hhea->Ascender;
        descender = hhea->Descender;
    }
    if (os2 != nullptr && os2->version != 0xFFFFu && (os2->fsSelection & USE_TYPO_METRICS) != 0) {
        ascender = os2->sTypoAscender;
        descender = os2->sTypoDescender;
    }
    if (ascender - descender <= 0) return core::Err("the face has an empty line box");

    Font font(std::move(impl));
    font.ascender_ = ascender;
    font.descender_ = descender;
    font.units_per_em_ = face->units_per_EM;
    return font;
}

std::uint32_t Font::glyph_index(char32_t c) const {
    return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(c));
}

std::int32_t Font::advance(std::uint32_t glyph) const {
    FT_Fixed adv = 0;
    if (FT_Get_Advance(impl_->face, glyph, LOAD_FLAGS, &adv) != 0) return 0;
    return static_cast<std::int32_t>(adv);
}

bool Font::has_kerning() const { return FT_HAS_KERNING(impl_->face); }

std::int32_t Font::kerning(std::uint32_t left, std::uint32_t right) const {
    if (!FT_HAS_KERNING(impl_->face)) return 0;
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(impl_->face, left, right, FT_KERNING_UNSCALED, &k) != 0) return 0;
    return static_cast<std::int32_t>(k.x);
}

std::optional<GlyphOutline> Font::outline(std::uint32_t glyph) const {
    FT_Face face = impl_->face;
    if (FT_Load_Glyph(face, glyph, LOAD_FLAGS) != 0) return std::nullopt;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
    FT_Outline* ol = &face->glyph->outline;
    if (ol->n_contours <= 0 || ol->n_points <= 0) return std::nullopt;

    GlyphOutline out;
    FT_BBox box;
    FT_Outline_Get_CBox(ol, &box);
    out.xmin = static_cast<std::int32_t>(box.xMin);
    out.ymin = static_cast<std::int32_t>(box.yMin);
    out.xmax = static_cast<std::int32_t>(box.xMax);
    out.ymax = static_cast<std::int32_t>(box.yMax);

    FT_Outline_Funcs funcs{};
    funcs.move_to = on_move;
    funcs.line_to = on_line;
    funcs.conic_to = on_conic;
    funcs.cubic_to = on_cubic;
    funcs.shift = 0;
    funcs.delta = 0;
    if (FT_Outline_Decompose(ol, &funcs, &out.commands) != 0) return std::nullopt;
    return out;
}

Font load_builtin_font(std::uint8_t index) {
    const std::string_view file = FONT_FILES[index];
    const std::string name = "fonts/" + std::string(file);
    const std::string failure = std::string(file) + " ingebakken";
    const auto bytes = embedded::find(name);
    if (!bytes) panic(failure);
    return Font::parse(*bytes).expect(failure);
}

}  // namespace mirt::app::hud
