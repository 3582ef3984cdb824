#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "media/index/MediaEmbedder.h"

namespace lumora {

// What the embedder reads of WordNet 3.0's database files.
class WordNetData {
public:
    // A synset: its part of speech ('n', 'v', 'a', 'r') and byte offset, packed.
    using Synset = quint64;
    static Synset synset(char pos, quint32 offset) { return (quint64(quint8(pos)) << 32) | offset; }

    // One line of index.<pos>: the lemma and its synsets in sense order; none for a line that is
    // not one (the licence at the top, a damaged line).
    struct IndexLine {
        QByteArray lemma;
        std::vector<Synset> senses;
    };
    static std::optional<IndexLine> readIndexLine(QByteArrayView line, char pos);
    // One line of data.<pos>: the synset and its hypernyms (plain and instance).
    struct DataLine {
        Synset synset = 0;
        std::vector<Synset> hypernyms;
    };
    static std::optional<DataLine> readDataLine(QByteArrayView line, char pos);
    // One line of <pos>.exc: an inflected form and its base forms.
    struct ExceptionLine {
        QByteArray inflected;
        std::vector<QByteArray> bases;
    };
    static std::optional<ExceptionLine> readExceptionLine(QByteArrayView line);

    WordNetData() = default;
    WordNetData(WordNetData&&) = default;
    WordNetData& operator=(WordNetData&&) = delete;

    // Reads the folder's files; a missing or unreadable file leaves that part of speech out. Once
    // `stop` is set it gives up within a line and says so in `stopped`.
    static WordNetData load(const QString& folder, const std::atomic<bool>& stop);
    static WordNetData load(const QString& folder);
    bool isEmpty() const { return senses.empty(); }

    // The base forms WordNet knows for a word: itself, its exceptions, then its regular endings.
    std::vector<std::pair<char, QByteArray>> baseForms(const QByteArray& word) const;

    // A lemma's synsets in sense order; none when WordNet lacks it.
    const std::pmr::vector<Synset>* sensesOf(char pos, QByteArrayView lemma) const;

private:
    // The half a million small pieces below live in one arena, let go of at once: one by one they
    // took a fifth of a second at every quit.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena = std::make_unique<std::pmr::monotonic_buffer_resource>(1 << 20);

public:
    std::pmr::unordered_map<std::pmr::string, std::pmr::vector<Synset>> senses{arena.get()};  // "n:sea" → synsets
    std::pmr::unordered_map<Synset, std::pmr::vector<Synset>> hypernyms{arena.get()};
    std::pmr::unordered_map<std::pmr::string, std::pmr::vector<std::pmr::string>> exceptions{arena.get()};  // "n:geese" → "goose"
    bool stopped = false;  // the load gave up before the end: what is here is partial
};

// The word-average embedder over WordNet: a word's vector is hashed from its senses and their
// hypernyms (weights falling with sense rank and distance); a word WordNet lacks is hashed from
// itself. The database loads on a thread of its own; the first vector waits for it, and the
// embedder's end stops it.
class WordNetEmbedder : public MediaEmbedder {
public:
    static constexpr int dimension = 256;
    static constexpr int revision = 1;
    static constexpr const char* defaultFolder = "/usr/share/wordnet";

    // `loaded` is called on the loading thread with what was read, stopped or not.
    explicit WordNetEmbedder(const QString& folder = QString::fromLatin1(defaultFolder),
                             std::function<void(const WordNetData&)> loaded = {});
    ~WordNetEmbedder() override;
    WordNetEmbedder(const WordNetEmbedder&) = delete;
    WordNetEmbedder& operator=(const WordNetEmbedder&) = delete;

    MediaEmbeddingKind kind() const override { return MediaEmbeddingKind::wordAverage; }
    QString version() const override;
    std::optional<MediaVector> vector(const QString& text) const override;
    bool ready(const std::function<bool()>& stop) const override;
    // The unit vector of one lower-case word.
    MediaVector wordVector(const QString& word) const;

    // WordNet's embedder where its files are, else no embedder.
    static std::shared_ptr<const MediaEmbedder> english(const QString& folder = QString::fromLatin1(defaultFolder));

private:
    const WordNetData& data() const;
    std::atomic<bool> stopping{false};
    mutable std::shared_future<std::shared_ptr<const WordNetData>> loading;
};

}  // namespace lumora
