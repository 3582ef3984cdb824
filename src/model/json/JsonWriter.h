#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

class QJsonValue;
class QUuid;

namespace lumora::json {

// Writes JSON straight to bytes, exactly as QJsonDocument::Indented writes the same document,
// without building one. The caller gives each object's keys in the order a QJsonObject keeps them
// (sorted). A number JSON cannot hold (NaN, infinite) throws JsonError naming its key path.
class Writer {
public:
    // Where a streaming writer hands its text, a piece at a time; it may throw to stop the writing.
    using Sink = std::function<void(const char* data, size_t size)>;

    Writer();
    // Hands the text to `sink` whenever about `pieceBytes` are ready, rather than holding the
    // whole document: a large show is then never in memory twice.
    explicit Writer(Sink sink, size_t pieceBytes = size_t(1) << 20);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // The next member's key: an ASCII literal, or any text.
    void key(std::string_view literal);
    void textKey(const QString& text);

    void null();
    void boolean(bool v);
    void integer(qint64 v);
    // As QJsonValue holds a double: whole numbers within 2^53 as integers, others in their
    // shortest form.
    void number(double v);
    void string(const QString& v);
    void uuid(const QUuid& id);
    // Any Qt value, containers included.
    void value(const QJsonValue& v);

    // The document, once its root is closed.
    QByteArray take();
    // For a streaming writer: the end of the document, once its root is closed, handed to the sink.
    void finish();

private:
    struct Level {
        bool array;
        qsizetype count = 0;
        // The current key, for the path of an error: a literal, or else the text.
        std::string_view literal;
        QString text;
    };
    // Recently written doubles and their text: a show repeats the same few levels endlessly, and
    // finding the shortest digits is the dearest part of writing.
    struct Formatted {
        quint64 bits = 0;
        quint8 size = 0;
        char text[31];
    };

    char* room(size_t n) {
        if (capacity - used < n) grow(n);
        return buffer.data() + used;
    }
    void put(char c) {
        *room(1) = c;
        ++used;
    }
    void put(std::string_view s);
    void grow(size_t n);
    void element();
    void indent(size_t depth);
    void close(char bracket);
    void shortest(double v);
    static size_t format(double v, char* text);
    void quoted(const QString& s);
    [[noreturn]] void notFinite();

    QByteArray buffer;
    Sink sink;
    size_t used = 0;
    size_t capacity = 0;
    std::vector<Level> levels;
    std::vector<Formatted> formatted;
};

}  // namespace lumora::json
