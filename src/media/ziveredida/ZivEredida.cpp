/*
 * Turns a download from the site into a full record by finding out which asset and file it belongs
 * to. The ids come from the download link, or else from the file name matched against the page on
 * show. The asset's data comes from that page and, when it tells too little, from a fetch of the
 * asset's own page, first as JSON and then as HTML. Both routes end in the same finishing step,
 * which merges the two sources and calls done. No state is kept between calls; whatever a later
 * answer needs travels in the callbacks.
 */
#include "media/ziveredida/ZivEredida.h"

#include <memory>

#include "media/sites/MediaFirst.h"
#include "media/sites/MediaSiteText.h"

namespace lumora::ZivEredida {

namespace {

// Empty pieces are skipped, so leading, trailing and doubled slashes do not shift the positions
// the link checks rely on.
QStringList pathPiecesOf(const QUrl& url) { return url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts); }

// A link without a host counts as off the site, and so does one on the site's own host with a
// WorshipMedia piece in its path. The piece must match exactly, including case.
bool isOffTheSite(const QUrl& url, const MediaSite& site) {
    if (url.host().isEmpty() || !site.matches(url)) return true;
    return pathPiecesOf(url).contains(QLatin1String("WorshipMedia"));
}

// Both forms are tried either way; htmlFirst only puts the expected one first. A JSON request can
// therefore still be answered by an HTML page, and the reverse.
std::optional<ZivEredidaPage> pageOfBody(const QByteArray& body, bool htmlFirst) {
    if (htmlFirst) {
        if (auto page = pageFromHtml(MediaSiteText::string(body))) return page;
        return pageFromJsonData(body);
    }
    if (auto page = pageFromJsonData(body)) return page;
    return pageFromHtml(MediaSiteText::string(body));
}

MediaDownloadItem itemOf(const ZivEredidaAsset& item, const QUrl& base) {
    MediaDownloadItem out;
    out.title = item.name;
    out.description = item.plainDescription();
    out.tags = MediaSiteText::cleanList(item.tags + item.style + item.tempo);
    if (auto category = item.category()) out.categories = {*category};
    out.kind = item.assetType;
    out.sourceURL = assetURL(item.uuid, base);
    out.ids = {{QStringLiteral("asset"), item.uuid.toLower()}};
    out.thumbnailURL = item.image;
    return out;
}

}  // namespace

// A UUID is one of these too. No pattern match: this runs for every download at every progress
// push, and a pattern's "$" would also have taken a UUID with a line break after it.
bool isID(const QString& text) {
    // A UUID has 32 digits and 4 dashes, 36 characters, so it fits this range. Dashes may stand
    // anywhere, as their positions are not checked.
    if (text.size() < 16 || text.size() > 64) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('-') || (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
    });
}

std::optional<FileIDs> downloadIDs(const std::optional<QUrl>& url) {
    if (!url) return std::nullopt;
    const QStringList p = pathPiecesOf(*url);
    // The five-piece pattern may start at any depth. For /x/assets/A/files/B/download there are 6
    // pieces, so i runs from 0 to 1 and matches at 1. The bound keeps p[i + 4] inside the list,
    // and a path with fewer than five pieces never enters the loop.
    for (qsizetype i = 0; i + 5 <= p.size(); ++i) {
        if (p[i] == QLatin1String("assets") && p[i + 2] == QLatin1String("files") && p[i + 4] == QLatin1String("download") &&
            isID(p[i + 1]) && isID(p[i + 3]))
            return FileIDs{p[i + 1].toLower(), p[i + 3].toLower()};
    }
    return std::nullopt;
}

std::optional<QString> assetID(const std::optional<QUrl>& url) {
    if (!url) return std::nullopt;
    const QStringList p = pathPiecesOf(*url);
    // Exactly two pieces are required, so a file link below an asset, or an asset path under a
    // prefix, is not taken for an asset page.
    if (p.size() != 2 || p[0] != QLatin1String("assets") || !isID(p[1])) return std::nullopt;
    return p[1].toLower();
}

QUrl assetURL(const QString& assetID, const QUrl& base) {
    QUrl url = base;
    QString path = base.path();
    // The slash is added only when missing: a base path of /app gives /app/assets/ID, and an empty
    // one gives /assets/ID.
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("assets/") + assetID);
    return url;
}

MediaSiteRequest pageRequest(const QString& assetID, const QUrl& base, const std::optional<QString>& version) {
    MediaSiteRequest request{assetURL(assetID, base),
                             {{QStringLiteral("X-Inertia"), QStringLiteral("true")},
                              {QStringLiteral("X-Requested-With"), QStringLiteral("XMLHttpRequest")},
                              {QStringLiteral("Accept"), QStringLiteral("text/html, application/xhtml+xml")}}};
    // Sent only when a page on show has told its version; without one the request goes out with no
    // version header.
    if (version) request.headers[QStringLiteral("X-Inertia-Version")] = *version;
    return request;
}

void fetchPage(const QString& id, const QUrl& base, const std::optional<QString>& version, MediaSiteFetching& fetcher,
               std::function<void(PageOutcome)> done) {
    const MediaSiteRequest first = pageRequest(id, base, version);
    MediaSiteFetching* through = &fetcher;
    fetcher.fetch(first, [through, url = first.url, done = std::move(done)](MediaSiteFetched answer) mutable {
        // A transport failure ends here without trying the HTML page; only an answer that did
        // arrive, with another status or an unreadable body, leads to the second request.
        if (!answer.response) return done({std::nullopt, std::nullopt, answer.failure});
        if (answer.response->status == 200) {
            if (auto page = pageOfBody(answer.response->body, false)) return done({page, std::nullopt, {}});
        }
        const MediaSiteRequest plain{url, {{QStringLiteral("Accept"), QStringLiteral("text/html")}}};
        // done is moved into the second callback, which is why the outer lambda is mutable. The
        // early returns above have already left by then, so exactly one path calls it.
        through->fetch(plain, [done = std::move(done)](MediaSiteFetched second) {
            if (!second.response) return done({std::nullopt, std::nullopt, second.failure});
            if (second.response->status != 200) return done({std::nullopt, MediaSiteError::status(second.response->status), {}});
            if (auto page = pageOfBody(second.response->body, true)) return done({page, std::nullopt, {}});
            done({std::nullopt, MediaSiteError::unreadable(QStringLiteral("no page data")), {}});
        });
    });
}

void asset(const QString& id, const QUrl& base, const std::optional<QString>& version, MediaSiteFetching& fetcher,
           std::function<void(std::optional<ZivEredidaAsset>)> done) {
    fetchPage(id, base, version, fetcher, [done = std::move(done)](PageOutcome outcome) {
        done(outcome.page ? outcome.page->asset : std::nullopt);
    });
}

void downloadDetails(const MediaDownloadContext& context, const MediaSite& site, MediaSiteFetching& fetcher,
                     Scheduler& scheduler, double timeout, std::function<void(std::optional<MediaDownloadDetails>)> done) {
    std::optional<ZivEredidaPage> page;
    if (context.page && context.page->inertiaPage) page = pageFromJsonText(*context.page->inertiaPage);
    const std::optional<ZivEredidaAsset> pageAsset = page ? page->asset : std::nullopt;
    const std::optional<MediaVariant> nameVariant =
        MediaVariant::fromFile(context.responseURL ? context.responseURL : context.downloadURL, context.suggestedFilename);

    // The address first asked for is tried before the one that answered, since a redirect can lead
    // to an address without the ids.
    std::optional<FileIDs> ids = downloadIDs(context.downloadURL);
    if (!ids) ids = downloadIDs(context.responseURL);
    // Without ids in either link, the file name is matched against the page's asset, but only if a
    // link leads off the site. An ordinary link on the site that is no file link is given up
    // instead of being guessed at.
    if (!ids) {
        bool off = false;
        for (const auto& link : {context.responseURL, context.downloadURL}) {
            if (link && isOffTheSite(*link, site)) {
                off = true;
                break;
            }
        }
        if (!off || !pageAsset) return done(std::nullopt);
        ids = fileIDs(context.suggestedFilename, nameVariant, *pageAsset);
        if (!ids) return done(std::nullopt);
    }

    // Asset addresses are built on the download's address when it belongs to the site, otherwise
    // on the page's, so a download from a foreign host does not put that host into them while a
    // page address is known.
    const QUrl base = site.baseURL(context.downloadURL && site.matches(context.downloadURL) ? context.downloadURL
                                   : context.pageURL                                        ? context.pageURL
                                                                                            : context.downloadURL);
    // A copy of what the page on show says about this very asset, which may be the page's own
    // asset or one listed inside it.
    std::optional<ZivEredidaAsset> pageCopy;
    if (pageAsset)
        if (const ZivEredidaAsset* found = pageAsset->asset(ids->asset)) pageCopy = *found;

    // Builds the record once the asset is known.
    auto finish = [context, site, pageAsset, nameVariant, ids = *ids, base, pageCopy,
                   done = std::move(done)](std::optional<ZivEredidaAsset> fetched) {
        std::optional<ZivEredidaAsset> chosen;
        // A fetched asset counts only if its id is the one wanted; gaps in it are then filled from
        // the page's copy. Otherwise the page's copy stands alone, and with neither there is no
        // record.
        if (fetched && fetched->uuid.toLower() == ids.asset)
            chosen = fetched->filling(pageCopy);
        else
            chosen = pageCopy;
        if (!chosen) return done(std::nullopt);
        const ZivEredidaAsset& a = *chosen;

        std::optional<QString> packName, packID, packDescription;
        // The page's asset is taken as the pack only if it is a different asset that contains this
        // one. Downloading item X from the page of pack P names P; on X's own page the parent pack
        // is used, which brings no description here.
        if (pageAsset && pageAsset->uuid.toLower() != ids.asset && (pageAsset->isPack || !pageAsset->contents.empty()) &&
            pageAsset->asset(ids.asset)) {
            packName = pageAsset->name;
            packID = pageAsset->uuid;
            packDescription = pageAsset->plainDescription();
        } else if (a.parentPack) {
            packName = a.parentPack->name;
            packID = a.parentPack->uuid;
        }
        // Points into the chosen asset or the page's asset, both of which live until this callback
        // ends. The page's asset is asked second, for a file the chosen one does not list.
        const ZivEredidaFileVersion* version = nullptr;
        if (ids.file) {
            version = a.fileVersion(*ids.file);
            if (!version && pageAsset) version = pageAsset->fileVersion(*ids.file);
        }
        // The listed file version wins over what the file name suggests; the name then only
        // supplies a codec the version lacks.
        std::optional<MediaVariant> variant = version ? std::optional(version->variant()) : nameVariant;
        if (variant && !variant->codec && nameVariant && nameVariant->codec) variant->codec = nameVariant->codec;
        // Only a real file link is recorded as the variant's address; any other download address
        // is left out.
        if (variant && !variant->downloadURL && downloadIDs(context.downloadURL)) variant->downloadURL = context.downloadURL;

        MediaDownloadDetails d;
        d.provider = site.name;
        d.providerID = site.id;
        d.title = a.name;
        // An item without its own description borrows that of the pack on show.
        d.description = a.plainDescription() ? a.plainDescription() : packDescription;
        d.tags = MediaSiteText::cleanList(a.tags + a.style + a.tempo);
        if (auto category = a.category()) d.categories = {*category};
        d.pack = packName;
        d.packDescription = packDescription;
        d.variant = variant;
        d.sourceURL = assetURL(a.uuid, base);
        if (packID) d.packURL = assetURL(*packID, base);
        d.ids = {{QStringLiteral("asset"), ids.asset}};
        if (ids.file) d.ids[QStringLiteral("file")] = *ids.file;
        if (packID) d.ids[QStringLiteral("pack")] = packID->toLower();
        d.kind = a.assetType;
        d.thumbnailURL = a.image;
        d.readBy = QStringLiteral("ziveredida");
        for (const ZivEredidaAsset& item : a.contents) d.contents.push_back(itemOf(item, base));
        done(std::move(d));
    };

    // The page on show is enough only when it is the asset's own page and lists file versions. An
    // item seen on its pack's page is always fetched, even if the pack already lists its files.
    const bool fetch = !pageAsset || pageAsset->uuid.toLower() != ids->asset || !pageCopy || pageCopy->fileVersions.empty();
    // Here done runs before this function returns, unlike after a fetch, so callers must be ready
    // for both.
    if (!fetch) return finish(std::nullopt);
    MediaSiteFetching* through = &fetcher;
    const std::optional<QString> version = page ? page->version : std::nullopt;
    mediaFirst<ZivEredidaAsset>(
        scheduler, timeout,
        [through, id = ids->asset, base, version](std::function<void(std::optional<ZivEredidaAsset>)> answer) {
            // A failed fetch answers with no asset, so finish falls back to the page's copy.
            asset(id, base, version, *through, std::move(answer));
        },
        std::move(finish));
}

}  // namespace lumora::ZivEredida
