#include "model/FastJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <rapidjson/reader.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/FixtureState.h"
#include "model/LargeBuffer.h"
#include "model/StateTokens.h"

namespace lumora::json {
namespace {

// A streamed state's tag: its document and its index there.
constexpr rapidjson::SizeType streamedTagSize = sizeof(const FastDocument*) + sizeof(quint64);

using Member = FastObject::Member;

std::string_view textOf(const FastNode& node) { return {node.GetString(), node.GetStringLength()}; }

// QJsonObject orders keys by UTF-16 code units; UTF-8 bytes order the same way except that
// U+E000..U+FFFF (lead bytes EE, EF) come after the supplementary planes (F0..F4).
int byteRank(unsigned char b) { return b == 0xee || b == 0xef ? b + 0x0a : b; }

bool keyBefore(const Member* a, const Member* b) {
    const std::string_view x = textOf(a->name), y = textOf(b->name);
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return byteRank((unsigned char)x[i]) < byteRank((unsigned char)y[i]);
    return x.size() < y.size();
}



QString typeText(const FastValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a truth value");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("missing");
}

[[noreturn]] void expectedFast(const char* what, const FastValue& v) {
    fail(QStringLiteral("should be %1 but is %2").arg(QLatin1String(what), typeText(v)));
}

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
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

// A number as the document holds it: up to 18 digits without a point or exponent is an integer,
// exactly; anything else is read correctly rounded (faster than RapidJSON's exact reading). False
// for what Qt refuses (overflow, underflow) and for any zero but a plain one, left to Qt.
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
    const __m128i space = _mm_set1_epi8(' '), newline = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t'),
                  ret = _mm_set1_epi8('\r');
    for (;; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, space), _mm_cmpeq_epi8(block, newline)),
                                           _mm_or_si128(_mm_cmpeq_epi8(block, tab), _mm_cmpeq_epi8(block, ret)));
        const unsigned other = ~unsigned(_mm_movemask_epi8(blank)) & 0xffffu;
        if (other != 0) return p + __builtin_ctz(other);
    }
#else
    while (blank(*p)) ++p;
    return p;
#endif
}

// A text without escapes or control characters, from its opening quote; the byte after its
// closing quote, or null.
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

// A number by JSON's grammar, read as the parser's handler reads it; the byte after it, or null.
const char* plainNumber(const char* p, Token& out) {
    const char* const first = p;
    auto digits = [&p] {
        const char* const from = p;
        while (*p >= '0' && *p <= '9') ++p;
        return p != from;
    };
    if (*p == '-') ++p;
    if (*p == '0') ++p;
    else if (!digits()) return nullptr;
    if (*p == '.') {
        ++p;
        if (!digits()) return nullptr;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!digits()) return nullptr;
    }
    if (p - first > 4096 || !numberToken(first, size_t(p - first), out)) return nullptr;
    return p;
}

// The tokens of one container written plainly (texts without escapes, nesting up to `maxNest`
// levels), from its opening bracket: the byte after its closing one, or null for anything else,
// which the full parser then reads (or refuses) as ever. Reads nothing but the container's
// bytes and never past a zero byte.
const char* plainTokens(const char* p, int maxNest, std::vector<Token>& out) {
    bool inObject[16];
    int open = 0;
    maxNest = std::min(maxNest, int(std::size(inObject)));
    for (;;) {
        // A value.
        p = skipBlanks(p);
        switch (*p) {
        case '{':
        case '[': {
            const bool object = *p == '{';
            if (open == maxNest) return nullptr;
            inObject[open++] = object;
            out.push_back(object ? Token::Kind::beginObject : Token::Kind::beginArray);
            p = skipBlanks(p + 1);
            if (*p == (object ? '}' : ']')) {
                out.push_back(object ? Token::Kind::endObject : Token::Kind::endArray);
                --open;
                ++p;
                break;
            }
            if (!object) continue;
            Token key(Token::Kind::key);
            if (*p != '"' || !(p = plainText(p, key))) return nullptr;
            out.push_back(key);
            p = skipBlanks(p);
            if (*p != ':') return nullptr;
            ++p;
            continue;
        }
        case '"': {
            Token text(Token::Kind::string);
            if (!(p = plainText(p, text))) return nullptr;
            out.push_back(text);
            break;
        }
        case 't':
        case 'f': {
            const bool truth = *p == 't';
            const std::string_view word = truth ? "true" : "false";
            if (std::memcmp(p, word.data(), word.size()) != 0) return nullptr;
            Token t(Token::Kind::boolean);
            t.flag = truth;
            out.push_back(t);
            p += word.size();
            break;
        }
        case 'n':
            if (std::memcmp(p, "null", 4) != 0) return nullptr;
            out.push_back(Token::Kind::null);
            p += 4;
            break;
        default: {
            Token number(Token::Kind::whole);
            if (!(p = plainNumber(p, number))) return nullptr;
            out.push_back(number);
            break;
        }
        }
        // After a value: the next member or element, or the end of containers.
        for (;;) {
            if (open == 0) return p;
            p = skipBlanks(p);
            const bool object = inObject[open - 1];
            if (*p == ',') {
                p = skipBlanks(p + 1);
                if (object) {
                    Token key(Token::Kind::key);
                    if (*p != '"' || !(p = plainText(p, key))) return nullptr;
                    out.push_back(key);
                    p = skipBlanks(p);
                    if (*p != ':') return nullptr;
                    ++p;
                }
                break;
            }
            if (*p != (object ? '}' : ']')) return nullptr;
            out.push_back(object ? Token::Kind::endObject : Token::Kind::endArray);
            --open;
            ++p;
        }
    }
}

// Builds the document as RapidJSON does, refusing what Qt would read otherwise: nesting deeper
// than Qt's limit, a number that came out as zero from digits that were not all zero (Qt refuses
// an underflow; RapidJSON gives 0), and text that is not well-formed UTF-8 (checked here, after
// unescaping, rather than by RapidJSON byte by byte; a lone surrogate from a \u escape, which Qt
// keeps, ends up here too).
//
// The looks' fixture states (most of a show's bytes) are read straight from the tokens when they
// can be (see fixtureStateFromTokens), sparing the document their nodes and the walk over them:
// the document holds a tag in their place that names the state read. A state the tokens do not
// read is handed to the document as it came.
class ShowHandler {
public:
    ShowHandler(FastDom& document, rapidjson::InsituStringStream& stream, const FastDocument* owner,
                std::deque<FixtureState>* streamed)
        : document(document), stream(stream), owner(owner), streamed(streamed) {}
    bool Null() { return scalar({Token::Kind::null}); }
    bool Bool(bool b) {
        Token t{Token::Kind::boolean};
        t.flag = b;
        return scalar(t);
    }
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    // Numbers come as their text (RapidJSON has checked the grammar).
    bool RawNumber(const char* text, rapidjson::SizeType n, bool) {
        Token t{Token::Kind::whole};
        return numberToken(text, n, t) && scalar(t);
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) {
        if (!wellFormedUtf8(s, n)) return false;
        if (capturing) return record(text(Token::Kind::string, s, n));
        countValue();
        return document.String(s, n, copy);
    }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) {
        if (!wellFormedUtf8(s, n)) return false;
        if (capturing) return record(text(Token::Kind::key, s, n));
        lastKey = std::string_view(s, n);
        return document.Key(s, n, copy);
    }
    bool StartObject() {
        if (++depth > maxDepth) return false;
        if (capturing) return ++capturing, record({Token::Kind::beginObject});
        if (streamed && !places.empty() && places.back().place == Place::states && places.back().count % 2 == 1) {
            ++places.back().count;
            // Most states are written plainly: read from their bytes, which the parser then skips
            // (it goes on at the closing brace and reports an empty object).
            char* const open = stream.src_ - 1;
            const char* const end = plainTokens(open, maxDepth - depth + 1, tokens);
            const bool read = end && readState();
            tokens.clear();
            if (read) {
                stream.src_ = open + (end - open) - 1;
                skipped = true;
                return tag();
            }
            capturing = 1;
            return record({Token::Kind::beginObject});
        }
        return enter(true) && document.StartObject();
    }
    bool EndObject(rapidjson::SizeType n) {
        --depth;
        if (skipped) {
            skipped = false;
            return true;
        }
        if (capturing) {
            Token t{Token::Kind::endObject};
            t.size = n;
            return record(t) && (--capturing > 0 || finishState());
        }
        places.pop_back();
        return document.EndObject(n);
    }
    bool StartArray() {
        if (++depth > maxDepth) return false;
        if (capturing) return ++capturing, record({Token::Kind::beginArray});
        return enter(false) && document.StartArray();
    }
    bool EndArray(rapidjson::SizeType n) {
        --depth;
        if (capturing) {
            Token t{Token::Kind::endArray};
            t.size = n;
            return record(t) && (--capturing > 0 || finishState());
        }
        places.pop_back();
        return document.EndArray(n);
    }

private:
    // Where a container lies, as far as finding the looks' states goes: the root object, the
    // "scenes" or "presets" list, one of their objects, a look ("live" or an object's "look"),
    // and a look's "states" (UUIDs and states in turn).
    enum class Place : quint8 { other, root, owners, owner, look, states };
    struct Frame {
        Place place;
        quint32 count;  // elements so far, in a list
    };

    static Token text(Token::Kind kind, const char* s, rapidjson::SizeType n) {
        Token t{kind};
        t.text = s;
        t.size = n;
        return t;
    }

    bool record(const Token& t) {
        tokens.push_back(t);
        return true;
    }

    void countValue() {
        if (!places.empty()) ++places.back().count;
    }

    bool scalar(const Token& t) {
        if (capturing) return record(t);
        countValue();
        return replay(t);
    }

    bool enter(bool isObject) {
        Place place = Place::other;
        if (places.empty()) {
            place = isObject ? Place::root : Place::other;
        } else {
            switch (places.back().place) {
            case Place::root:
                if (!isObject && (lastKey == "scenes" || lastKey == "presets")) place = Place::owners;
                else if (isObject && lastKey == "live") place = Place::look;
                break;
            case Place::owners: place = isObject ? Place::owner : Place::other; break;
            case Place::owner: place = isObject && lastKey == "look" ? Place::look : Place::other; break;
            case Place::look: place = !isObject && lastKey == "states" ? Place::states : Place::other; break;
            case Place::states:
            case Place::other: break;
            }
            ++places.back().count;
        }
        places.push_back({place, 0});
        return true;
    }

    // The state's object has ended: its tokens read, or go to the document as they came.
    bool finishState() {
        bool ok = true;
        if (readState()) {
            ok = tag();
        } else {
            for (const Token& t : tokens) ok = ok && replay(t);
        }
        tokens.clear();
        return ok;
    }

    // A state from the tokens, at the end of the streamed ones.
    bool readState() {
        streamed->emplace_back();
        if (fixtureStateFromTokens(tokens, streamed->back())) return true;
        streamed->pop_back();
        return false;
    }

    // The document's tag in the last streamed state's place.
    bool tag() {
        char text[streamedTagSize];
        const quint64 index = streamed->size() - 1;
        std::memcpy(text, &owner, sizeof owner);
        std::memcpy(text + sizeof owner, &index, sizeof index);
        return document.String(text, streamedTagSize, true);
    }

    bool replay(const Token& t) {
        switch (t.kind) {
        case Token::Kind::beginObject: return document.StartObject();
        case Token::Kind::endObject: return document.EndObject(t.size);
        case Token::Kind::beginArray: return document.StartArray();
        case Token::Kind::endArray: return document.EndArray(t.size);
        case Token::Kind::key: return document.Key(t.text, t.size, false);
        case Token::Kind::string: return document.String(t.text, t.size, false);
        case Token::Kind::null: return document.Null();
        case Token::Kind::boolean: return document.Bool(t.flag);
        case Token::Kind::whole: return document.Int64(t.whole);
        case Token::Kind::number: return document.Double(t.number);
        }
        return false;
    }

    static constexpr int maxDepth = 1024;
    FastDom& document;
    rapidjson::InsituStringStream& stream;
    const FastDocument* owner;
    std::deque<FixtureState>* streamed;  // null: every value goes to the document
    int depth = 0;
    std::vector<Frame> places;
    std::string_view lastKey;
    int capturing = 0;  // depth inside a state being captured; 0 outside
    bool skipped = false;  // a state was read from its bytes: the parser's empty object stands for it
    std::vector<Token> tokens;
};

thread_local FastDocument* walkedDocument = nullptr;

}  // namespace

QJsonValue::Type FastValue::type() const {
    if (!node) return QJsonValue::Undefined;
    switch (node->GetType()) {
    case rapidjson::kNullType: return QJsonValue::Null;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType: return QJsonValue::Bool;
    case rapidjson::kNumberType: return QJsonValue::Double;
    case rapidjson::kStringType: return QJsonValue::String;
    case rapidjson::kArrayType: return QJsonValue::Array;
    case rapidjson::kObjectType: return QJsonValue::Object;
    }
    return QJsonValue::Undefined;
}

double FastValue::toDouble() const {
    if (!isDouble()) return 0;
    const double d = node->GetDouble();
    return d == 0 ? 0.0 : d;  // Qt reads -0 as 0
}

QString FastValue::toString() const {
    if (!isString()) return {};
    return QString::fromUtf8(node->GetString(), qsizetype(node->GetStringLength()));
}

FastValue::operator QJsonValue() const {
    if (!node) return QJsonValue(QJsonValue::Undefined);
    switch (node->GetType()) {
    case rapidjson::kNullType: return QJsonValue(QJsonValue::Null);
    case rapidjson::kFalseType: return false;
    case rapidjson::kTrueType: return true;
    case rapidjson::kNumberType:
        if (node->IsInt64()) return qint64(node->GetInt64());
        return toDouble();
    case rapidjson::kStringType: return toString();
    case rapidjson::kArrayType: {
        QJsonArray a;
        for (const FastValue item : toArray()) a.append(QJsonValue(item));
        return a;
    }
    case rapidjson::kObjectType: {
        QJsonObject o;
        for (const Member& m : node->GetObject())
            o.insert(QString::fromUtf8(m.name.GetString(), qsizetype(m.name.GetStringLength())),
                     QJsonValue(FastValue(&m.value)));
        return o;
    }
    }
    return {};
}

FastArray::FastArray(const FastNode* node) : first(node->Begin()), count(qsizetype(node->Size())) {}

namespace {

size_t slotOf(std::string_view key, size_t slotCount) {
    if (key.empty()) return 0;
    return (key.size() * 31 + size_t((unsigned char)key.front()) * 7 + size_t((unsigned char)key.back())) % slotCount;
}

}  // namespace

void FastObject::indexKeys() const {
    isIndexed = true;
    const auto* members = &*node->MemberBegin();
    for (size_t i = 0; i < node->MemberCount(); ++i) {
        const std::string_view key = textOf(members[i].name);
        size_t slot = slotOf(key, indexSlots);
        // A repeated key takes over its earlier slot: the last one counts.
        while (keySlots[slot] != 0 && textOf(members[keySlots[slot] - 1].name) != key) slot = (slot + 1) % indexSlots;
        keySlots[slot] = quint8(i + 1);
    }
}

FastValue FastObject::value(const Key& key) const {
    if (!node) return {};
    QByteArray utf8;
    if (!key.isLiteral()) utf8 = key.toString().toUtf8();
    const std::string_view wanted = key.isLiteral() ? std::string_view(key.literal(), key.literalSize())
                                                    : std::string_view(utf8.constData(), size_t(utf8.size()));
    const size_t count = node->MemberCount();
    if (count >= indexedMin && count <= indexedMax) {
        if (!isIndexed) indexKeys();
        const auto* members = &*node->MemberBegin();
        for (size_t slot = slotOf(wanted, indexSlots); keySlots[slot] != 0; slot = (slot + 1) % indexSlots) {
            const Member& m = members[keySlots[slot] - 1];
            if (textOf(m.name) == wanted) return FastValue(&m.value);
        }
        return {};
    }
    // The last of repeated keys counts, as in Qt.
    for (auto m = node->MemberEnd(); m != node->MemberBegin();) {
        --m;
        const char* name = m->name.GetString();
        if (m->name.GetStringLength() == wanted.size() && (wanted.empty() || *name == wanted.front()) &&
            std::memcmp(name, wanted.data(), wanted.size()) == 0)
            return FastValue(&m->value);
    }
    return {};
}

void FastObject::sortKeys() const {
    if (isSorted) return;
    isSorted = true;
    if (!node || node->MemberCount() == 0) return;
    if (node->MemberCount() == 1) {
        only = &*node->MemberBegin();
        return;
    }
    sorted.reserve(node->MemberCount());
    for (auto m = node->MemberBegin(); m != node->MemberEnd(); ++m) sorted.push_back(&*m);
    std::stable_sort(sorted.begin(), sorted.end(), keyBefore);
    // Of repeated keys, keep the last.
    auto sameKey = [](const Member* a, const Member* b) { return textOf(a->name) == textOf(b->name); };
    std::vector<const Member*> kept;
    kept.reserve(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        if (i + 1 == sorted.size() || !sameKey(sorted[i], sorted[i + 1])) kept.push_back(sorted[i]);
    sorted.swap(kept);
}

qsizetype FastObject::size() const {
    sortKeys();
    return only ? 1 : qsizetype(sorted.size());
}

FastObject::iterator FastObject::begin() const {
    sortKeys();
    return iterator(only ? &only : sorted.data());
}

FastObject::iterator FastObject::end() const {
    sortKeys();
    return iterator(only ? &only + 1 : sorted.data() + sorted.size());
}

QString FastObject::iterator::key() const {
    return QString::fromUtf8((*at)->name.GetString(), qsizetype((*at)->name.GetStringLength()));
}

bool has(const FastObject& o, const Key& key) {
    const FastValue v = o.value(key);
    return !v.isUndefined() && !v.isNull();
}

// RapidJSON takes a null block for granted: out of memory is thrown instead, as new would.
void* FastChunks::Malloc(size_t size) {
    if (size == 0) return nullptr;
    void* block = std::malloc(size);
    if (!block) throw std::bad_alloc();
    adviseLargeBuffer(block, size);
    return block;
}

void* FastChunks::Realloc(void* block, size_t, size_t newSize) {
    if (newSize == 0) {
        std::free(block);
        return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (!moved) throw std::bad_alloc();
    adviseLargeBuffer(moved, newSize);
    return moved;
}

void FastChunks::Free(void* block) { std::free(block); }

FastDocument::FastDocument() = default;

FastDocument::~FastDocument() {
    if (walkedDocument == this) walkedDocument = nullptr;
}

bool FastDocument::parse(const QByteArray& bytes, bool streamStates) {
    // Recursive descent (the handler bounds the depth), in place: texts and numbers are read
    // where they lie in a copy of the bytes, which the document keeps.
    constexpr unsigned flags =
        rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseStopWhenDoneFlag;
    // Chunks in proportion to the text: a large show gets a few large ones.
    const size_t chunk = std::clamp(size_t(bytes.size()) / 4, size_t(64) << 10, size_t(64) << 20);
    pool = std::make_unique<FastPool>(chunk);
    document = std::make_unique<FastDom>(pool.get());
    // RapidJSON's vector scans read whole aligned blocks, up to 15 bytes past the end: zeros.
    constexpr qsizetype scanSlack = 16;
    text = QByteArray(bytes.size() + scanSlack, Qt::Uninitialized);
    adviseLargeBuffer(text.data(), size_t(text.size()));
    std::memcpy(text.data(), bytes.constData(), size_t(bytes.size()));
    std::memset(text.data() + bytes.size(), 0, scanSlack);
    // Reads up to the terminating NUL of the QByteArray; a NUL inside stops it early, which the
    // check of what follows refuses.
    rapidjson::InsituStringStream stream(text.data());
    bool parsed = false;
    auto generate = [&](FastDom& into) {
        ShowHandler handler(into, stream, this, streamStates ? streamed.get() : nullptr);
        rapidjson::Reader reader;
        parsed = !reader.Parse<flags>(stream, handler).IsError();
        return parsed;
    };
    streamed = std::make_unique<std::deque<FixtureState>>();
    document->Populate(generate);
    if (!parsed) return false;
    walkedDocument = this;
    // Only white space may follow; RapidJSON would also stop at a NUL byte.
    for (size_t i = stream.Tell(); i < size_t(bytes.size()); ++i)
        if (!std::strchr(" \t\n\r", bytes[qsizetype(i)]) || bytes[qsizetype(i)] == '\0') return false;
    return true;
}

FastValue FastDocument::root() const { return document ? FastValue(document.get()) : FastValue(); }

FixtureState* FastDocument::streamedState(const FastValue& v) {
    FastDocument* const walked = walkedDocument;
    if (!walked || !v.isString() || v.raw()->GetStringLength() != streamedTagSize) return nullptr;
    // Texts of the file lie in its copy; a tag is a text the handler made.
    const char* const tag = v.raw()->GetString();
    const char* const text = walked->text.constData();
    if (tag >= text && tag < text + walked->text.size()) return nullptr;
    const FastDocument* owner;
    quint64 index;
    std::memcpy(&owner, tag, sizeof owner);
    std::memcpy(&index, tag + sizeof owner, sizeof index);
    if (owner != walked || index >= walked->streamed->size()) return nullptr;
    return &(*walked->streamed)[index];
}

// The strict readers, as for Qt values.

double ToDouble::operator()(const FastValue& v) const {
    if (!v.isDouble()) expectedFast("a number", v);
    return v.toDouble();
}

qint64 ToInt64::operator()(const FastValue& v) const {
    return wholeNumber(toDouble(v), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

int ToInt::operator()(const FastValue& v) const {
    return int(wholeNumber(toDouble(v), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool ToBool::operator()(const FastValue& v) const {
    if (!v.isBool()) expectedFast("a truth value", v);
    return v.toBool();
}

QString ToString::operator()(const FastValue& v) const {
    if (!v.isString()) expectedFast("text", v);
    return v.toString();
}

namespace {

// The canonical form (8-4-4-4-12 hex digits, either case), or a null id.
QUuid canonicalUuid(const char* t) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    char bytes[16];
    int at = 0;
    for (int i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (t[i++] != '-') return {};
            continue;
        }
        const int hi = hex(t[i]), lo = hex(t[i + 1]);
        if (hi < 0 || lo < 0) return {};
        bytes[at++] = char(hi << 4 | lo);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

}  // namespace

QUuid ToUuid::operator()(const FastValue& v) const {
    if (v.isString() && v.raw()->GetStringLength() == 36) {
        if (const QUuid id = canonicalUuid(v.raw()->GetString()); !id.isNull()) return id;
        // The common case without building a QString; anything unusual takes the Qt path.
        const QUuid id = QUuid::fromString(QLatin1StringView(v.raw()->GetString(), 36));
        if (!id.isNull()) {
            bool ascii = true;
            for (const char c : textOf(*v.raw())) ascii = ascii && (unsigned char)c < 0x80;
            if (ascii) return id;
        }
    }
    return uuidFromText(toString(v));
}

Date ToDate::operator()(const FastValue& v) const { return Date{toDouble(v)}; }

FastObject ToObject::operator()(const FastValue& v) const {
    if (!v.isObject()) expectedFast("an object", v);
    return v.toObject();
}

FastArray ToArray::operator()(const FastValue& v) const {
    if (!v.isArray()) expectedFast("a list", v);
    return v.toArray();
}

}  // namespace lumora::json
