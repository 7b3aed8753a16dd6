/*
 * Turns a string and a style into positioned, textured runs and keeps both the layouts and the
 * runs for reuse. Layout() looks up its key first; on a miss it splits the text into colour spans,
 * measures and wraps them glyph by glyph, then cuts each line into runs that RunFor() renders or
 * finds. Layouts hold their runs by shared_ptr, so Sweep() can tell from use counts what is still
 * held. Restore() relies on the exact key format that RunFor() writes, so the two must change
 * together.
 */
#include "engine/render/text_cache.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/base/log.h"

namespace engine {
namespace {

// An entry goes on its fourth idle sweep in a row: the counter is raised first and must exceed 3.
constexpr int kIdleSweeps = 3;

// Decodes UTF-8; a malformed byte becomes U+FFFD so bad text still shows.
std::vector<std::uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an invalid lead. A sequence cut off by the end of the string is rejected below as well,
        // before its bytes are read.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte. For C3 A9, len is 2, C3 & 1F is 3,
        // and (3 << 6) | 29 gives E9.
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a bad sequence just one byte is skipped, so a valid character that starts inside
        // it is still decoded.
        i += ok ? len : 1;
    }
    return out;
}

// The inverse of DecodeUtf8 for one code point: the lead byte carries the length and top bits,
// each later byte six more bits. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Accepts a lower-case colour name or # with 6 or 8 hex digits, optionally inside one pair of
// matching quotes. On false, `out` is left untouched and ParseRichText keeps the tag as text.
bool ParseColorValue(std::string v, Rgba& out) {
    static const std::pair<const char*, Rgba> kNamed[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}},    {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
    };
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    for (const auto& [name, color] : kNamed) {
        if (v == name) {
            out = color;
            return true;
        }
    }
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    // Checked up front because strtol would quietly accept a sign, a space or a half-valid pair.
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(v[i]))) return false;
    }
    const auto hex = [&](std::size_t at) {
        return std::strtol(v.substr(at, 2).c_str(), nullptr, 16) / 255.0f;
    };
    // Each pair of digits maps 0-255 to 0-1: #FF8000 gives 1, 128/255 (about 0.5) and 0, with
    // alpha 1 because no fourth pair is there.
    out = {hex(1), hex(3), hex(5), v.size() == 9 ? hex(7) : 1.0f};
    return true;
}

// From U+2E80 up, a line may break after the character itself, so scripts written without spaces
// still wrap.
bool IsBreakAfter(std::uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp >= 0x2E80;
}
bool IsSpace(std::uint32_t cp) {
    return cp == ' ' || cp == '\t';
}

}  // namespace

RunTexture::~RunTexture() {
    // The renderer frees its textures itself when it goes first.
    if (texture && !owner.expired()) SDL_DestroyTexture(texture);
}

// Splits text where the colour changes: "a<color=red>b</color>c" gives three spans, the middle one
// with has_color set. Plain mode gives one span even for an empty string; rich mode gives none for
// it.
std::vector<TextSpan> ParseRichText(const std::string& text, bool rich) {
    std::vector<TextSpan> spans;
    if (!rich) {
        spans.push_back({text, {}, false});
        return spans;
    }
    // Open colour tags, innermost last, so that closing a nested one brings back the colour around
    // it.
    std::vector<Rgba> stack;
    std::string current;
    const auto flush = [&] {
        if (current.empty()) return;
        spans.push_back({current, stack.empty() ? Rgba{} : stack.back(), !stack.empty()});
        current.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string::npos) {
                const std::string tag = text.substr(i + 1, close - i - 1);
                Rgba color;
                if (tag.rfind("color=", 0) == 0 && ParseColorValue(tag.substr(6), color)) {
                    // Text gathered so far belongs to the old colour, so it must be flushed before
                    // the stack changes.
                    flush();
                    stack.push_back(color);
                    i = close + 1;
                    continue;
                }
                // A closing tag with no open colour falls through and stays as literal text.
                if (tag == "/color" && !stack.empty()) {
                    flush();
                    stack.pop_back();
                    i = close + 1;
                    continue;
                }
                // Dropped without a flush, since the colour is the same on both sides and the span
                // need not be split.
                if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unrecognised '<' is copied alone and scanning goes on right behind it, so a real tag
        // later in the text is still found.
        current += text[i++];
    }
    flush();
    return spans;
}

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), fonts_(fonts), alive_(std::make_shared<SDL_Renderer*>(renderer)) {}

// The reset has to happen in the body: runs_ is destroyed before alive_, and its textures would
// otherwise still see a live owner and be destroyed one by one.
TextCache::~TextCache() {
    // Layouts held elsewhere keep their RunTextures; the renderer owns the
    // SDL textures and frees them with itself.
    alive_.reset();
}

// Glyph advance in pixels, remembered per font, size and code point. A missing font or glyph is
// stored as 0 too, so the failed lookup is not repeated for each text.
float TextCache::Advance(const std::string& font, int size, std::uint32_t cp) {
    const auto key = std::make_tuple(font, size, cp);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    float advance = 0;
    if (TTF_Font* f = fonts_.Get(font, size)) {
        int minx, maxx, miny, maxy, adv = 0;
        if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) advance = adv;
    }
    advances_[key] = advance;
    return advance;
}

// Breaks the spans into lines at one font size. It first flattens them into glyphs with their font
// and advance, then fills lines greedily, going back to the last break opportunity when a glyph
// would cross box_width. It renders nothing, so best fit can call it for several sizes.
TextCache::Measured TextCache::Measure(const std::vector<TextSpan>& spans, const TextStyle& style,
                                       int size, float box_width) {
    Measured m;
    TTF_Font* primary = fonts_.Get(style.font, size);
    const float skip = primary ? static_cast<float>(TTF_FontLineSkip(primary)) : size * 1.2f;
    m.line_height = skip * style.line_spacing;
    std::vector<Glyph> glyphs;
    for (int s = 0; s < static_cast<int>(spans.size()); ++s) {
        for (std::uint32_t cp : DecodeUtf8(spans[s].text)) {
            // Dropped so that "\r\n" counts as one line break.
            if (cp == '\r') continue;
            std::string font =
                cp == '\n' ? fonts_.Resolve(style.font) : fonts_.FontForCodepoint(style.font, cp);
            const float adv = cp == '\n' ? 0 : Advance(font, size, cp);
            glyphs.push_back({cp, s, std::move(font), adv});
        }
    }
    std::vector<Glyph> line;
    float width = 0;
    std::size_t last_break = 0;  // glyphs in `line` up to a break opportunity
    float width_at_break = 0;
    // Closes a line: trailing spaces are cut and left out of its width, so they do not shift
    // centred or right-aligned text.
    const auto end_line = [&](std::vector<Glyph> glyphs_of_line) {
        float w = 0;
        std::size_t keep = glyphs_of_line.size();
        while (keep > 0 && IsSpace(glyphs_of_line[keep - 1].cp)) --keep;
        for (std::size_t i = 0; i < keep; ++i) w += glyphs_of_line[i].advance;
        glyphs_of_line.resize(keep);
        m.widths.push_back(w);
        m.width = std::max(m.width, w);
        m.lines.push_back(std::move(glyphs_of_line));
    };
    for (const Glyph& g : glyphs) {
        if (g.cp == '\n') {
            end_line(std::move(line));
            line.clear();
            width = 0;
            last_break = 0;
            continue;
        }
        // Spaces do not cause a wrap; they may hang past the edge and are trimmed later. An empty
        // line takes its glyph whatever the width, so a box narrower than one glyph still makes
        // progress.
        const bool wraps = style.wrap && box_width > 0 && !line.empty() && !IsSpace(g.cp) &&
                           width + g.advance > box_width;
        if (wraps) {
            if (last_break > 0) {
                // The unfinished word moves to the next line. With 10-pixel glyphs and a box of
                // 40, "aa bb" overflows at the second b: "aa " is closed with width 20, the first
                // b carries over, and width becomes 40 - 30 = 10.
                std::vector<Glyph> rest(line.begin() + static_cast<long>(last_break), line.end());
                line.resize(last_break);
                end_line(std::move(line));
                line = std::move(rest);
                width -= width_at_break;
            } else {
                // There is no break opportunity on this line, so the word itself is split before
                // this glyph.
                end_line(std::move(line));
                line.clear();
                width = 0;
            }
            last_break = 0;
            width_at_break = 0;
        }
        line.push_back(g);
        width += g.advance;
        if (IsBreakAfter(g.cp)) {
            last_break = line.size();
            width_at_break = width;
        }
    }
    // Closes the last line even when it has no glyphs, so empty text measures as one line.
    end_line(std::move(line));
    const float font_height = primary ? static_cast<float>(TTF_FontHeight(primary)) : size;
    // The last line counts with the font's own height, not the line spacing: three lines with a
    // line height of 20 and a font height of 24 make 64.
    m.height = m.lines.empty() ? 0 : m.line_height * (m.lines.size() - 1) + font_height;
    return m;
}

// Finds or renders one string in one font as a white texture. A failed render is cached with a
// null texture, so it is not retried while the entry lives; Layout() leaves such runs out.
std::shared_ptr<RunTexture> TextCache::RunFor(const std::string& font, int size, int outline,
                                              const std::string& utf8) {
    // The string comes last because it may hold any character; Restore() takes everything after
    // the third separator as text.
    std::string key =
        font + '\x1f' + std::to_string(size) + '\x1f' + std::to_string(outline) + '\x1f' + utf8;
    if (auto it = runs_.find(key); it != runs_.end()) {
        it->second.idle = 0;
        return it->second.value;
    }
    auto run = std::make_shared<RunTexture>();
    run->owner = alive_;
    TTF_Font* f = fonts_.Get(font, size, outline);
    SDL_Surface* surface =
        f ? TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if (surface) {
        run->texture = SDL_CreateTextureFromSurface(renderer_, surface);
        run->width = surface->w;
        run->height = surface->h;
        SDL_FreeSurface(surface);
        if (run->texture) SDL_SetTextureBlendMode(run->texture, SDL_BLENDMODE_BLEND);
        ++renders_;
    } else if (f) {
        Log::Warning(std::string("TextCache: cannot render text: ") + TTF_GetError());
    }
    runs_[std::move(key)] = {run, 0};
    return run;
}

void TextCache::Restore() {
    for (auto& [key, entry] : runs_) {
        RunTexture& run = *entry.value;
        if (run.texture == nullptr) continue;
        // The key is font, size, outline and the string, in that order.
        const std::size_t a = key.find('\x1f');
        const std::size_t b = a == std::string::npos ? a : key.find('\x1f', a + 1);
        const std::size_t c = b == std::string::npos ? b : key.find('\x1f', b + 1);
        if (c == std::string::npos) continue;
        TTF_Font* f = fonts_.Get(key.substr(0, a), std::atoi(key.c_str() + a + 1),
                                 std::atoi(key.c_str() + b + 1));
        SDL_Surface* surface =
            f ? TTF_RenderUTF8_Blended(f, key.c_str() + c + 1, SDL_Color{255, 255, 255, 255})
              : nullptr;
        if (surface == nullptr) continue;
        // The existing texture is refilled, not replaced, because runs hold its pointer. The new
        // surface must match its size and be converted to its pixel format, since
        // SDL_UpdateTexture copies raw pixels.
        Uint32 format = 0;
        int w = 0, h = 0;
        if (SDL_QueryTexture(run.texture, &format, nullptr, &w, &h) == 0 && w == surface->w &&
            h == surface->h) {
            if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, format, 0)) {
                if (SDL_UpdateTexture(run.texture, nullptr, converted->pixels, converted->pitch) ==
                    0) {
                    ++renders_;
                }
                SDL_FreeSurface(converted);
            }
        }
        SDL_FreeSurface(surface);
    }
}

std::shared_ptr<const TextLayout> TextCache::Layout(const std::string& text, const TextStyle& style,
                                                    float box_width, float box_height) {
    // Built in a kept buffer: every text asks once per frame, and a hit
    // should not cost a heap allocation.
    std::string& key = key_;
    key.assign(text);
    key += '\x1e';
    key += style.font;
    const auto add = [&key](long long v) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        key += '\x1f';
        key.append(buf, end);
    };
    add(style.size);
    add(static_cast<int>(style.alignment));
    // Packs three flags into one number: wrap and best fit without rich text give 4 + 0 + 1 = 5.
    add(style.wrap * 4 + style.rich_text * 2 + style.best_fit);
    add(std::lround(style.line_spacing * 1e6f));
    add(style.min_size);
    add(style.max_size);
    add(style.outline);
    // Box sizes are keyed in eighths of a pixel, so tiny float differences share a layout: 100 and
    // 100.05 both give 800.
    add(std::lround(box_width * 8));
    add(std::lround(box_height * 8));
    if (auto it = layouts_.find(key); it != layouts_.end()) {
        it->second.idle = 0;
        return it->second.value;
    }
    const std::vector<TextSpan> spans = ParseRichText(text, style.rich_text);
    int size = std::max(1, style.size);
    Measured m;
    if (style.best_fit) {
        // Largest size in [min, max] whose block fits the box; the minimum
        // when even that overflows.
        int lo = std::max(1, std::min(style.min_size, style.max_size));
        int hi = std::max(lo, style.max_size);
        size = lo;
        while (lo <= hi) {
            // Binary search, which counts on larger sizes taking more room. For 10 to 40 the first
            // trial is 25; if it fits, 26 to 40 remain, otherwise 10 to 24.
            const int mid = (lo + hi) / 2;
            Measured trial = Measure(spans, style, mid, box_width);
            // Half a pixel of slack absorbs rounding. Width is tested just for unwrapped text, as
            // wrapping already works against the box width.
            const bool fits = trial.height <= box_height + 0.5f &&
                              (style.wrap || trial.width <= box_width + 0.5f);
            if (fits) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    // Measured again because the last trial of the search need not be the size that was chosen.
    m = Measure(spans, style, size, box_width);

    auto layout = std::make_shared<TextLayout>();
    layout->used_size = size;
    layout->width = m.width;
    layout->height = m.height;
    layout->line_count = static_cast<int>(m.lines.size());
    // Relies on TextAnchor listing three columns per row: MiddleRight is 5, so column 2 and row 1.
    const int col = static_cast<int>(style.alignment) % 3;
    const int row = static_cast<int>(style.alignment) / 3;
    // Becomes negative when the block is taller than a middle- or bottom-anchored box: 70 in 50,
    // centred, starts at -10.
    const float top = row == 0 ? 0 : row == 1 ? (box_height - m.height) / 2 : box_height - m.height;
    TTF_Font* primary = fonts_.Get(style.font, size);
    const int primary_ascent = primary ? TTF_FontAscent(primary) : size;
    for (std::size_t li = 0; li < m.lines.size(); ++li) {
        const auto& line = m.lines[li];
        const float lw = m.widths[li];
        float x = col == 0 ? 0 : col == 1 ? (box_width - lw) / 2 : box_width - lw;
        const float y = top + m.line_height * li;
        for (std::size_t i = 0; i < line.size();) {
            std::size_t j = i;
            std::string utf8;
            float run_w = 0;
            // A run extends while colour span and font stay the same, since it becomes one texture
            // with one tint.
            while (j < line.size() && line[j].span == line[i].span &&
                   line[j].font == line[i].font) {
                AppendUtf8(utf8, line[j].cp);
                run_w += line[j].advance;
                ++j;
            }
            TextRun run;
            run.fill = RunFor(line[i].font, size, 0, utf8);
            if (style.outline > 0) run.outline = RunFor(line[i].font, size, style.outline, utf8);
            run.outline_offset = static_cast<float>(style.outline);
            TTF_Font* f = fonts_.Get(line[i].font, size);
            const int ascent = f ? TTF_FontAscent(f) : primary_ascent;
            run.x = x;
            // Puts fallback fonts on the primary font's baseline: ascents of 30 and 26 push the
            // run down by 4.
            run.y = y + static_cast<float>(primary_ascent - ascent);
            run.color = spans[line[i].span].color;
            run.has_color = spans[line[i].span].has_color;
            if (run.fill && run.fill->texture) layout->runs.push_back(std::move(run));
            // Moves on even when the run had no texture, so the text after it keeps its measured
            // place.
            x += run_w;
            i = j;
        }
    }
    layouts_[key] = {layout, 0};
    return layout;
}

void TextCache::Sweep() {
    const auto sweep = [](auto& map) {
        for (auto it = map.begin(); it != map.end();) {
            // More than one owner means someone outside this map holds the entry. For a run that
            // can be a cached layout, so a run starts to age once its layouts are gone.
            if (it->second.value.use_count() > 1) {
                it->second.idle = 0;
            } else if (++it->second.idle > kIdleSweeps) {
                it = map.erase(it);
                continue;
            }
            ++it;
        }
    };
    sweep(layouts_);  // layouts first: they hold runs
    sweep(runs_);
}

}  // namespace engine
