#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <QString>

namespace lumora {

// Whether a file's bytes hash to the name it would be sent under. Each file is hashed once per
// path, size and modification time, off the main thread; until then its verdict is unknown.
// Any thread.
class MediaFileCheck : public std::enable_shared_from_this<MediaFileCheck> {
public:
    enum class Verdict { matches, differs, unknown };

    // `hashed` runs on the main thread after each hash that a verdict waited for.
    static std::shared_ptr<MediaFileCheck> create(std::function<void()> hashed = {});

    Verdict verdict(const QString& path, const QString& sha256);

private:
    explicit MediaFileCheck(std::function<void()> hashed) : hashed(std::move(hashed)) {}
    struct Stamp {
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Known {
        Stamp stamp;
        std::optional<QString> hash;  // none: being hashed, or unreadable
        bool hashing = false;
    };
    static std::optional<Stamp> stampOf(const QString& path);
    void hash(const QString& path, Stamp stamp);

    std::function<void()> hashed;
    std::mutex lock;
    std::map<QString, Known> known;
};

}  // namespace lumora
