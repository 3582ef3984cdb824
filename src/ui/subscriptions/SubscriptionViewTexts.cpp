/*
 * Turns downloads, sites and assets into the sentences, fractions and version lists that the
 * subscription views show. The functions keep no state between calls and work from their
 * arguments. downloads() sums a list into a small summary that statusText() puts into words, while
 * the row functions describe a single download. For versions, stripVariants() and packVariants()
 * collect the downloadable ones and let fitFirst() order them; packFiles() leads from a version's
 * text back to the files of a pack.
 */
#include "ui/subscriptions/SubscriptionViewTexts.h"

#include <cmath>

#include <QFileInfo>
#include <QLocale>

#include "media/sites/MediaDownloadFiling.h"
#include "media/subscriptions/SubscriptionBrowser.h"

namespace lumora::SubscriptionViewTexts {

// Counts every active download as running, but adds only those with a known size to the fraction.
// Three active ones, at 30 of 100, 50 of 100 and one of unknown size, give running 3 and a
// fraction of 80 / 200 = 0.4. The pointers must not be null.
Downloads downloads(const std::vector<const SubscriptionDownload*>& list) {
    Downloads d;
    d.listed = int(list.size());
    qint64 total = 0;
    qint64 received = 0;
    bool anyKnown = false;
    for (const SubscriptionDownload* r : list) {
        if (!r->state().isActive()) continue;
        ++d.running;
        if (!r->totalBytes()) continue;
        anyKnown = true;
        total += *r->totalBytes();
        // Capped at the download's own size, so one that received more than announced cannot make
        // up for bytes missing in another.
        received += std::min(r->receivedBytes(), *r->totalBytes());
    }
    // The known sizes can all be zero; the summary then has no fraction instead of a division by
    // zero.
    if (anyKnown && total > 0) d.fraction = double(received) / double(total);
    return d;
}

QString statusText(const Downloads& d) {
    if (d.running == 0)
        return d.listed == 0 ? QStringLiteral("Downloads")
                             : QStringLiteral("Downloads: ") + QString::number(d.listed) + QStringLiteral(" in the list");
    QString text = QStringLiteral("Downloading ") + QString::number(d.running) + QStringLiteral(" file") +
                   (d.running == 1 ? QString() : QStringLiteral("s"));
    // Rounded down, so 0.999 reads 99% and 100% does not appear while known bytes are still
    // missing.
    if (d.fraction) text += QStringLiteral(" (") + QString::number(qint64(std::floor(*d.fraction * 100))) + QStringLiteral("%)");
    return text;
}

// A missing or zero size gives no fraction, which the panel's row turns into a busy bar; receiving
// more than announced stops at 1.
std::optional<double> rowFraction(const SubscriptionDownload& d) {
    if (!d.totalBytes() || *d.totalBytes() <= 0) return std::nullopt;
    return std::min(1.0, double(d.receivedBytes()) / double(*d.totalBytes()));
}

// The C locale keeps the figures the same whatever the user's settings, and SI units count in
// thousands: 1500000 of 3000000 bytes reads "1.5 MB of 3.0 MB". An unknown size leaves just the
// received part.
QString byteText(const SubscriptionDownload& d) {
    const QLocale c = QLocale::c();
    const QString received = c.formattedDataSize(d.receivedBytes(), 1, QLocale::DataSizeSIFormat);
    if (!d.totalBytes()) return received;
    return received + QStringLiteral(" of ") + c.formattedDataSize(*d.totalBytes(), 1, QLocale::DataSizeSIFormat);
}

// Joins the site, then the pack or title, then the variant, leaving out what is unknown. A pack's
// name goes before a title, and a title equal to the download's name is skipped because the row
// already shows that name above.
QString subtitle(const SubscriptionDownload& d) {
    QStringList parts{d.site.name};
    if (d.details() && d.details()->pack)
        parts.append(*d.details()->pack);
    else if (d.details() && d.details()->title && *d.details()->title != d.name())
        parts.append(*d.details()->title);
    if (d.variant())
        parts.append(d.variant()->detail());
    else if (d.details() && d.details()->variant)
        parts.append(d.details()->variant->detail());
    return parts.join(QStringLiteral(" · "));
}

// Resume data alone is not enough: the download must also have stopped, so one still running is
// not offered a second start.
bool canResume(const SubscriptionDownload& d) {
    using K = SubscriptionDownloadState::Kind;
    return d.resumeData.has_value() && (d.state().kind == K::failed || d.state().kind == K::cancelled);
}

QString stateLine(const SubscriptionDownload& d) {
    using K = SubscriptionDownloadState::Kind;
    switch (d.state().kind) {
    case K::starting:
    case K::downloading: return byteText(d);
    case K::filing:
        // Judged by the name's ending alone, in upper or lower case, so "Pack.ZIP" counts as an
        // archive.
        return d.name().toLower().endsWith(QLatin1String(".zip")) ? QStringLiteral("Unpacking it, each item with its description…")
                                                                  : QStringLiteral("Filing it with its description…");
    case K::finished: return d.state().filed ? d.state().filed->media : QString();
    case K::failed:
    case K::cancelled:
        // A stated problem replaces the plain wording. A failure without one gives an empty
        // string, and the row then leaves the line out.
        if (d.problem()) return *d.problem();
        return d.state().kind == K::cancelled ? QStringLiteral("Cancelled.") : QString();
    }
    return {};
}

QString removeHelp(const SubscriptionDownload& d) {
    return d.state().kind == SubscriptionDownloadState::Kind::finished ? QStringLiteral("Take it out of the list (the file stays)")
                                                                       : QStringLiteral("Take it out of the list (and its partial file)");
}

QString homeHelp(const MediaSite& site) {
    return site.name + (site.signIn ? QStringLiteral("’s start page, or its sign-in page while you’re signed out")
                                    : QStringLiteral("’s start page"));
}

QString signOutHelp(const MediaSite& site) {
    return QStringLiteral("Clear ") + site.name + QStringLiteral("’s sign-in, cookies and cache here");
}

QString signOutTitle(const MediaSite& site) { return QStringLiteral("Sign out of ") + site.name + QStringLiteral("?"); }

QString signOutMessage(const MediaSite& site) {
    return QStringLiteral("Everything ") + site.name +
           QStringLiteral(" keeps in this app goes: its sign-in, cookies, storage and cache. Downloaded files stay where they are.");
}

QString removeSiteTitle(const MediaSite& site) { return QStringLiteral("Remove “") + site.name + QStringLiteral("”"); }

// With an empty list fitFirst() would keep the page order; the default gives it a screen to rank
// against.
std::vector<MediaScreenTarget> stripScreens(const std::vector<MediaScreenTarget>& screens) {
    if (!screens.empty()) return screens;
    return {{QStringLiteral("16x9"), QStringLiteral("16:9 screen"), {1920, 1080}}};
}

namespace {

// Takes the versions that fits() returns for the first screen, in its order, then appends those it
// left out. If A, B, C come in and fits() returns C, A, the result is C, A, B. Further screens
// have no say in the order.
std::vector<MediaVariant> fitFirst(const std::vector<MediaVariant>& variants, const std::vector<MediaScreenTarget>& screens) {
    if (screens.empty()) return variants;
    std::vector<MediaVariant> out;
    for (const MediaVariantFit& f : MediaVariantFit::fits(variants, screens.front())) out.push_back(f.variant);
    for (const MediaVariant& v : variants)
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    return out;
}

}  // namespace

std::vector<MediaVariant> stripVariants(const ZivEredidaAsset& asset, const std::vector<MediaScreenTarget>& screens) {
    std::vector<MediaVariant> variants;
    for (const ZivEredidaFileVersion& f : asset.fileVersions)
        if (f.downloadURL) variants.push_back(f.variant());
    return fitFirst(variants, screens);
}

// Offers each version text once for the whole pack: three items that share the same two versions
// give two entries, not six. The comparison is by detail(), the same text packFiles() matches on,
// so the two must change together.
std::vector<MediaVariant> packVariants(const ZivEredidaAsset& pack, const std::vector<MediaScreenTarget>& screens) {
    std::vector<MediaVariant> variants;
    QStringList texts;
    for (const ZivEredidaAsset& item : pack.contents)
        for (const ZivEredidaFileVersion& f : item.fileVersions) {
            if (!f.downloadURL) continue;
            const MediaVariant v = f.variant();
            if (texts.contains(v.detail())) continue;
            texts.append(v.detail());
            variants.push_back(v);
        }
    return fitFirst(variants, screens);
}

// Picks at most one file per item, the first downloadable one with this text. Items that lack the
// version are passed over, so the result can be shorter than the pack; no text gives no files.
std::vector<ZivEredidaFileVersion> packFiles(const ZivEredidaAsset& pack, const std::optional<QString>& text) {
    std::vector<ZivEredidaFileVersion> out;
    if (!text) return out;
    for (const ZivEredidaAsset& item : pack.contents)
        for (const ZivEredidaFileVersion& f : item.fileVersions)
            if (f.downloadURL && f.variant().detail() == *text) {
                out.push_back(f);
                break;
            }
    return out;
}

// Writes one line per screen, fitting the variant to each by itself. Screens without a positive
// size or without a fit are left out, and a variant of unknown or zero size gives an empty string.
QString variantFitLines(const MediaVariant& variant, const std::vector<MediaScreenTarget>& screens) {
    QStringList lines;
    const auto size = variant.pixelSize();
    if (!size || size->width <= 0 || size->height <= 0) return {};
    for (const MediaScreenTarget& s : screens) {
        if (s.size.width <= 0 || s.size.height <= 0) continue;
        const auto fits = MediaVariantFit::fits({variant}, s);
        if (fits.empty()) continue;
        lines.append(s.name + QStringLiteral(" (") + s.aspectText() + QStringLiteral("): ") + fits.front().fitText());
    }
    return lines.join(QLatin1Char('\n'));
}

QString variantHelp(const MediaVariant& variant, bool preferred, const std::vector<MediaScreenTarget>& screens) {
    const QString lines = variantFitLines(variant, screens);
    if (preferred) return QStringLiteral("Suggested: one file for every screen, scaled to fill.\n") + lines;
    const auto size = variant.pixelSize();
    // Wider than 2:1 and without a tier: 3840x1080 qualifies since 3840 > 2160, while 1920x1080
    // does not, nor does exactly 2:1. A preferred variant has returned above and never gets this
    // sentence.
    if (!variant.tier() && size && size->width > 2 * size->height)
        return lines + QStringLiteral("\nA crop of the 16:9 original: the 4K scaled to fill shows the same picture, sharper.");
    return lines;
}

QString stripHeader(const QString& assetName) { return QStringLiteral("Download “") + assetName + QStringLiteral("”:"); }

// Only a count of 1 drops the plural "s"; 0 reads "0 items".
QString packRowText(const QString& name, qsizetype n) {
    return QStringLiteral("Pack “") + name + QStringLiteral("”: ") + QString::number(n) + QStringLiteral(" item") +
           (n == 1 ? QString() : QStringLiteral("s"));
}

QString packConfirmTitle(qsizetype files) { return QStringLiteral("Download ") + QString::number(files) + QStringLiteral(" files?"); }

QString packConfirmMessage(const QString& assetName, const QString& text) {
    return QStringLiteral("Every item in “") + assetName + QStringLiteral("” as ") + text +
           QStringLiteral(". They can be big: they download one beside another and land in the pack’s folder.");
}

QString cannotDownloadText() { return QStringLiteral("ZivEredida says this account can’t download this one."); }

}  // namespace lumora::SubscriptionViewTexts
