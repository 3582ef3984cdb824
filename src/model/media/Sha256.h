#pragma once

#include <cstddef>
#include <memory>

#include <QByteArray>
#include <QString>

namespace lumora {

// SHA-256 over OpenSSL's libcrypto: media files are gigabytes, and it runs several times faster
// than QCryptographicHash here. One helper for media import, the index and uploads.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void add(const void* data, size_t size);
    void add(const QByteArray& bytes) { add(bytes.constData(), size_t(bytes.size())); }
    // The 32-byte digest; the hash then starts afresh.
    QByteArray finish();
    // The digest as 64 lower-case hexadecimal digits.
    QString finishHex() { return QString::fromLatin1(finish().toHex()); }

    static QString hexOf(const QByteArray& bytes);

private:
    struct Context;
    std::unique_ptr<Context> context;
};

}  // namespace lumora
