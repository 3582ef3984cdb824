#include "model/json/PlainJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumora::json {

bool wellFormedUtf8(const char* text, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* const end = p + n;
    while (p != end) {
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        unsigned char lo = 0x80, hi = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) more = 1;
        else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            if (c == 0xe0) lo = 0xa0;
            if (c == 0xed) hi = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            if (c == 0xf0) lo = 0x90;
            if (c == 0xf4) hi = 0x8f;
        } else return false;
        if (end - p <= more) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i <= more; ++i)
            if (p[i] < 0x80 || p[i] > 0xbf) return false;
        p += more + 1;
    }
    return true;
}

bool numberToken(const char* text, size_t n, Token& out) {
    const char* const end = text + n;
    const bool negative = *text == '-';
    // Up to 18 digits without a point (or exponent): an integer, exactly. Up to 15 with a point:
    // the digits as an integer over a power of ten, both exact, give the correctly rounded value.
    static constexpr double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int64_t digits = 0;
    int count = 0, after = -1;
    const char* p = text + negative;
    for (; p != end; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (count == 18) break;
            digits = digits * 10 + (*p - '0');
            ++count;
            if (after >= 0) ++after;
        } else if (*p == '.' && after < 0) {
            after = 0;
        } else {
            break;
        }
    }
    double d = 0;
    if (p == end && after < 0) {
        out.kind = Token::Kind::whole;
        out.whole = negative ? -digits : digits;
        return true;
    }
    if (p == end && after > 0 && count <= 15) {
        d = double(digits) / tens[after];
        if (negative) d = -d;
        if (d == 0) return false;
        out.kind = Token::Kind::number;
        out.number = d;
        return true;
    }
    const auto [ptr, ec] = std::from_chars(text, end, d);
    if (ec != std::errc() || ptr != end || d == 0 || !std::isfinite(d)) return false;
    out.kind = Token::Kind::number;
    out.number = d;
    return true;
}

// JSON's white space from p. The text ends in 16 zeros, and a zero is no blank: the blocks read
// never pass them.
const char* skipBlanks(const char* p) {
    const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    // Mostly none, or the one space after a colon.
    if (!blank(p[0])) return p;
    if (!blank(p[1])) return p + 1;
#if defined(__SSE2__)
    // Else mostly a line break and an indentation of spaces.
    const __m128i space = _mm_set1_epi8(' ');
    for (;;) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const unsigned other = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, space))) & 0xffffu) {
            p += __builtin_ctz(other);
            if (!blank(*p)) return p;
            ++p;
        } else {
            p += 16;
        }
    }
#else
    while (blank(*p)) ++p;
    return p;
#endif
}

const char* plainText(const char* p, Token& out) {
    const char* const first = ++p;
#if defined(__SSE2__)
    // Blocks of plain ASCII up to the quote; anything else goes on byte by byte.
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(' ');
    for (;; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed: bytes from 0x80 count as below a space, with the control characters.
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                                          _mm_cmplt_epi8(block, space));
        if (const unsigned at = unsigned(_mm_movemask_epi8(stop))) {
            p += __builtin_ctz(at);
            break;
        }
    }
    if (*p == '"') {
        out.text = first;
        out.size = quint32(p - first);
        return p + 1;
    }
#endif
    bool ascii = true;
    for (;; ++p) {
        const auto c = (unsigned char)*p;
        if (c == '"') break;
        if (c == '\\' || c < 0x20) return nullptr;
        ascii = ascii && c < 0x80;
    }
    if (!ascii && !wellFormedUtf8(first, size_t(p - first))) return nullptr;
    out.text = first;
    out.size = quint32(p - first);
    return p + 1;
}

const char* plainNumber(const char* p, Token& out) {
    const char* const first = p;
    const bool negative = *p == '-';
    p += negative;
    // The digits as one integer while they fit (as numberToken counts them), for the common forms.
    int64_t digits = 0;
    int count = 0, after = -1;
    auto digitRun = [&] {
        const char* const from = p;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (++count <= 18) digits = digits * 10 + (*p - '0');
        return p != from;
    };
    if (*p == '0') {
        ++p;
        ++count;
    } else if (!digitRun()) {
        return nullptr;
    }
    if (*p == '.') {
        ++p;
        const int before = count;
        if (!digitRun()) return nullptr;
        after = count - before;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!digitRun()) return nullptr;
        after = -2;
    }
    if (after == -1 && count <= 18) {
        out.kind = Token::Kind::whole;
        out.whole = negative ? -digits : digits;
        return p;
    }
    if (after > 0 && count <= 15) {
        static constexpr double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double d = negative ? -(double(digits) / tens[after]) : double(digits) / tens[after];
        if (d == 0) return nullptr;
        out.kind = Token::Kind::number;
        out.number = d;
        return p;
    }
    if (p - first > 4096 || !numberToken(first, size_t(p - first), out)) return nullptr;
    return p;
}

}  // namespace lumora::json
