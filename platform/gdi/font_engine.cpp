/*
 * Resolves logical fonts to installed font files, measures text with FreeType and draws it into
 * 32-bit bitmaps with cairo. A FontInstance maps its face name to a family and asks the FontSystem
 * singleton for a FontFace, which is shared by requests with the same family, style and height.
 * Measuring and drawing both take their pen steps from FontFace::advance, so drawn text is as wide
 * as the measured text. FontSystem's lock guards the configuration and the face table, while each
 * FontFace has a lock of its own for glyph lookups.
 */
#include "platform/gdi/font_engine.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace ombrix::gdi {

namespace {

// Stands in for a logical height of 0 and is treated as a cell height, not an em height.
constexpr int kDefaultCellHeight = 16;
// Where fc-cache keeps the caches of the system's font folders.
constexpr char kSystemCaches[] = "<fontconfig><cachedir>/var/cache/fontconfig</cachedir></fontconfig>";

// Lowercases ASCII only; other characters become '?', so a name containing them matches no entry
// in MapFamily's table.
std::string Lower(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c < 128 ? std::tolower(static_cast<int>(c)) : '?');
  return out;
}

// Decodes the character starting at unit i and sets pair when it took two units, in which case the
// caller must skip one more. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An unpaired
// surrogate is returned unchanged as its own code.
char32_t CodePointAt(std::u16string_view text, std::size_t i, bool& pair) {
  char16_t c = text[i];
  pair = false;
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
    pair = true;
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  return c;
}

}  // namespace

// One font file opened at one em size, both in FreeType and in cairo. It owns the handles of both
// and releases them in its destructor, which is why it cannot be copied.
class FontFace {
 public:
  FontFace(FT_Face face, const std::string& file, int index, int emPixels);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int emPixels() const { return m_emPixels; }
  FT_Face face() const { return m_face; }
  unsigned glyphIndex(char32_t c);
  int advance(char32_t c);
  cairo_scaled_font_t* scaledFont() const { return m_scaledFont; }
  std::mutex& mutex() { return m_mutex; }

 private:
  FT_Face m_face;
  int m_emPixels;
  // Guards m_glyphs and the FreeType face, whose single glyph slot is overwritten by each glyph
  // load.
  std::mutex m_mutex;
  // Glyph index and advance in whole pixels by code point, filled on first use.
  std::unordered_map<char32_t, std::pair<unsigned, int>> m_glyphs;
  cairo_font_face_t* m_cairoFace = nullptr;
  cairo_scaled_font_t* m_scaledFont = nullptr;
  // The caller must hold m_mutex; glyphIndex and advance take it and it is not recursive, so
  // lookup must not lock it again.
  std::pair<unsigned, int> lookup(char32_t c);
};

namespace {

// FreeType, fontconfig and the face cache; never destroyed, so that faces held by objects of
// other static tables can still be released at exit.
class FontSystem {
 public:
  static FontSystem& instance() {
    static FontSystem* system = new FontSystem;
    return *system;
  }

  std::shared_ptr<FontFace> face(const std::string& family, bool bold, bool italic, LONG height);

  // The font set is given back at exit (fontconfig keeps it in a form a leak checker cannot
  // follow); faces already made stay usable.
  void releaseConfig() {
    // Once the configuration is gone, face() still serves entries from m_faces but returns null
    // for fonts not opened before.
    std::lock_guard lock(m_mutex);
    if (m_config) FcConfigDestroy(m_config);
    m_config = nullptr;
    if (m_cached) FcFontSetDestroy(m_cached);
    m_cached = nullptr;
  }

 private:
  // A configuration of its own that knows the installed font files: the system one is parsed
  // from XML files and loses memory doing so, and nothing here needs its rules. Reading every
  // font file costs a start-up a good part of its time, so a folder's fonts come from the
  // cache that fc-cache keeps of it where that is up to date; other folders are read.
  FontSystem() : m_config(FcConfigCreate()), m_cached(FcFontSetCreate()) {
    // Must come before the folders are added, because FcDirCacheLoad searches the cache
    // directories known to the configuration.
    FcConfigParseAndLoadFromMemory(m_config, reinterpret_cast<const FcChar8*>(kSystemCaches), FcFalse);
    for (const char* folder : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
      std::error_code error;
      if (!std::filesystem::is_directory(folder, error)) continue;
      AddFolder(folder);
      // AddFolder takes only the files directly in a folder, so every subfolder is visited here.
      // The error_code forms end the walk instead of throwing when a folder cannot be read.
      for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error)) AddFolder(it->path());
    }
    FT_Init_FreeType(&m_library);
    // The handler goes through instance() at exit, when construction has long finished, and needs
    // no captured pointer.
    std::atexit([] { instance().releaseConfig(); });
  }

  // The font files directly in the folder.
  void AddFolder(const std::filesystem::path& folder) {
    // A null result means that there is no usable cache for this folder, and its files are then
    // scanned one by one below.
    if (FcCache* cache = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(folder.c_str()), m_config, nullptr)) {
      AddCached(cache);
      FcDirCacheUnload(cache);
      return;
    }
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (IsFontFile(it->path())) FcConfigAppFontAddFile(m_config, reinterpret_cast<const FcChar8*>(it->path().c_str()));
  }

  // Copies the usable fonts of a folder's cache into m_cached. The kept patterns hold references
  // of their own, so the caller may unload the cache afterwards.
  void AddCached(FcCache* cache) {
    FcFontSet* fonts = FcCacheCopySet(cache);
    if (!fonts) return;
    for (int n = 0; n < fonts->nfont; ++n) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(fonts->fonts[n], FC_FILE, 0, &file) != FcResultMatch ||
          !IsFontFile(reinterpret_cast<const char*>(file)))
        continue;
      // m_cached needs its own reference because destroying the temporary set drops the one it
      // holds. If the add fails, that extra reference is given back.
      FcPatternReference(fonts->fonts[n]);
      if (!FcFontSetAdd(m_cached, fonts->fonts[n])) FcPatternDestroy(fonts->fonts[n]);
    }
    FcFontSetDestroy(fonts);
  }

  // Accepts scalable formats only, since sizes and metrics are later computed from units per em.
  // The comparison is case-sensitive.
  static bool IsFontFile(const std::filesystem::path& file) {
    const auto extension = file.extension();
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
  }

  bool match(const std::string& family, bool bold, bool italic, std::string& file, int& index);

  std::mutex m_mutex;
  FcConfig* m_config;
  FcFontSet* m_cached;  // the fonts read from caches; the others are the configuration's own
  FT_Library m_library = nullptr;
  // Keyed by the signed height, so 16 (cell) and -16 (em) are separate faces. Entries are never
  // removed, so an opened face lives as long as the process.
  std::map<std::tuple<std::string, bool, bool, LONG>, std::shared_ptr<FontFace>> m_faces;
};

// Finds the closest installed font, not necessarily one of the requested family, so an unknown
// name normally still yields a file. Returns false when there is no candidate or it has no file
// name.
bool FontSystem::match(const std::string& family, bool bold, bool italic, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Fontconfig expects both substitutions to be done on a pattern before it is matched.
  FcConfigSubstitute(m_config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // The application set holds the files added one by one; it can be null when every folder came
  // from a cache, and then only m_cached is searched.
  FcFontSet* sets[] = {m_cached, FcConfigGetFonts(m_config, FcSetApplication)};
  FcPattern* found = FcFontSetMatch(m_config, sets, sets[1] ? 2 : 1, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;
  FcChar8* path = nullptr;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch;
  if (ok) {
    // The path belongs to the found pattern, so it is copied before the pattern is destroyed.
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(found, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(found);
  return ok;
}

// Returns the cached face or opens a new one, with the lock held throughout because opening faces
// on a shared FT_Library must be serialised. Failures are not cached, so a later call tries again.
std::shared_ptr<FontFace> FontSystem::face(const std::string& family, bool bold, bool italic, LONG height) {
  std::lock_guard lock(m_mutex);
  auto key = std::make_tuple(family, bold, italic, height);
  if (auto it = m_faces.find(key); it != m_faces.end()) return it->second;
  std::string file;
  int index = 0;
  if (!m_library || !m_config || !match(family, bold, italic, file, index)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(m_library, file.c_str(), index, &face) != 0) return nullptr;
  // A negative height is the em size itself: -16 gives em 16. For height 16 and a font of 2048
  // units per em whose ascent and descent add up to 2288, the em is 16 * 2048 / 2288 = 14.3,
  // rounded to 14.
  LONG cell = height == 0 ? kDefaultCellHeight : std::labs(height);
  int em = static_cast<int>(cell);
  if (height >= 0) {
    // A cell height: the em is the part of it that the font's ascent and descent leave.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double span = os2 ? os2->usWinAscent + os2->usWinDescent : face->ascender - face->descender;
    if (span > 0) em = static_cast<int>(std::lround(cell * face->units_per_EM / span));
  }
  // The new FontFace takes over the FT_Face; the em is kept at 1 or more because rounding could
  // give 0.
  auto created = std::make_shared<FontFace>(face, file, index, std::max(1, em));
  m_faces.emplace(key, created);
  return created;
}

}  // namespace

// Sets up FreeType for measuring and cairo for drawing at the same em size. Antialiasing is off
// and hinting is full, so glyphs come out as plain one-colour pixels.
FontFace::FontFace(FT_Face face, const std::string& file, int index, int emPixels) : m_face(face), m_emPixels(emPixels) {
  FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(emPixels));
  // cairo opens the same file itself, so that its use of FreeType never races with ours.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
  FcPatternAddInteger(pattern, FC_INDEX, index);
  FcPatternAddBool(pattern, FC_ANTIALIAS, FcFalse);
  FcPatternAddBool(pattern, FC_HINTING, FcTrue);
  FcPatternAddInteger(pattern, FC_HINT_STYLE, FC_HINT_FULL);
  FcPatternAddBool(pattern, FC_AUTOHINT, FcFalse);
  m_cairoFace = cairo_ft_font_face_create_for_pattern(pattern);
  FcPatternDestroy(pattern);
  cairo_matrix_t size;
  cairo_matrix_t identity;
  // The font matrix carries the em size in pixels and the device matrix is the identity, so
  // drawing must not scale the cairo context.
  cairo_matrix_init_scale(&size, emPixels, emPixels);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  m_scaledFont = cairo_scaled_font_create(m_cairoFace, &size, &identity, options);
  cairo_font_options_destroy(options);
}

FontFace::~FontFace() {
  cairo_scaled_font_destroy(m_scaledFont);
  cairo_font_face_destroy(m_cairoFace);
  FT_Done_Face(m_face);
}

// A character the font lacks gets index 0, the missing-glyph shape, and that shape's advance. The
// advance is in 1/64 pixel and is rounded to the nearest pixel: 455 gives (455 + 32) >> 6 = 7,
// while 480 gives 8. If loading fails the advance is 0, and that result is remembered too.
std::pair<unsigned, int> FontFace::lookup(char32_t c) {
  if (auto it = m_glyphs.find(c); it != m_glyphs.end()) return it->second;
  unsigned index = FT_Get_Char_Index(m_face, c);
  int advance = 0;
  if (FT_Load_Glyph(m_face, index, FT_LOAD_TARGET_MONO) == 0)
    advance = static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
  return m_glyphs.emplace(c, std::make_pair(index, advance)).first->second;
}

unsigned FontFace::glyphIndex(char32_t c) {
  std::lock_guard lock(m_mutex);
  return lookup(c).first;
}

int FontFace::advance(char32_t c) {
  std::lock_guard lock(m_mutex);
  return lookup(c).second;
}

// Replaces common Windows face names, compared without regard to ASCII case, with
// metric-compatible or similar Liberation families. An empty name gives Liberation Sans. Other
// names pass through in their own case, with non-ASCII characters as '?', for fontconfig to match.
std::string MapFamily(std::u16string_view faceName) {
  static const std::map<std::string, std::string> families = {
      {"courier new", "Liberation Mono"},     {"courier", "Liberation Mono"},
      {"ms shell dlg", "Liberation Sans"},    {"ms shell dlg 2", "Liberation Sans"},
      {"tahoma", "Liberation Sans"},          {"arial", "Liberation Sans"},
      {"segoe ui", "Liberation Sans"},        {"ms sans serif", "Liberation Sans"},
      {"microsoft sans serif", "Liberation Sans"}, {"verdana", "Liberation Sans"},
      {"system", "Liberation Sans"},          {"", "Liberation Sans"},
      {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
  };
  std::string key = Lower(faceName);
  if (auto it = families.find(key); it != families.end()) return it->second;
  std::string name;
  for (char16_t c : faceName) name += static_cast<char>(c < 128 ? c : '?');
  return name;
}

// Finds the face and derives the text metrics from the font's tables.
FontInstance::FontInstance(const LOGFONTW& logFont) : m_logFont(logFont) {
  // The name may fill all 32 elements without a terminator, so the scan is bounded.
  std::size_t length = 0;
  while (length < LF_FACESIZE && m_logFont.lfFaceName[length]) ++length;
  std::u16string_view name(m_logFont.lfFaceName, length);
  m_family = MapFamily(name);
  const bool bold = m_logFont.lfWeight >= FW_SEMIBOLD;
  m_face = FontSystem::instance().face(m_family, bold, m_logFont.lfItalic != 0, m_logFont.lfHeight);
  // Retries with the default family when the first face could not be found or opened. m_family
  // changes with it because the pitch-and-family byte is derived from it below.
  if (!m_face && m_family != "Liberation Sans") {
    m_family = "Liberation Sans";
    m_face = FontSystem::instance().face(m_family, bold, m_logFont.lfItalic != 0, m_logFont.lfHeight);
  }
  // Without a face the object still exists: advances() returns zeros and draw() does nothing.
  if (!m_face) return;
  FT_Face face = m_face->face();
  // Pixels per font unit. With em 14, 2048 units per em, ascent 1854 and descent 434, the metrics
  // are 13 and 3, the height 16 and the internal leading 2. Ascent and descent are rounded
  // separately, so the height can differ slightly from the requested cell.
  const double scale = static_cast<double>(m_face->emPixels()) / face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  double ascent = os2 ? os2->usWinAscent : face->ascender;
  double descent = os2 ? os2->usWinDescent : -face->descender;
  m_metrics.tmAscent = static_cast<LONG>(std::lround(ascent * scale));
  m_metrics.tmDescent = static_cast<LONG>(std::lround(descent * scale));
  m_metrics.tmHeight = m_metrics.tmAscent + m_metrics.tmDescent;
  m_metrics.tmInternalLeading = std::max<LONG>(0, m_metrics.tmHeight - m_face->emPixels());
  if (hhea) {
    // The line gap counts only as far as the Windows ascent and descent do not already cover it.
    // The hhea descender is negative, so subtracting it adds its depth.
    double gap = hhea->Line_Gap - ((ascent + descent) - (hhea->Ascender - hhea->Descender));
    m_metrics.tmExternalLeading = std::max<LONG>(0, static_cast<LONG>(std::lround(gap * scale)));
  }
  m_metrics.tmAveCharWidth = os2 ? static_cast<LONG>(std::lround(os2->xAvgCharWidth * scale)) : m_face->advance('x');
  m_metrics.tmMaxCharWidth = static_cast<LONG>(std::lround((face->bbox.xMax - face->bbox.xMin) * scale));
  m_metrics.tmWeight = m_logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : m_logFont.lfWeight;
  m_metrics.tmDigitizedAspectX = 96;
  m_metrics.tmDigitizedAspectY = 96;
  m_metrics.tmFirstChar = 0x20;
  m_metrics.tmLastChar = 0xFFFC;
  m_metrics.tmDefaultChar = 0x1F;
  m_metrics.tmBreakChar = 0x20;
  m_metrics.tmItalic = m_logFont.lfItalic ? 1 : 0;
  m_metrics.tmUnderlined = m_logFont.lfUnderline ? 1 : 0;
  m_metrics.tmStruckOut = m_logFont.lfStrikeOut ? 1 : 0;
  const bool fixed = FT_IS_FIXED_WIDTH(face);
  // The documented oddity: the fixed-pitch bit is set for variable-pitch fonts.
  BYTE family = m_family.find("Mono") != std::string::npos ? FF_MODERN
                : m_family.find("Serif") != std::string::npos ? FF_ROMAN
                                                              : FF_SWISS;
  // Liberation Sans, being variable-pitch, gives 32 | 4 | 2 | 1 = 39, and Liberation Mono gives 48
  // | 4 | 2 = 54.
  m_metrics.tmPitchAndFamily = static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH));
  m_metrics.tmCharSet = m_logFont.lfCharSet;
}

FontInstance::~FontInstance() = default;

// Returns one entry per UTF-16 unit, so callers can index it like the text. A surrogate pair has
// its advance on the first unit and 0 on the second.
std::vector<int> FontInstance::advances(std::u16string_view text) const {
  std::vector<int> result(text.size(), 0);
  if (!m_face) return result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool pair = false;
    char32_t c = CodePointAt(text, i, pair);
    result[i] = m_face->advance(c);
    if (pair) ++i;
  }
  return result;
}

int FontInstance::width(std::u16string_view text) const {
  int total = 0;
  for (int advance : advances(text)) total += advance;
  return total;
}

// Draws glyphs, underline and strikeout from x along the baseline, leaving the background as it
// is.
void FontInstance::draw(PixelBitmap& target, const RECT& clip, int x, int baseline, std::u16string_view text,
                        COLORREF color) const {
  if (!m_face || text.empty() || target.width() <= 0 || target.height() <= 0) return;
  // Limits the clip to the bitmap; the final loop relies on this to stay inside the rows.
  RECT box = {std::max<LONG>(0, clip.left), std::max<LONG>(0, clip.top), std::min<LONG>(target.width(), clip.right),
              std::min<LONG>(target.height(), clip.bottom)};
  if (box.left >= box.right || box.top >= box.bottom) return;
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(text.size());
  // The pen moves in whole pixels by the same advances that width() adds up, and its end position
  // sets the length of the underline and strikeout.
  int pen = x;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool pair = false;
    char32_t c = CodePointAt(text, i, pair);
    glyphs.push_back({m_face->glyphIndex(c), static_cast<double>(pen), static_cast<double>(baseline)});
    pen += m_face->advance(c);
    if (pair) ++i;
  }
  // cairo writes straight into the bitmap's pixels, which must be packed rows of width * 4 bytes.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(target.pixels().data()), CAIRO_FORMAT_RGB24, target.width(), target.height(),
      target.width() * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  cairo_set_scaled_font(cr, m_face->scaledFont());
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  // Applies to the filled lines below; the glyphs take their antialiasing setting from the scaled
  // font.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  FT_Face face = m_face->face();
  const double scale = static_cast<double>(m_face->emPixels()) / face->units_per_EM;
  const double thickness = std::max(1.0, std::round(face->underline_thickness * scale));
  auto line = [&](double y) {
    cairo_rectangle(cr, x, std::round(y), pen - x, thickness);
    cairo_fill(cr);
  };
  // FreeType gives the underline's centre, negative below the baseline, so half the thickness is
  // taken off to reach its top edge. Position -300 at em 14 of 2048 units and thickness 1 gives
  // baseline + 2.05 - 0.5, drawn 2 pixels below the baseline.
  if (m_logFont.lfUnderline) line(baseline - face->underline_position * scale - thickness / 2);
  // Sits 30% of the ascent above the baseline: with ascent 13 and baseline 20, 16.1 becomes row
  // 16.
  if (m_logFont.lfStrikeOut) line(baseline - m_metrics.tmAscent * 0.3);
  cairo_destroy(cr);
  // Pending drawing must reach the pixels before they are accessed directly below.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  // The top byte of an RGB24 pixel is undefined to cairo, so it is cleared to keep pixels in the
  // form 0x00RRGGBB. The clip confined the drawing to the box, so no other pixels need it.
  for (LONG y = box.top; y < box.bottom; ++y) {
    std::uint32_t* row = target.row(y);
    for (LONG px = box.left; px < box.right; ++px) row[px] &= 0xFFFFFF;
  }
}

}  // namespace ombrix::gdi
