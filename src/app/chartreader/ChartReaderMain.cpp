// lumora-chart-reader: the words of a PDF chart, read in a process of their own so that a damaged or
// hostile file can only ever cost this process. The PDF comes on standard input; each word goes to
// standard output as one JSON line [page, x, x2, y, "text"] (PDF points, y down from the top of the
// page as it is shown), then one line {"pageWidth": w, "words": n}. A file poppler cannot open, or
// one locked by a password, gives the one line {"error": "unreadable"}.
//
// With the arguments "--page N" it draws page N (from 0) instead, on white paper and at most 3200
// pixels on its long side, for the room drawing to trace over: the line {"pages": n, "width": w,
// "height": h}, then w × h pixels of four bytes each (0xAARRGGBB in the machine's byte order), row
// after row. A page that is not there gives {"error": "noPage", "pages": n}.
//
// The console sets the limits (processor time, memory) before this program starts; everything here
// is bounded besides: the bytes read, the words written, the length of a word.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <memory>
#include <string>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

namespace {

// The console's drop cap; it never sends more.
constexpr size_t kMaxPdfBytes = 256u * 1024 * 1024;
constexpr long kMaxWords = 200000;
// No word of a chart is this long: a longer one is a file's trick, not a word.
constexpr size_t kMaxWordUnits = 256;
// Far past any page (PDF pages end at 14,400 units); a coordinate beyond is damage.
constexpr double kMaxCoordinate = 100000;
constexpr double kLetterWidth = 612;
// A page count that lies gives missing pages: after this many in a row there are no more.
constexpr int kMaxMissingPages = 100;

void quiet(const std::string&, void*) {}

bool readAll(std::string& out) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        // Grown by hand: doubling past the cap would ask the memory limit for twice the file.
        if (out.size() + n > out.capacity())
            out.reserve(std::min(std::max(out.capacity() * 2, size_t(1) << 20), kMaxPdfBytes + sizeof buffer));
        out.append(buffer, n);
        if (out.size() > kMaxPdfBytes) return false;
    }
    return true;
}

// JSON text of UTF-16: ASCII as it is, everything else escaped, a lone surrogate as U+FFFD, so
// the line is plain ASCII whatever the file held.
void appendJsonString(std::string& out, const poppler::ustring& text) {
    out += '"';
    char escape[8];
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            std::snprintf(escape, sizeof escape, "\\u%04x", unit);
            out += escape;
            unit = text[++i];
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = 0xFFFD;
        }
        if (unit == '"' || unit == '\\') {
            out += '\\';
            out += char(unit);
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += char(unit);
        } else {
            std::snprintf(escape, sizeof escape, "\\u%04x", unit);
            out += escape;
        }
    }
    out += '"';
}

bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

bool isBlank(unsigned short unit) {
    return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == 0xA0 || unit == 0x2028 || unit == 0x2029;
}

bool allBlank(const poppler::ustring& text) {
    for (unsigned short unit : text)
        if (!isBlank(unit)) return false;
    return true;
}

// The width of the page as it is shown: a page turned a quarter shows its box's height.
double shownWidth(const poppler::page& page) {
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    const poppler::page::orientation_enum o = page.orientation();
    const double width = o == poppler::page::landscape || o == poppler::page::seascape ? box.height() : box.width();
    return usable(width) && width > 0 ? width : kLetterWidth;
}

// The long side of a drawn page: a poster-size sheet stays cheap to draw under the plan.
constexpr double kMaxPagePixels = 3200;

// The page's size as it is shown: a page turned a quarter shows its box on its side.
std::pair<double, double> shownSize(const poppler::page& page) {
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    const poppler::page::orientation_enum o = page.orientation();
    const bool sideways = o == poppler::page::landscape || o == poppler::page::seascape;
    return sideways ? std::pair{box.height(), box.width()} : std::pair{box.width(), box.height()};
}

int drawPage(const poppler::document& doc, int index) {
    const int pages = doc.pages();
    if (pages <= 0) {
        std::puts("{\"error\":\"unreadable\"}");
        return 0;
    }
    if (index < 0 || index >= pages) {
        std::printf("{\"error\":\"noPage\",\"pages\":%d}\n", pages);
        return 0;
    }
    const std::unique_ptr<poppler::page> page(doc.create_page(index));
    if (!page) {
        std::puts("{\"error\":\"unreadable\"}");
        return 0;
    }
    const auto [width, height] = shownSize(*page);
    const double longest = std::max(width, height);
    if (!usable(width) || !usable(height) || !(width > 0) || !(height > 0)) {
        std::puts("{\"error\":\"unreadable\"}");
        return 0;
    }
    // Just under the dots per inch that make the long side 3200, so that rounding up stays inside.
    const double dpi = 72.0 * kMaxPagePixels / longest * 0.9999;
    poppler::page_renderer renderer;
    renderer.set_paper_color(0xFFFFFFFF);
    renderer.set_image_format(poppler::image::format_argb32);
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    const int w = image.width(), h = image.height();
    if (!image.is_valid() || image.format() != poppler::image::format_argb32 || w <= 0 || h <= 0 ||
        w > kMaxPagePixels || h > kMaxPagePixels || image.bytes_per_row() < w * 4) {
        std::puts("{\"error\":\"unreadable\"}");
        return 0;
    }
    std::printf("{\"pages\":%d,\"width\":%d,\"height\":%d}\n", pages, w, h);
    const char* data = image.const_data();
    for (int y = 0; y < h; ++y) std::fwrite(data + size_t(y) * size_t(image.bytes_per_row()), 1, size_t(w) * 4, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // "--page N": draw that page; anything else it was not given is refused rather than guessed.
    int pageToDraw = -1;
    if (argc == 3 && std::strcmp(argv[1], "--page") == 0) {
        char* end = nullptr;
        const long n = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || n < 0 || n > 1000000) return 2;
        pageToDraw = int(n);
    } else if (argc != 1) {
        return 2;
    }
    std::string pdf;
    if (!readAll(pdf)) {
        std::puts("{\"error\":\"tooLarge\"}");
        return 0;
    }
    poppler::set_debug_error_function(quiet, nullptr);
    const std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(pdf.data(), int(pdf.size())));
    // A locked document answers pages() with a crash: ask first.
    if (!doc || doc->is_locked()) {
        std::puts("{\"error\":\"unreadable\"}");
        return 0;
    }
    if (pageToDraw >= 0) return drawPage(*doc, pageToDraw);

    double pageWidth = kLetterWidth;
    long words = 0;
    int missing = 0;
    std::string line;
    const int pages = doc->pages();
    for (int index = 0; index < pages && words < kMaxWords && missing < kMaxMissingPages; ++index) {
        const std::unique_ptr<poppler::page> page(doc->create_page(index));
        if (!page) {
            ++missing;
            continue;
        }
        missing = 0;
        if (index == 0) pageWidth = shownWidth(*page);
        for (const poppler::text_box& box : page->text_list()) {
            if (words >= kMaxWords) break;
            const poppler::ustring text = box.text();
            if (text.empty() || text.size() > kMaxWordUnits || allBlank(text)) continue;
            const poppler::rectf r = box.bbox();
            const double x = r.left(), x2 = r.right(), top = r.top(), bottom = r.bottom();
            if (!usable(x) || !usable(x2) || !usable(top) || !usable(bottom) || !(x2 > x) || !(bottom > top)) continue;
            char numbers[128];
            std::snprintf(numbers, sizeof numbers, "[%d,%.3f,%.3f,%.3f,", index, x, x2, top);
            line = numbers;
            appendJsonString(line, text);
            line += "]\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
            ++words;
        }
    }
    std::printf("{\"pageWidth\":%.3f,\"words\":%ld}\n", pageWidth, words);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
