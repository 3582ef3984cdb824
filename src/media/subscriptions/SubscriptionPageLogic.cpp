/*
 * Answers page messages from the values handed in: a page object, its address, the held files or
 * one download. Text from a page is lower-cased and checked before it is looked up, and a refusal
 * comes back as an empty optional, not an error. Both key lookups go through normalizedKey, and
 * summaryOf counts a pack's gaps with missingItems, so the page is told of the same items that a
 * caller of missingItems gets. No state is kept between calls, so an answer is only as current as
 * its arguments, and the page object has to be matched against the address before it is used.
 */
#include "media/subscriptions/SubscriptionPageLogic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <QUuid>

#include "dmx/WireText.h"
#include "media/sites/MotionWorship.h"
#include "media/subscriptions/SubscriptionDownload.h"
#include "media/ziveredida/ZivEredida.h"

namespace lumora::SubscriptionPageLogic {

namespace {

// Characters as a reader counts them: a letter with its accents, an emoji with its joiners.
qsizetype graphemeCount(const QString& text, qsizetype stopAfter) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) {
        // Counting ends one past the limit, which is enough to tell "too long" and keeps the work
        // on a huge text small; the result is then stopAfter + 1, not the real length.
        if (++count > stopAfter) break;
    }
    return count;
}

// Takes ASCII digits after an optional sign: "12" and "+12" pass, "-" and "12a" do not. The digits
// are checked by hand because toLongLong also accepts spaces around a number; toLongLong then
// refuses what doesn't fit 64 bits, such as 9223372036854775808.
bool isPostID(const QString& id) {
    qsizetype i = 0;
    if (i < id.size() && (id[i] == u'+' || id[i] == u'-')) ++i;
    if (i == id.size()) return false;
    for (qsizetype j = i; j < id.size(); ++j)
        if (id[j] < u'0' || id[j] > u'9') return false;
    bool ok = false;
    id.toLongLong(&ok);
    return ok;
}

// Each character (a letter with its accents counts as one) is a letter, a number, "-" or "_".
bool isSlug(const QString& id) {
    if (id.isEmpty()) return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, id);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary()) {
        // Only the first code point of each character is tested, so "e" followed by a combining
        // accent passes on the "e". Going through toUcs4 keeps a letter outside the basic plane
        // whole instead of testing half a surrogate pair.
        const char32_t c = id.mid(start, end - start).toUcs4().value(0);
        if (c == U'-' || c == U'_') continue;
        if (!QChar::isLetterOrNumber(c)) return false;
    }
    return true;
}

// The name used to order held files: the title, or the file name without its folders when there is
// no title.
QString nameOf(const MediaLibraryHolding& h) {
    return h.title ? *h.title : QFileInfo(h.file).fileName();
}

// The order a file manager lists names in: numbers by their value, letter case ignored.
bool sortsBefore(const QString& a, const QString& b) {
    return wire::naturalLess(a.toLower(), b.toLower());
}

// Versions without a link are left out here, so the preferred one is picked among those that can
// be downloaded.
std::vector<MediaVariant> linkedVariants(const ZivEredidaAsset& asset) {
    std::vector<MediaVariant> out;
    for (const ZivEredidaFileVersion& f : asset.fileVersions)
        if (f.downloadURL) out.push_back(f.variant());
    return out;
}

// A key that is present with an empty list counts as not held. The key is looked up as given, so
// callers build it from a lower-cased id.
bool isHeld(const QString& key, const MediaLibraryHoldings& holdings) {
    const auto it = holdings.byKey.find(key);
    return it != holdings.byKey.end() && !it->second.empty();
}

}  // namespace

std::optional<QString> normalizedKey(const QString& key) {
    const QString k = key.trimmed().toLower();
    // A character is at least one code unit: only a longer text needs counting.
    if (k.size() > maxKeyLength && graphemeCount(k, maxKeyLength) > maxKeyLength) return std::nullopt;
    // The first colon splits the key, so any further colon lands in the id, where the post and
    // slug checks refuse it. For example " Slug:Big-Sky " becomes "slug:big-sky", while "slug:a:b"
    // is invalid.
    const qsizetype colon = k.indexOf(QLatin1Char(':'));
    if (colon < 0) return std::nullopt;
    const QString kind = k.left(colon);
    const QString id = k.mid(colon + 1);
    bool valid = false;
    if (kind == QLatin1String("asset") || kind == QLatin1String("pack") || kind == QLatin1String("file"))
        valid = ZivEredida::isID(id);
    else if (kind == QLatin1String("post"))
        valid = isPostID(id);
    else if (kind == QLatin1String("slug"))
        valid = isSlug(id);
    if (!valid) return std::nullopt;
    return k;
}

// Lists each valid key once under `answered`, and under `holdings` only those with a summary. The
// page can so tell a key that was looked up and isn't held from one that got no answer. Asking for
// "post:7", " POST:7" and "post:x" answers just "post:7".
SubscriptionPageOutbound holdingsMessage(const QStringList& keys, const MediaLibraryHoldings& holdings) {
    SubscriptionPageOutbound m;
    m.type = QStringLiteral("holdings");
    // Both parts are set even if nothing follows, so the message carries an empty list and an
    // empty object instead of lacking them.
    m.answered.emplace();
    m.holdings.emplace();
    std::set<QString> seen;
    // The limit applies to the keys as sent, before invalid and repeated ones are dropped: of 600
    // keys the last 100 are not looked at.
    const qsizetype n = std::min<qsizetype>(keys.size(), maxKeysPerQuery);
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<QString> key = normalizedKey(keys[i]);
        if (!key || !seen.insert(*key).second) continue;
        m.answered->append(*key);
        if (auto summary = holdings.summary(*key)) m.holdings->emplace(*key, std::move(*summary));
    }
    return m;
}

// Tries the files under the key itself first and falls back to a pack's items only when none of
// those is accepted. Without an `accepts` function every file is accepted.
std::optional<MediaLibraryHolding> holdingToUse(const QString& key, const MediaLibraryHoldings& holdings,
                                                const std::optional<ZivEredidaPage>& page,
                                                const std::function<bool(const QString&)>& accepts) {
    const std::optional<QString> k = normalizedKey(key);
    if (!k) return std::nullopt;
    const auto accepted = [&](const MediaLibraryHolding& h) { return !accepts || accepts(h.file); };

    std::vector<MediaLibraryHolding> direct;
    for (MediaLibraryHolding& h : holdings.holdings(*k))
        if (accepted(h)) direct.push_back(std::move(h));
    if (!direct.empty()) {
        const auto dated = [](const MediaLibraryHolding& h) {
            // A file without a download date counts as older than any dated one, so it is taken
            // only when no accepted file has a date.
            return h.downloadedAt.value_or(Date{-std::numeric_limits<double>::infinity()});
        };
        // The sort is stable so that files of equal date keep the library's order and the same one
        // is picked each time.
        std::stable_sort(direct.begin(), direct.end(),
                         [&](const MediaLibraryHolding& a, const MediaLibraryHolding& b) { return dated(a) > dated(b); });
        return direct.front();
    }
    if (!k->startsWith(QLatin1String("asset:"))) return std::nullopt;

    const QString id = k->mid(6);
    QStringList order;
    // The page's item order counts only if the page shows this very pack. Otherwise `order` stays
    // empty, every file gets the same place and the name alone decides.
    if (page && page->asset && page->asset->uuid.toLower() == id)
        for (const ZivEredidaAsset& item : page->asset->contents) order.append(item.uuid.toLower());
    // Items the page doesn't list, and files without an asset id, share the largest place and so
    // come after all listed ones.
    const auto place = [&](const MediaLibraryHolding& h) -> qsizetype {
        const auto it = h.ids.find(QStringLiteral("asset"));
        if (it == h.ids.end()) return std::numeric_limits<qsizetype>::max();
        const qsizetype at = order.indexOf(it->second);
        return at < 0 ? std::numeric_limits<qsizetype>::max() : at;
    };

    std::optional<MediaLibraryHolding> best;
    qsizetype bestPlace = 0;
    for (MediaLibraryHolding& h : holdings.holdings(QStringLiteral("pack:") + id)) {
        const auto own = h.ids.find(QStringLiteral("asset"));
        // A file whose own asset id is the pack's is the pack itself, not one of its items, so it
        // is passed over.
        if ((own != h.ids.end() && own->second == id) || !accepted(h)) continue;
        const qsizetype p = place(h);
        // The lowest place wins, and the name settles a tie: at equal places "Clip 2" beats "Clip
        // 10". With equal names too, the one found first stays.
        if (!best || p < bestPlace || (p == bestPlace && sortsBefore(nameOf(h), nameOf(*best)))) {
            // The place was worked out before the move below, which empties `h`.
            bestPlace = p;
            best = std::move(h);
        }
    }
    return best;
}

// Without an outcome the answer holds only the key, and the other fields keep their defaults. The
// key goes back as it was given, so the page can match it to its request.
SubscriptionPageOutbound usedMessage(const QString& key, const std::optional<SubscriptionUseOutcome>& outcome) {
    SubscriptionPageOutbound m;
    m.type = QStringLiteral("used");
    SubscriptionPageOutbound::Used used;
    used.key = key;
    if (outcome) {
        used.ok = outcome->ok;
        used.message = outcome->message;
        for (const auto& a : outcome->actions) used.actions.push_back({a.id, a.title, a.help});
    }
    m.used = std::move(used);
    return m;
}

QString appName(const QString& name) {
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return name;
    qsizetype numbered = -1;
    for (qsizetype i = 0; i < words.size() && numbered < 0; ++i) {
        const char32_t first = words[i].toUcs4().value(0);
        // Besides digits, number letters such as "Ⅱ" and other number signs such as "②" start a
        // version.
        if (QChar::isDigit(first) || QChar::category(first) == QChar::Number_Letter ||
            QChar::category(first) == QChar::Number_Other)
            numbered = i;
    }
    // A name that begins with a number would be cut to nothing, so it is returned whole.
    if (numbered == 0) return name;
    // With no version to cut, the words are still joined again, which turns runs of spaces into
    // one.
    if (numbered < 0) return words.join(QLatin1Char(' '));
    return words.mid(0, numbered).join(QLatin1Char(' '));
}

SubscriptionPageOutbound::Page summaryOf(const ZivEredidaAsset& asset, const QString& path, const QString& assetID,
                                         const MediaLibraryHoldings& holdings) {
    SubscriptionPageOutbound::Page p;
    p.path = path;
    p.asset = assetID;
    p.name = asset.name;
    std::vector<MediaVariant> variants;
    for (const ZivEredidaFileVersion& f : asset.fileVersions) {
        // Files without a link are not offered; `variants` and `p.files` skip the same ones, so
        // the suggestion below can be found among the files.
        if (!f.downloadURL) continue;
        const MediaVariant v = f.variant();
        variants.push_back(v);
        p.files.push_back({f.uuid.toLower(), v.detail(), f.name});
    }
    if (auto preferred = MediaVariant::preferred(variants)) {
        // The preferred variant is matched back to its file by id, in lower case on both sides. If
        // no file has that id, nothing is suggested.
        const QString id = preferred->id.value_or(QString()).toLower();
        for (const auto& f : p.files)
            if (f.file == id) {
                p.suggested = f;
                break;
            }
    }
    // An asset with contents is treated as a pack even when its flag is not set.
    p.isPack = asset.isPack || !asset.contents.empty();
    if (p.isPack) {
        const std::vector<MissingItem> missing = missingItems(asset, holdings);
        SubscriptionPageOutbound::Missing m;
        m.count = qint64(missing.size());
        // The total counts all contents, also those that can't be downloaded, so total minus count
        // is not the number held. With 10 items, 6 held and 1 without a link, count is 3 and total
        // 10.
        m.total = qint64(asset.contents.size());
        if (!missing.empty()) {
            const QString first = missing.front().variant.detail();
            // The label is given only when all missing items would come in the same version: three
            // times "4K" gives "4K", but "4K" with "HD" gives none.
            const bool same = std::all_of(missing.begin(), missing.end(),
                                          [&](const MissingItem& i) { return i.variant.detail() == first; });
            if (same) m.label = first;
        }
        p.missing = m;
    }
    // `items` and `entries` are filled together and so keep the same order as the contents.
    for (const ZivEredidaAsset& item : asset.contents) {
        p.items.append(item.uuid.toLower());
        SubscriptionPageOutbound::Entry e{item.uuid.toLower(), item.name, std::nullopt};
        if (item.image) e.image = item.image->toString(QUrl::FullyEncoded);
        p.entries.push_back(std::move(e));
    }
    p.canDownload = asset.canDownload;
    return p;
}

std::optional<SubscriptionPageOutbound::Page> pageSummary(const std::optional<ZivEredidaPage>& page,
                                                          const std::optional<QUrl>& url,
                                                          const MediaLibraryHoldings& holdings) {
    if (!page || !page->asset || !url) return std::nullopt;
    // The address and the page object can be of different assets, for instance while one has
    // changed and the other has not, so the summary is given only when their ids agree.
    const std::optional<QString> id = ZivEredida::assetID(url);
    if (!id || *id != page->asset->uuid.toLower()) return std::nullopt;
    return summaryOf(*page->asset, url->path(), *id, holdings);
}

std::vector<MissingItem> missingItems(const ZivEredidaAsset& pack, const MediaLibraryHoldings& holdings) {
    std::vector<MissingItem> out;
    for (const ZivEredidaAsset& item : pack.contents)
        if (auto m = missingItem(item, holdings)) out.push_back(std::move(*m));
    return out;
}

// None means there is nothing to fetch: the item is held in some version, has no linked version,
// or its link doesn't name it.
std::optional<MissingItem> missingItem(const ZivEredidaAsset& item, const MediaLibraryHoldings& holdings) {
    const QString id = item.uuid.toLower();
    if (isHeld(QStringLiteral("asset:") + id, holdings)) return std::nullopt;
    const std::optional<MediaVariant> preferred = MediaVariant::preferred(linkedVariants(item));
    if (!preferred) return std::nullopt;
    const std::optional<ZivEredida::FileIDs> ids = ZivEredida::downloadIDs(preferred->downloadURL);
    // The link has to carry the item's own id, or a download would fetch another asset and the
    // item would still count as missing.
    if (!ids || ids->asset != id) return std::nullopt;
    return MissingItem{item, *preferred};
}

// The message supplies only two ids; the link itself is taken from the page object. Each check
// returns early, and the page must match its address before its contents are searched.
std::optional<MediaVariant> requestedVariant(const std::optional<QString>& asset, const std::optional<QString>& file,
                                             const std::optional<ZivEredidaPage>& page,
                                             const std::optional<QUrl>& pageURL, const MediaSite& site) {
    if (!asset || !file) return std::nullopt;
    const QString assetID = asset->toLower();
    const QString fileID = file->toLower();
    if (!ZivEredida::isID(assetID) || !ZivEredida::isID(fileID)) return std::nullopt;
    if (!page || !page->asset) return std::nullopt;
    const std::optional<QString> shown = ZivEredida::assetID(pageURL);
    if (!shown || *shown != page->asset->uuid.toLower()) return std::nullopt;

    const ZivEredidaAsset* found = page->asset->asset(assetID);
    if (!found) return std::nullopt;
    const ZivEredidaFileVersion* version = nullptr;
    for (const ZivEredidaFileVersion& f : found->fileVersions)
        if (f.uuid.toLower() == fileID) {
            version = &f;
            break;
        }
    if (!version || !version->downloadURL) return std::nullopt;
    const QUrl& link = *version->downloadURL;
    const std::optional<ZivEredida::FileIDs> ids = ZivEredida::downloadIDs(link);
    // Both ids in the link must be the ones asked for, so the file that arrives is the one named.
    if (!ids || ids->asset != assetID || ids->file != fileID) return std::nullopt;
    const QString scheme = link.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return std::nullopt;
    const std::optional<QUrl> pageRoot = pageURL ? rootURL(*pageURL) : std::nullopt;
    // A link outside the site's own addresses still passes if its root is the same as that of the
    // page on show.
    if (!site.matches(link) && rootURL(link) != pageRoot) return std::nullopt;
    return version->variant();
}

QString stateName(int kind) {
    using K = SubscriptionDownloadState::Kind;
    // There is no default label, so a compiler that warns of unhandled enumerators can point out a
    // new kind. A number outside the enum falls through to "starting".
    switch (K(kind)) {
    case K::finished: return QStringLiteral("finished");
    case K::starting: return QStringLiteral("starting");
    case K::downloading: return QStringLiteral("downloading");
    case K::filing: return QStringLiteral("filing");
    case K::failed: return QStringLiteral("failed");
    case K::cancelled: return QStringLiteral("cancelled");
    }
    return QStringLiteral("starting");
}

SubscriptionPageOutbound::Progress progress(const SubscriptionDownload& d) {
    using K = SubscriptionDownloadState::Kind;
    SubscriptionPageOutbound::Progress p;
    p.id = d.id.toString(QUuid::WithoutBraces).toUpper();
    std::optional<ZivEredida::FileIDs> ids = ZivEredida::downloadIDs(d.context.downloadURL);
    // The response's address is tried only when the requested one carries no ids.
    if (!ids) ids = ZivEredida::downloadIDs(d.context.responseURL);
    if (ids) {
        p.asset = ids->asset;
        p.file = ids->file;
    }
    if (d.details()) {
        if (auto it = d.details()->ids.find(QStringLiteral("post")); it != d.details()->ids.end()) p.post = it->second;
    }
    // The post id found with the download's details comes first; the page's address is read only
    // for this one kind of site.
    if (!p.post && d.site.kind == MediaSite::Kind::motionWorship)
        if (auto ref = MotionWorship::postID(d.context.pageURL); ref && ref->id) p.post = QString::number(*ref->id);
    p.state = stateName(int(d.state().kind));
    // A finished download is whole even when its size was never known. Apart from a running one
    // with a known size, the other states send no fraction.
    if (d.state().kind == K::finished) {
        p.fraction = 1;
    } else if (d.state().kind == K::downloading && d.totalBytes() && *d.totalBytes() > 0) {
        // Received bytes may exceed the announced total, hence the cap at 1. Rounding to
        // thousandths turns 2 of 3 bytes into 0.667 and keeps tiny steps from changing the
        // message.
        const double f = std::min(1.0, double(d.receivedBytes()) / double(*d.totalBytes()));
        p.fraction = std::round(f * 1000) / 1000;
    }
    p.title = d.details() && d.details()->title ? *d.details()->title : d.name();
    // The download's own variant goes before the one in its details; with neither, there is no
    // label.
    if (d.variant())
        p.label = d.variant()->detail();
    else if (d.details() && d.details()->variant)
        p.label = d.details()->variant->detail();
    p.problem = d.problem();
    return p;
}

QString firstCharacters(const QString& text, qsizetype count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // A negative boundary means the text has ended, so a shorter text is returned whole. `end`
        // is in code units and may be larger than `count`.
        if (next < 0) break;
        end = next;
    }
    return text.left(end);
}

// The checks follow the order in which a read can fail, so the note names the first step that did.
std::optional<QString> noteForPageData(const std::optional<MediaPageInfo>& info,
                                       const std::optional<ZivEredidaPage>& page,
                                       const std::optional<QString>& assetID) {
    if (!info) return QStringLiteral("the page couldn't be read");
    if (!info->inertiaPage) return QStringLiteral("no Inertia data in the page (history.state.page, [data-page])");
    if (!page)
        return QStringLiteral("its Inertia data didn't read (") + firstCharacters(*info->inertiaPage, 80) +
               QStringLiteral("…)");
    if (!page->asset) return QStringLiteral("its Inertia data (") + page->component + QStringLiteral(") has no props.asset");
    if (assetID && page->asset->uuid.toLower() == *assetID) return std::nullopt;
    return QStringLiteral("its Inertia data is for ") + page->asset->uuid + QStringLiteral(", not ") +
           assetID.value_or(QStringLiteral("?"));
}

// A page object without an asset fits only an address that names none, and one with an asset only
// an address with the same id.
bool mayPublish(const std::optional<ZivEredidaPage>& page, const std::optional<QString>& assetID) {
    if (!page || !page->asset) return !assetID;
    return assetID && page->asset->uuid.toLower() == *assetID;
}

}  // namespace lumora::SubscriptionPageLogic
