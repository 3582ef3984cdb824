/*
 * Writes JSON text, indented four spaces a level, into one growing buffer or piece by piece into a
 * sink. A stack of open containers decides the separators: in an array each value writes its own
 * through element, while in an object key or textKey writes it and the value that follows is
 * counted. A value inside an object therefore needs a key call just before it, and each begin
 * needs its matching end. The text is complete only after finish, for a sink, or take, for the
 * buffer.
 */
#include "model/json/JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

#include "model/json/Json.h"
#include "model/core/LargeBuffer.h"

namespace lumora::json {
namespace {

constexpr char writerHex[] = "0123456789abcdef";

// The decimal digits of |v| in their shortest round-trip form and where the point goes.
struct ShortestDigits {
    // The shortest round-trip form of a double has at most 17 digits.
    char digits[24];
    int count = 0;
    int point = 0;  // digits before the decimal point; may be zero or negative
};

// Prints in scientific form and drops the dot: 0.00123 gives 1.23e-03, so digits 123, count 3 and
// point -2. v must be finite, because the exponent is looked for after an 'e' that "inf" does not
// have.
ShortestDigits shortestDigits(double v) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, std::fabs(v), std::chars_format::scientific).ptr;
    ShortestDigits out;
    const char* p = text;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.') out.digits[out.count++] = *p;
    int exponent = 0;
    // from_chars takes a minus sign but not a plus, so a plus is stepped over.
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
    out.point = exponent + 1;
    return out;
}

int decimalWidth(int v) {
    int width = 1;
    for (v = std::abs(v); v >= 10; v /= 10) ++width;
    return width;
}

}  // namespace

// The 1024 slots match the ten-bit index computed in shortest; the two must change together.
Writer::Writer() : formatted(size_t(1) << 10) { levels.reserve(32); }

Writer::Writer(Sink out, size_t pieceBytes) : Writer() {
    sink = std::move(out);
    capacity = std::max(pieceBytes, size_t(4096));
    buffer = QByteArray(qsizetype(capacity), Qt::Uninitialized);
}

// Makes space for n more bytes. Pointers into the buffer are stale afterwards, so methods that
// write through a raw pointer reserve their worst case in a single room call. A sink must be done
// with the bytes when it returns, since the memory is reused.
void Writer::grow(size_t n) {
    if (sink) {
        // The text so far goes out; the same piece of memory takes what follows.
        if (used) sink(buffer.constData(), used);
        used = 0;
        if (capacity >= n) return;
        // A single request larger than the piece, such as a long string, enlarges the buffer for
        // good.
        capacity = n;
        buffer = QByteArray(qsizetype(capacity), Qt::Uninitialized);
        return;
    }
    // Doubling keeps copies rare; a large request wins over it: capacity 4096 with 4000 used and n
    // of 10000 gives 14000.
    capacity = std::max({capacity * 2, used + n, size_t(4096)});
    // A fresh block, advised before anything touches it, rather than a reallocation whose copy
    // would fault in every page of the old text one by one.
    QByteArray larger(qsizetype(capacity), Qt::Uninitialized);
    adviseLargeBuffer(larger.data(), capacity);
    if (used) std::memcpy(larger.data(), buffer.constData(), used);
    buffer.swap(larger);
}

void Writer::put(std::string_view s) {
    // An empty view may have no data at all, which memcpy must never be given.
    if (s.empty()) return;
    std::memcpy(room(s.size()), s.data(), s.size());
    used += s.size();
}

void Writer::indent(size_t depth) {
    std::memset(room(depth * 4), ' ', depth * 4);
    used += depth * 4;
}

// Before a value: the separator and indentation its container gives it.
void Writer::element() {
    if (levels.empty()) return;
    Level& level = levels.back();
    if (level.array) {
        put(level.count == 0 ? std::string_view() : std::string_view(",\n"));
        indent(levels.size());
    }
    // In an object this count, not the key call, is what makes the next key start with a comma.
    ++level.count;
}

void Writer::beginObject() {
    element();
    put("{\n");
    levels.push_back({false, 0, {}, {}});
}

void Writer::beginArray() {
    element();
    put("[\n");
    levels.push_back({true, 0, {}, {}});
}

void Writer::close(char bracket) {
    // The opening bracket already ended its line, so an empty container needs no second newline.
    // The level is popped before indenting so that the bracket lines up with the container's
    // start.
    if (levels.back().count > 0) put('\n');
    levels.pop_back();
    indent(levels.size());
    put(bracket);
}

void Writer::endObject() { close('}'); }
void Writer::endArray() { close(']'); }

// The literal is copied without escaping, so it must hold nothing that JSON would escape. The
// level keeps only a view of it for error paths, so its characters must outlive that use.
void Writer::key(std::string_view literal) {
    Level& level = levels.back();
    const size_t spaces = levels.size() * 4;
    // Two bytes for the comma and newline, four for the quotes, colon and space.
    char* p = room(2 + spaces + literal.size() + 4);
    if (level.count != 0) {
        *p++ = ',';
        *p++ = '\n';
    }
    std::memset(p, ' ', spaces);
    p += spaces;
    *p++ = '"';
    std::memcpy(p, literal.data(), literal.size());
    p += literal.size();
    std::memcpy(p, "\": ", 3);
    p += 3;
    used = size_t(p - buffer.data());
    level.literal = literal;
}

void Writer::textKey(const QString& text) {
    Level& level = levels.back();
    put(level.count == 0 ? std::string_view() : std::string_view(",\n"));
    indent(levels.size());
    quoted(text);
    // A view without data tells notFinite to use the text instead.
    level.literal = {};
    level.text = text;
    put(": ");
}

void Writer::null() {
    element();
    put("null");
}

void Writer::boolean(bool v) {
    element();
    put(v ? std::string_view("true") : std::string_view("false"));
}

void Writer::integer(qint64 v) {
    element();
    char* p = room(24);
    used += size_t(std::to_chars(p, p + 24, v).ptr - p);
}

void Writer::number(double v) {
    // Checked before element counts the value, because notFinite relies on the innermost list not
    // having counted it.
    if (!std::isfinite(v)) notFinite();
    // QJsonValue keeps a whole double within 2^53 as an integer (and -0 as 0).
    constexpr double wholeLimit = 9007199254740992.0;
    // So 3.0 is written as 3, while 1e300 goes on to the shortest form.
    if (v >= -wholeLimit && v <= wholeLimit && v == std::trunc(v)) return integer(qint64(v));
    element();
    shortest(v);
}

// QByteArray::number(v, 'g', QLocale::FloatingPointShortest): the shortest digits, laid out
// plainly unless the exponent form is shorter.
void Writer::shortest(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    // The top ten bits of the product pick a slot, and a colliding value simply overwrites it.
    // Comparing bits rather than values keeps -0 and 0 apart.
    Formatted& cached = formatted[(bits * 0x9e3779b97f4a7c15ull) >> 54];
    if (cached.size == 0 || cached.bits != bits) {
        cached.bits = bits;
        cached.size = quint8(format(v, cached.text));
    }
    std::memcpy(room(cached.size), cached.text, cached.size);
    used += cached.size;
}

size_t Writer::format(double v, char* const start) {
    const ShortestDigits d = shortestDigits(v);
    const int n = d.count;
    // Widths without the sign, which both forms share. For 0.00123 plain takes 7 and exponent form
    // 8, so it stays plain; 0.0000123 would take 9 against 8 and becomes 1.23e-05.
    const int plainWidth = d.point <= 0 ? 2 - d.point + n : d.point < n ? n + 1 : d.point;
    const int exponentWidth = n + (n > 1 ? 1 : 0) + 2 + std::max(2, decimalWidth(d.point - 1));
    char* p = start;
    if (std::signbit(v)) *p++ = '-';
    if (plainWidth <= exponentWidth) {
        if (d.point <= 0) {
            *p++ = '0';
            *p++ = '.';
            for (int i = d.point; i < 0; ++i) *p++ = '0';
            for (int i = 0; i < n; ++i) *p++ = d.digits[i];
        } else {
            // Digits 1235 with point 3 give 123.5; digits 12 with point 4 are padded to 1200.
            for (int i = 0; i < std::max(n, d.point); ++i) {
                if (i == d.point) *p++ = '.';
                *p++ = i < n ? d.digits[i] : '0';
            }
        }
    } else {
        *p++ = d.digits[0];
        if (n > 1) {
            *p++ = '.';
            for (int i = 1; i < n; ++i) *p++ = d.digits[i];
        }
        const int exponent = d.point - 1;
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        // The exponent has at least two digits, as exponentWidth assumes.
        if (std::abs(exponent) < 10) *p++ = '0';
        p = std::to_chars(p, p + 8, std::abs(exponent)).ptr;
    }
    return size_t(p - start);
}

// As QJsonDocument escapes: quotes, backslashes and control characters; a lone surrogate as
// \uXXXX; everything else as UTF-8.
void Writer::string(const QString& s) {
    element();
    quoted(s);
}

void Writer::quoted(const QString& s) {
    const char16_t* src = reinterpret_cast<const char16_t*>(s.utf16());
    const char16_t* const end = src + s.size();
    char* p = room(size_t(s.size()) * 6 + 2);
    *p++ = '"';
    while (src != end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                *p++ = char(u);
                continue;
            }
            *p++ = '\\';
            switch (u) {
            case '"': *p++ = '"'; break;
            case '\\': *p++ = '\\'; break;
            case 0x8: *p++ = 'b'; break;
            case 0xc: *p++ = 'f'; break;
            case 0xa: *p++ = 'n'; break;
            case 0xd: *p++ = 'r'; break;
            case 0x9: *p++ = 't'; break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = writerHex[u >> 4];
                *p++ = writerHex[u & 0xf];
            }
        } else if (u < 0x800) {
            *p++ = char(0xc0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xd800 || u > 0xdfff) {
            *p++ = char(0xe0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3f));
            *p++ = char(0x80 | (u & 0x3f));
        } else if (u < 0xdc00 && src != end && *src >= 0xdc00 && *src <= 0xdfff) {
            // Joins a surrogate pair: d83d and de00 give 0xf400 + 0x200 + 0x10000 = 0x1f600. The
            // low half is consumed here, so the loop does not see it again.
            const char32_t c = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (char32_t(*src++) - 0xdc00);
            *p++ = char(0xf0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3f));
            *p++ = char(0x80 | ((c >> 6) & 0x3f));
            *p++ = char(0x80 | (c & 0x3f));
        } else {
            *p++ = '\\';
            *p++ = 'u';
            for (int shift = 12; shift >= 0; shift -= 4) *p++ = writerHex[(u >> shift) & 0xf];
        }
    }
    *p++ = '"';
    used = size_t(p - buffer.data());
}

void Writer::uuid(const QUuid& id) {
    element();
    static constexpr char upper[] = "0123456789ABCDEF";
    // 32 digits, four hyphens and two quotes.
    char* p = room(38);
    *p++ = '"';
    auto hex = [&p](quint64 v, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *p++ = upper[(v >> shift) & 0xf];
    };
    hex(id.data1, 8);
    *p++ = '-';
    hex(id.data2, 4);
    *p++ = '-';
    hex(id.data3, 4);
    *p++ = '-';
    // The first two bytes of data4 form the fourth group; the other six make up the last.
    hex(quint64(id.data4[0]) << 8 | id.data4[1], 4);
    *p++ = '-';
    for (int i = 2; i < 8; ++i) hex(id.data4[i], 2);
    *p++ = '"';
    used = size_t(p - buffer.data());
}

// Writes a whole Qt value by recursion, through the same methods as direct calls, so separators
// and error paths work alike. Undefined is written as null.
void Writer::value(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Bool: return boolean(v.toBool());
    case QJsonValue::Double: {
        // The writer of QJsonDocument tells integers from doubles by how the value is held.
        const QCborValue held = QCborValue::fromJsonValue(v);
        if (held.isInteger()) return integer(held.toInteger());
        if (!std::isfinite(v.toDouble())) notFinite();
        element();
        return shortest(v.toDouble());
    }
    case QJsonValue::String: return string(v.toString());
    case QJsonValue::Array: {
        beginArray();
        for (const QJsonValue& item : v.toArray()) value(item);
        return endArray();
    }
    case QJsonValue::Object: {
        beginObject();
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            textKey(it.key());
            value(it.value());
        }
        return endObject();
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    null();
}

// Builds the path from the open levels, outermost first: key "a" holding a list with two elements
// already written gives "a[2]".
void Writer::notFinite() {
    QString path;
    for (const Level& level : levels) {
        if (level.array) {
            // Outer lists have counted the element being written; the innermost has not yet.
            path += QStringLiteral("[%1]").arg(&level == &levels.back() ? level.count : level.count - 1);
        } else {
            if (!path.isEmpty()) path += u'.';
            path += level.literal.data() ? QString::fromLatin1(level.literal.data(), qsizetype(level.literal.size())) : level.text;
        }
    }
    throw JsonError(path, QStringLiteral("is not a finite number"));
}

// Ends the text and sends what is still buffered; without this call the last piece never reaches
// the sink.
void Writer::finish() {
    put('\n');
    if (sink && used) sink(buffer.constData(), used);
    used = 0;
}

QByteArray Writer::take() {
    put('\n');
    buffer.resize(qsizetype(used));
    // The buffer is about to be moved out, so no capacity may be claimed for it.
    used = capacity = 0;
    return std::move(buffer);
}

}  // namespace lumora::json
