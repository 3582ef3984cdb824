#include "model/json/FastJson.h"

#include <algorithm>
#include <array>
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

#include "model/look/FixtureState.h"
#include "model/core/LargeBuffer.h"
#include "model/json/PlainJson.h"
#include "model/look/StatesAhead.h"
#include "model/json/StateTokens.h"

namespace lumora::json {

namespace {
// A streamed state's tag: its document and its index there.
constexpr rapidjson::SizeType streamedTagSize = sizeof(const FastDocument*) + sizeof(quint64);
using StreamedTags = std::deque<std::array<char, streamedTagSize>>;
}  // namespace

// The states read for a document's tags, each its map's entry already, and the tags' texts,
// which the document points to: a text of the file is never taken for one, wherever it lies.
struct FastDocument::Streamed {
    std::deque<StateNode> nodes;  // a deque: hundreds of thousands, never moved as they come
    StreamedTags tags;
    std::optional<StatesAhead> ahead;
};

namespace {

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

// Builds the document as RapidJSON does, refusing what Qt would read otherwise: nesting deeper
// than Qt's limit, a number that came out as zero from digits that were not all zero (Qt refuses
// an underflow; RapidJSON gives 0), and text that is not well-formed UTF-8 (checked here, after
// unescaping, rather than by RapidJSON byte by byte; a lone surrogate from a \u escape, which Qt
// keeps, ends up here too).
//
// The looks' fixture states (most of a show's bytes) are read without the document where they
// read without a question (see StateTokens.h): from their text (as the parser meets them, or on
// other threads alongside it: StatesAhead.h), which the parser then skips, or else from the
// parser's tokens. Each goes into an entry of its look's map, made here. The document holds a tag in their place that names the state
// read, and is spared their nodes and the walk over them. Any other state is handed to the
// document as it came, and read by the walk with its losses and errors.
class ShowHandler {
public:
    ShowHandler(FastDom& document, rapidjson::StringStream& stream, const FastDocument* owner,
                std::deque<StateNode>* streamed, StreamedTags* tags, StatesAhead* ahead, LargeText* releasable)
        : document(document), stream(stream), owner(owner), streamed(streamed), tags(tags), ahead(ahead), releasable(releasable),
          releaseAt(stream.src_ + releaseEvery) {}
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
        if (capturing) return record(text(Token::Kind::string, kept(s, n), n));
        countValue();
        return document.String(s, n, copy);
    }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) {
        if (!wellFormedUtf8(s, n)) return false;
        if (capturing) return record(text(Token::Kind::key, kept(s, n), n));
        lastKey = keyWordOf(std::string_view(s, n));
        return document.Key(s, n, copy);
    }
    bool StartObject() {
        if (++depth > maxDepth) return false;
        if (capturing) return ++capturing, record({Token::Kind::beginObject});
        if (stream.src_ >= releaseAt) passed();
        if (streamed && !places.empty() && places.back().place == Place::states && places.back().count % 2 == 1) {
            ++places.back().count;
            // Most states are written plainly: read from their bytes (here, or ahead of the parse),
            // which the parser then skips (it goes on at the closing brace and reports an empty
            // object).
            const char* const open = stream.src_ - 1;
            if (depth + stateDepth - 1 <= maxDepth) {
                const char* end = nullptr;
                StatesAhead::Found found = ahead ? ahead->take(open, spare, end) : StatesAhead::Found::none;
                if (found == StatesAhead::Found::none) {
                    if (spare.empty()) spare = freshStateNode();
                    end = fixtureStateFromText(open, spare.mapped());
                    if (end) found = StatesAhead::Found::state;
                    else spare.mapped() = FixtureState();
                }
                if (found == StatesAhead::Found::state) {
                    streamed->push_back(std::move(spare));
                    stream.src_ = open + (end - open) - 1;
                    skipped = true;
                    return tag();
                }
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
    // The keys that lead to the looks' states; the texts the parser hands over live only as long
    // as the call.
    enum class KeyWord : quint8 { other, scenes, presets, live, look, states };
    static KeyWord keyWordOf(std::string_view key) {
        if (key == "scenes") return KeyWord::scenes;
        if (key == "presets") return KeyWord::presets;
        if (key == "live") return KeyWord::live;
        if (key == "look") return KeyWord::look;
        if (key == "states") return KeyWord::states;
        return KeyWord::other;
    }

    // A captured text, kept in the document's allocator until its state is read or replayed.
    const char* kept(const char* s, rapidjson::SizeType n) {
        char* const copy = static_cast<char*>(document.GetAllocator().Malloc(n + 1));
        if (n) std::memcpy(copy, s, n);
        copy[n] = '\0';
        return copy;
    }

    // The parse has come a step further: the text behind it and behind every thread reading
    // ahead goes back to the system.
    void passed() {
        releaseAt = stream.src_ + releaseEvery;
        if (ahead) ahead->reached(stream.src_);
        if (!releasable) return;
        const char* upTo = stream.src_;
        if (ahead) upTo = std::min(upTo, ahead->readFrom());
        if (upTo > releasable->data()) releasable->releaseBefore(size_t(upTo - releasable->data()));
    }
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
                if (!isObject && (lastKey == KeyWord::scenes || lastKey == KeyWord::presets)) place = Place::owners;
                else if (isObject && lastKey == KeyWord::live) place = Place::look;
                break;
            case Place::owners: place = isObject ? Place::owner : Place::other; break;
            case Place::owner: place = isObject && lastKey == KeyWord::look ? Place::look : Place::other; break;
            case Place::look: place = !isObject && lastKey == KeyWord::states ? Place::states : Place::other; break;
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
        if (spare.empty()) spare = freshStateNode();
        if (fixtureStateFromTokens(tokens, spare.mapped())) {
            streamed->push_back(std::move(spare));
            return true;
        }
        spare.mapped() = FixtureState();
        return false;
    }

    // The document's tag in the last streamed state's place.
    bool tag() {
        char* const text = tags->emplace_back().data();
        const quint64 index = streamed->size() - 1;
        std::memcpy(text, &owner, sizeof owner);
        std::memcpy(text + sizeof owner, &index, sizeof index);
        return document.String(text, streamedTagSize, false);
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

    static constexpr int maxDepth = 1024, stateDepth = 4;
    static constexpr size_t releaseEvery = LargeText::releaseStep;
    FastDom& document;
    rapidjson::StringStream& stream;
    const FastDocument* owner;
    std::deque<StateNode>* streamed;  // null: every value goes to the document
    StreamedTags* tags;
    StatesAhead* ahead;  // the states read alongside the parse, if they are
    LargeText* releasable;  // the text, when it may be given back behind the parse
    const char* releaseAt;  // where the parse next looks at what it has passed
    StateNode spare;  // the next state's entry, until it reads
    int depth = 0;
    std::vector<Frame> places;
    KeyWord lastKey = KeyWord::other;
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

namespace {
// RapidJSON's vector scans read whole aligned blocks, up to 15 bytes past the end: zeros.
constexpr size_t fastScanSlack = 16;
}  // namespace

bool FastDocument::parse(const QByteArray& bytes, bool streamStates, size_t aheadChunk, int aheadThreads) {
    // A copy of our own, with its zeros after it, given back behind the parse.
    const size_t size = size_t(bytes.size());
    LargeText own(size + fastScanSlack);
    if (streamStates && aheadThreads > 1) {
        // A large text's pages are fresh: faulting them in and copying is shared out too.
        const size_t step = std::max<size_t>(aheadChunk, size_t(1) << 16);
        char* const to = own.data();
        const char* const from = bytes.constData();
        shareOut((size + step - 1) / step, aheadThreads,
                 [&](size_t i) { std::memcpy(to + i * step, from + i * step, std::min(step, size - i * step)); });
    } else if (size) {
        std::memcpy(own.data(), bytes.constData(), size);
    }
    own.resize(size);
    return parse(std::move(own), streamStates, aheadChunk, aheadThreads);
}

bool FastDocument::parse(QByteArray&& bytes, bool streamStates, size_t aheadChunk, int aheadThreads) {
    const qsizetype size = bytes.size();
    QByteArray text = std::move(bytes);
    // Within the bytes' own room (a reader that leaves some) this neither moves nor copies them.
    text.resize(size + qsizetype(fastScanSlack));
    std::memset(text.data() + size, 0, fastScanSlack);
    return parseText(text.constData(), size_t(size), nullptr, streamStates, aheadChunk, aheadThreads);
}

bool FastDocument::parse(LargeText&& bytes, bool streamStates, size_t aheadChunk, int aheadThreads) {
    LargeText text = std::move(bytes);
    const size_t size = text.size();
    text.resize(size + fastScanSlack);
    std::memset(text.data() + size, 0, fastScanSlack);
    return parseText(text.data(), size, &text, streamStates, aheadChunk, aheadThreads);
}

bool FastDocument::parseText(const char* begin, size_t size, LargeText* releasable, bool streamStates, size_t aheadChunk,
                             int aheadThreads) {
    // Recursive descent (the handler bounds the depth). Not in place: the parse writes nothing
    // into the text, which threads reading ahead share, and the document copies what it keeps,
    // so that the text can go as the parse passes it.
    constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseStopWhenDoneFlag;
    // Chunks in proportion to the text: a large show gets a few large ones.
    const size_t chunk = std::clamp(size / 4, size_t(64) << 10, size_t(64) << 20);
    released = 0;
    streamed.reset();
    document.reset();
    pool = std::make_unique<FastPool>(chunk);
    document = std::make_unique<FastDom>(pool.get());
    streamed = std::make_unique<Streamed>();
    if (streamStates && aheadThreads > 0) {
        streamed->ahead.emplace();
        // The parse is one of the threads.
        streamed->ahead->start(begin, begin + size, aheadChunk, std::max(aheadThreads - 1, 1));
    }
    // Reads up to the terminating NUL; a NUL inside stops it early, which the check of what
    // follows refuses.
    rapidjson::StringStream stream(begin);
    bool parsed = false;
    auto generate = [&](FastDom& into) {
        ShowHandler handler(into, stream, this, streamStates ? &streamed->nodes : nullptr, &streamed->tags,
                            streamed->ahead ? &*streamed->ahead : nullptr, releasable);
        rapidjson::Reader reader;
        parsed = !reader.Parse<flags>(stream, handler).IsError();
        return parsed;
    };
    document->Populate(generate);
    streamed->ahead.reset();  // what the parse did not take; its threads end here
    if (releasable) released = releasable->released();
    if (!parsed) return false;
    walkedDocument = this;
    // Only white space may follow (the parse leaves what follows it as it was); RapidJSON would
    // also stop at a NUL byte.
    for (size_t i = stream.Tell(); i < size; ++i)
        if (!std::strchr(" \t\n\r", begin[i]) || begin[i] == '\0') return false;
    return true;
}

FastValue FastDocument::root() const { return document ? FastValue(document.get()) : FastValue(); }

FastDocument::Streamed* FastDocument::streamedOf(const FastValue& v, size_t& at) {
    FastDocument* const walked = walkedDocument;
    if (!walked || !v.isString() || v.raw()->GetStringLength() != streamedTagSize) return nullptr;
    // A tag is a text the handler made, and the document points to it where it lies.
    const char* const tag = v.raw()->GetString();
    const FastDocument* owner;
    quint64 index;
    std::memcpy(&owner, tag, sizeof owner);
    std::memcpy(&index, tag + sizeof owner, sizeof index);
    if (owner != walked || index >= walked->streamed->nodes.size() || index >= walked->streamed->tags.size() ||
        walked->streamed->tags[size_t(index)].data() != tag || walked->streamed->nodes[index].empty())
        return nullptr;
    at = size_t(index);
    return walked->streamed.get();
}

FixtureState* FastDocument::streamedState(const FastValue& v) {
    size_t at;
    Streamed* const streamed = streamedOf(v, at);
    return streamed ? &streamed->nodes[at].mapped() : nullptr;
}

bool FastDocument::takeStreamedState(const FastValue& v, const QUuid& id, std::map<QUuid, FixtureState>& into) {
    size_t at;
    Streamed* const streamed = streamedOf(v, at);
    if (!streamed) return false;
    StateNode& node = streamed->nodes[at];
    node.key() = id;
    // Written in key order, so each key nearly always goes at the end; a repeated key's last
    // state counts.
    const auto placed = into.insert(into.end(), std::move(node));
    if (!node.empty()) {
        placed->second = std::move(node.mapped());
        node = {};
    }
    return true;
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
    static constexpr auto values = [] {
        std::array<qint8, 256> v{};
        v.fill(-1);
        for (int c = 0; c < 10; ++c) v[size_t('0' + c)] = qint8(c);
        for (int c = 0; c < 6; ++c) v[size_t('A' + c)] = v[size_t('a' + c)] = qint8(10 + c);
        return v;
    }();
    if (t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') return {};
    static constexpr quint8 at[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    char bytes[16];
    int bad = 0;
    for (int i = 0; i < 16; ++i) {
        const int hi = values[(unsigned char)t[at[i]]], lo = values[(unsigned char)t[at[i] + 1]];
        bad |= hi | lo;
        bytes[i] = char(hi << 4 | lo);
    }
    if (bad < 0) return {};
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
