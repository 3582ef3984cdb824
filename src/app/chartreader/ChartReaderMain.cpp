// lumora-chart-reader: the words of a PDF chart, read in a process of their own so that a damaged or
// hostile file can only ever cost this process. The PDF comes on standard input; each word goes to
// standard output as one JSON line [page, x, x2, y, "text"] (PDF points, y down from the top of the
// page as it is shown), then one line {"pageWidth": w, "words": n}. A file poppler cannot open, or
// one locked by a password, gives the one line {"error": "unreadable"}.
//
// The console sets the limits (processor time, memory) before this program starts; everything here
// is bounded besides: the bytes read, the words written, the length of a word.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

namespace {

// The console's drop cap; it never sends more.
constexpr size_t kMaxPdfBytes = 32u * 1024 * 1024;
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

}  // namespace

int main() {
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
