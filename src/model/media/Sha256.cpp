/*
 * Wraps one OpenSSL digest context, which add() feeds and finish() reads out and restarts.
 */
#include "model/media/Sha256.h"

#include <new>

#include <openssl/evp.h>

namespace lumora {

struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
    Context() : md(EVP_MD_CTX_new()) {
        if (!md || EVP_DigestInit_ex(md, EVP_sha256(), nullptr) != 1) {
            // The destructor does not run when a constructor throws, so the context is freed here;
            // freeing null does nothing.
            EVP_MD_CTX_free(md);
            throw std::bad_alloc();
        }
    }
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context(std::make_unique<Context>()) {}
// Defaulted here, where Context is complete, as unique_ptr needs for deleting it. A moved-from
// hash has no context: only assign to it or destroy it.
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::add(const void* data, size_t size) {
    if (size > 0) EVP_DigestUpdate(context->md, data, size);
}

QByteArray Sha256::finish() {
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(context->md, reinterpret_cast<unsigned char*>(digest.data()), &length);
    EVP_DigestInit_ex(context->md, EVP_sha256(), nullptr);
    digest.truncate(int(length));
    return digest;
}

QString Sha256::hexOf(const QByteArray& bytes) {
    Sha256 h;
    h.add(bytes);
    return h.finishHex();
}

}  // namespace lumora
