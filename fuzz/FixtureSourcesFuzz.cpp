// What the catalogues and the maker's site send back, whatever it is: a tree listing, a search answer
// or a product page. Entries only ever name a safe two-part path whose address stays on the raw-file
// server; products have a handle that is one page; chart links are web addresses on a public host.
#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include "Check.h"
#include "fixtures/catalog/ElationCatalog.h"
#include "fixtures/catalog/FixtureCatalog.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const FixtureSourceServers servers;
    switch (data[0] % 3) {
    case 0:
        for (const auto source : {FixtureProfile::Source::openFixtureLibrary, FixtureProfile::Source::qlcPlus}) {
            const QString extension = source == FixtureProfile::Source::qlcPlus ? QStringLiteral(".qxf") : QStringLiteral(".json");
            for (const CatalogEntry& e : FixtureCatalog::entriesFromTree(bytes, source, extension, {})) {
                FUZZ_CHECK(FixtureCatalog::isSafeListingPath(e.path));
                FUZZ_CHECK(e.path.split(u'/', Qt::SkipEmptyParts).size() == 2);
                const QUrl url = FixtureCatalog::downloadURL(e, servers);
                FUZZ_CHECK(url.isValid() && url.host() == servers.raw.host());
                FUZZ_CHECK(!url.path(QUrl::FullyDecoded).contains(QStringLiteral("/../")));
            }
        }
        break;
    case 1:
        for (const auto& p : ElationCatalog::productsFromSuggest(bytes)) {
            const auto page = ElationCatalog::pageURL(servers.elationSite, p.handle);
            FUZZ_CHECK(page && page->host() == servers.elationSite.host());
            FUZZ_CHECK(page->path(QUrl::FullyEncoded).count(u'/') == 2);
        }
        break;
    default: {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString page = utf8.decode(bytes);
        if (const auto link = ElationCatalog::chartLink(page, servers.elationSite))
            FUZZ_CHECK(ElationCatalog::isFetchableLink(*link, servers.elationSite));
        break;
    }
    }
    return 0;
}
