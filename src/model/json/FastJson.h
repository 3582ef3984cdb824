#pragma once

#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUuid>

// Vector scans of white space and plain text where the target has them for certain.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#elif defined(__ARM_NEON) && !defined(RAPIDJSON_NEON)
#define RAPIDJSON_NEON
#endif
#include <rapidjson/document.h>

#include "model/core/LargeText.h"
#include "model/json/Json.h"

namespace lumora {
struct FixtureState;
}

// The show file's reader: a light document parsed by RapidJSON, read through the same helpers and
// rules as Qt's (json::strict, json::forgiving, ...). Its values answer as QJsonValue does, and
// turn into one for the readers that only take Qt values.
namespace lumora::json {

// Allocates the document's chunks, large ones backed by huge pages where the system has them.
struct FastChunks {
    static const bool kNeedFree = true;
    void* Malloc(size_t size);
    void* Realloc(void* block, size_t oldSize, size_t newSize);
    static void Free(void* block);
};
using FastPool = rapidjson::MemoryPoolAllocator<FastChunks>;
using FastNode = rapidjson::GenericValue<rapidjson::UTF8<>, FastPool>;
using FastDom = rapidjson::GenericDocument<rapidjson::UTF8<>, FastPool>;

class FastValue {
public:
    FastValue() = default;
    explicit FastValue(const FastNode* node) : node(node) {}

    bool isUndefined() const { return node == nullptr; }
    bool isNull() const { return node && node->IsNull(); }
    bool isBool() const { return node && node->IsBool(); }
    bool isDouble() const { return node && node->IsNumber(); }
    bool isString() const { return node && node->IsString(); }
    bool isArray() const { return node && node->IsArray(); }
    bool isObject() const { return node && node->IsObject(); }
    QJsonValue::Type type() const;

    // As QJsonValue answers: a value of another type gives false, 0, empty text or container.
    bool toBool() const { return isBool() && node->GetBool(); }
    double toDouble() const;
    QString toString() const;
    FastArray toArray() const;
    FastObject toObject() const;

    // The same value as Qt would have read it.
    operator QJsonValue() const;

    const FastNode* raw() const { return node; }

private:
    const FastNode* node = nullptr;
};

class FastArray {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = FastValue;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = FastValue;
        explicit iterator(const FastNode* at) : at(at) {}
        FastValue operator*() const { return FastValue(at); }
        iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator==(const iterator&) const = default;

    private:
        const FastNode* at;
    };

    FastArray() = default;
    explicit FastArray(const FastNode* node);
    qsizetype size() const { return count; }
    bool isEmpty() const { return count == 0; }
    FastValue at(qsizetype i) const { return FastValue(first + i); }
    iterator begin() const { return iterator(first); }
    iterator end() const { return iterator(first + count); }

private:
    const FastNode* first = nullptr;
    qsizetype count = 0;
};

// Keys are looked up as QJsonObject does: the last of repeated keys counts, and iteration gives
// each key once in QJsonObject's (sorted) order.
class FastObject {
public:
    using Member = rapidjson::GenericMember<rapidjson::UTF8<>, FastPool>;

    class iterator {
    public:
        explicit iterator(const Member* const* at) : at(at) {}
        QString key() const;
        FastValue value() const { return FastValue(&(*at)->value); }
        FastValue operator*() const { return value(); }
        iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator==(const iterator&) const = default;

    private:
        const Member* const* at;
    };

    FastObject() = default;
    explicit FastObject(const FastNode* node) : node(node) {}
    FastValue value(const Key& key) const;
    bool contains(const Key& key) const { return !value(key).isUndefined(); }
    qsizetype size() const;
    iterator begin() const;
    iterator end() const;

private:
    void sortKeys() const;
    void indexKeys() const;

    const FastNode* node = nullptr;
    // A record's object is asked for most of its keys: a small open-addressed index over the
    // members (their position + 1; 0 is empty) spares a scan for each.
    static constexpr size_t indexSlots = 64, indexedMin = 8, indexedMax = 40;
    mutable std::array<quint8, indexSlots> keySlots{};
    mutable bool isIndexed = false;
    mutable std::vector<const Member*> sorted;
    mutable const Member* only = nullptr;  // an object of one member needs no list
    mutable bool isSorted = false;
};

bool has(const FastObject& o, const Key& key);
inline FastValue valueOf(const FastObject& o, const Key& key) { return o.value(key); }

// A parsed document. Refuses (parse() is false) whatever it cannot read exactly as Qt's parser
// does, so that the caller can hand those bytes to Qt: texts Qt refuses, and the few it takes
// that RapidJSON reads otherwise or not at all.
class FastDocument {
public:
    FastDocument();
    ~FastDocument();
    FastDocument(const FastDocument&) = delete;
    FastDocument& operator=(const FastDocument&) = delete;

    // With `streamStates`, the looks' fixture states of a show are read as they are parsed, and
    // the document holds a tag in their place that takeStreamedState (or fixtureStateFromJson)
    // takes the state from, once, while this is the newest document parsed on the thread. With
    // `aheadThreads` too, the states are read alongside the parse on that many threads, in chunks
    // of `aheadChunk` bytes of the text (StatesAhead.h). The document keeps nothing of the text:
    // its texts are its own copies.
    bool parse(const QByteArray& bytes, bool streamStates = false, size_t aheadChunk = 0, int aheadThreads = 0);
    // The same, taking the bytes rather than copying them.
    bool parse(QByteArray&& bytes, bool streamStates = false, size_t aheadChunk = 0, int aheadThreads = 0);
    // The same, giving the text back to the system behind the parse as it goes: a large show's
    // text and its records are then in memory together only a window at a time. The text is gone
    // afterwards, whether it parsed or not.
    bool parse(LargeText&& text, bool streamStates = false, size_t aheadChunk = 0, int aheadThreads = 0);
    // Bytes of the last text parsed that went back to the system while it was being parsed.
    size_t textReleased() const { return released; }
    FastValue root() const;

    // The state a tag names, or null when `v` is no tag of the document being walked.
    static FixtureState* streamedState(const FastValue& v);
    // Puts the state a tag names into `into` under `id` (over an entry it has), as the map's own
    // entry made while parsing; false when `v` is no tag of the document being walked.
    static bool takeStreamedState(const FastValue& v, const QUuid& id, std::map<QUuid, FixtureState>& into);

private:
    struct Streamed;
    static Streamed* streamedOf(const FastValue& v, size_t& index);
    // Parses [begin, begin + size), followed by 16 zeros; gives back what it has passed of
    // `releasable` when there is one.
    bool parseText(const char* begin, size_t size, LargeText* releasable, bool streamStates, size_t aheadChunk,
                   int aheadThreads);

    std::unique_ptr<FastPool> pool;
    std::unique_ptr<FastDom> document;
    size_t released = 0;
    std::unique_ptr<Streamed> streamed;
};

inline FastArray FastValue::toArray() const { return isArray() ? FastArray(node) : FastArray(); }
inline FastObject FastValue::toObject() const { return isObject() ? FastObject(node) : FastObject(); }

}  // namespace lumora::json
