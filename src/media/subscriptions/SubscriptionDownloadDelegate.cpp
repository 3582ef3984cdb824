/*
 * Carries each web view download from its first answer to a filed media file. decideDestination
 * picks a staging path and starts describe, which looks up details while the bytes arrive.
 * didFinish hands over to file, which waits for that lookup if it is still running, and fileWith
 * then files in the background and reports back on the main thread. The records map ties the
 * engine's pointer to our record; didFinish, didFail and a stop for lack of disk space drop the
 * entry, so later calls for that pointer do nothing.
 */
#include "media/subscriptions/SubscriptionDownloadDelegate.h"

#include <system_error>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "media/sites/MediaFileDownload.h"
#include "media/sites/MediaFirst.h"
#include "media/sites/MediaSiteFetching.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/ziveredida/ZivEredida.h"

namespace lumora {

std::shared_ptr<SubscriptionDownload> SubscriptionDownloadDelegate::record(SubscriptionWebDownload* download) const {
    const auto it = records.find(download);
    return it == records.end() ? nullptr : it->second;
}

void SubscriptionDownloadDelegate::add(SubscriptionWebDownload* download, std::shared_ptr<SubscriptionDownload> r) {
    records[download] = std::move(r);
}

std::optional<QString> SubscriptionDownloadDelegate::decideDestination(SubscriptionWebDownload* download,
                                                                       const SubscriptionDownloadResponse& response) {
    const auto r = record(download);
    if (!browser || !r) return std::nullopt;
    // A record that already has a media folder stays with it; otherwise the browser's present
    // choice is used. With neither, the record fails with a reason the operator can read.
    std::optional<QString> folder = r->mediaFolder;
    if (!folder)
        if (auto f = browser->destinationFolder()) folder = f->path;
    if (!folder) {
        const QString problem = browser->destinationNote().value_or(
            QStringLiteral("There’s no folder for downloads. Add a media folder, or choose one here."));
        r->setState({SubscriptionDownload::State::Kind::failed});
        r->setProblem(problem);
        browser->setNotice(problem);
        return std::nullopt;
    }
    const QString staging = MediaDownloadFiling::stagingPath(*folder, response.suggestedFilename);
    if (!QDir().mkpath(QFileInfo(staging).absolutePath())) {
        r->setState({SubscriptionDownload::State::Kind::failed});
        r->setProblem(QStringLiteral("Couldn’t write in “") + QFileInfo(*folder).fileName() + QStringLiteral("”: ") +
                      QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    // Must come before the folder is set below: an empty mediaFolder is what shows that the folder
    // was chosen just now, and only then does the note apply.
    if (!r->mediaFolder) r->setStandInNote(browser->awayNote(r->site));
    r->mediaFolder = folder;
    r->stagingPath = staging;
    r->setName(response.suggestedFilename);
    r->setState({SubscriptionDownload::State::Kind::downloading});
    // An unknown length arrives as -1 and leaves the total as it was.
    if (response.expectedLength > 0) r->setTotalBytes(response.expectedLength);
    // An address already there stays, such as one willRedirect chose. The context has to be filled
    // in before describe, which takes a copy of it.
    if (!r->context.downloadURL) r->context.downloadURL = download->originalURL();
    r->context.responseURL = response.url;
    r->context.suggestedFilename = response.suggestedFilename;
    r->context.mimeType = response.mimeType;
    describe(r);
    return staging;
}

// Works on a shared copy of the context, which gains the page data on the way and goes back to the
// record at the end. The record is held weakly, so a lookup does not keep a removed download
// alive.
void SubscriptionDownloadDelegate::describe(const std::shared_ptr<SubscriptionDownload>& r) {
    r->describing = true;
    r->whenDescribed = nullptr;
    std::weak_ptr<SubscriptionDownload> weak = r;
    QPointer<SubscriptionBrowser> b = browser;
    auto context = std::make_shared<MediaDownloadContext>(r->context);
    const MediaSite site = r->site;
    SubscriptionTab* tab = b->existingTab(site.id);
    auto finish = [weak, b, context, site](std::optional<MediaDownloadDetails> found) {
        // No answer still ends in details: the basic ones are worked out from the context, so
        // filing has something to go on.
        const MediaDownloadDetails details = found ? *found : MediaDownloadResolver::basicDetails(*context, site);
        auto r = weak.lock();
        if (!r || !b) return;
        r->context = *context;
        r->setDetails(details);
        if (!r->variant()) r->setVariant(details.variant);
        // Cleared before the callback runs, so a later file call goes straight on. The exchange
        // empties the field because the callback holds the very record it is stored in and would
        // otherwise keep it alive.
        r->describing = false;
        if (auto waiting = std::exchange(r->whenDescribed, nullptr)) waiting(details);
    };
    // The callbacks carry keep along, so a fetcher made just for this lookup outlives it; calls
    // that use the tab's fetcher pass null.
    auto lookup = [b, context, site, tab](MediaSiteFetching& fetcher, std::shared_ptr<void> keep,
                                          std::function<void(std::optional<MediaDownloadDetails>)> done) {
        mediaFirst<MediaDownloadDetails>(
            *b->runtime.scheduler, b->resolveTimeout,
            [b, context, site, &fetcher, keep](std::function<void(std::optional<MediaDownloadDetails>)> answer) {
                b->details(*context, site, fetcher, [answer, keep](MediaDownloadDetails d) { answer(d); });
            },
            [b, done](std::optional<MediaDownloadDetails> d) {
                // Site clients may answer on their fetcher's thread; records live on the main one.
                if (b) QMetaObject::invokeMethod(b.data(), [done, d] { done(d); }, Qt::AutoConnection);
            });
    };
    if (!tab) {
        auto fetcher = std::make_shared<NetworkSiteFetcher>(std::map<QString, QString>{}, 20.0);
        lookup(*fetcher, fetcher, finish);
        return;
    }
    const std::optional<QUrl> shown = tab->committedURL() ? tab->committedURL() : tab->currentURL();
    // The tab has moved on from the page the download came from: a file begun on /a while the tab
    // shows /b must not be described by /b's page info, so that step is left out.
    if (context->pageURL && context->pageURL != shown) {
        lookup(tab->fetcher(), nullptr, finish);
        return;
    }
    tab->pageInfo([b, context, tab, lookup, finish](std::optional<MediaPageInfo> page) {
        if (!b || b->existingTab(tab->site().id) != tab) return finish(std::nullopt);
        context->page = std::move(page);
        if (!context->pageURL) context->pageURL = tab->committedURL() ? tab->committedURL() : tab->currentURL();
        lookup(tab->fetcher(), nullptr, finish);
    });
}

void SubscriptionDownloadDelegate::didFinish(SubscriptionWebDownload* download) {
    const auto it = records.find(download);
    if (it == records.end()) return;
    const auto r = it->second;
    records.erase(it);
    r->download = nullptr;
    r->setState({SubscriptionDownload::State::Kind::filing});
    // If the last count noted was 940 of 1000, the record shows 1000 once finished.
    if (r->totalBytes() && *r->totalBytes() != r->receivedBytes()) r->setReceivedBytes(*r->totalBytes());
    file(r);
}

void SubscriptionDownloadDelegate::file(const std::shared_ptr<SubscriptionDownload>& r) {
    if (!browser || !r->stagingPath || !r->mediaFolder) {
        r->setState({SubscriptionDownload::State::Kind::failed});
        r->setProblem(QStringLiteral("The download finished, but where it went was lost."));
        return;
    }
    // When the bytes end after 2 seconds and the description takes 5, filing starts at 5:
    // describe's finish makes this call.
    if (r->describing) {
        r->whenDescribed = [this, r](MediaDownloadDetails d) { fileWith(r, std::move(d)); };
        return;
    }
    fileWith(r, r->details() ? *r->details() : MediaDownloadResolver::basicDetails(r->context, r->site));
}

void SubscriptionDownloadDelegate::fileWith(const std::shared_ptr<SubscriptionDownload>& r, MediaDownloadDetails details) {
    if (!browser) return;
    // Details handed over by describe still carry the lookup's own variant, so the record's choice
    // is put over it here.
    if (r->variant()) details.variant = r->variant();
    QPointer<SubscriptionBrowser> b = browser;
    // What the background job needs from the record is copied here, since records are for the main
    // thread only; the job holds r just to hand it back.
    const QString staged = *r->stagingPath;
    const QString folder = *r->mediaFolder;
    const MediaDownloadContext context = r->context;
    const MediaSite site = r->site;
    const QString appName = b->library().appName;
    b->runtime.inBackground([b, r, staged, folder, context, site, appName, details] {
        std::optional<MediaDownloadFiling::Filed> filed;
        QString why;
        try {
            // A system_error is also a runtime_error, so it has to be caught first; its code gives
            // the bare reason without the text what() may put around it.
            filed = fileDownload(staged, context, details, site, folder, appName, true, MediaZipUnpacker::Limits{});
        } catch (const std::system_error& e) {
            why = QString::fromLocal8Bit(e.code().message().c_str());
        } catch (const std::runtime_error& e) {
            why = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(
            b ? static_cast<QObject*>(b.data()) : static_cast<QObject*>(r.get()),
            [b, r, filed, why, details, site, folder] {
                if (!filed) {
                    r->setState({SubscriptionDownload::State::Kind::failed});
                    r->setProblem(QStringLiteral("Downloaded, but it couldn’t be filed: ") + why);
                    return;
                }
                // Details and name go in before the state, so a listener that sees finished finds
                // them in place.
                r->setDetails(details);
                r->setName(QFileInfo(filed->media).fileName());
                r->setState(SubscriptionDownload::State::finished(*filed));
                if (b) b->didFile(*filed, site, folder);
            },
            Qt::QueuedConnection);
    });
}

void SubscriptionDownloadDelegate::didFail(SubscriptionWebDownload* download, int code, const QString& description,
                                           std::optional<QByteArray> resumeData) {
    const auto it = records.find(download);
    if (it == records.end()) return;
    const auto r = it->second;
    records.erase(it);
    r->download = nullptr;
    if (resumeData) r->resumeData = std::move(resumeData);
    // The operator's cancel has already set this state; the engine's report then only adds resume
    // data and must not turn it into failed.
    if (r->state().kind == SubscriptionDownload::State::Kind::cancelled) return;
    r->setState({SubscriptionDownload::State::Kind::failed});
    r->setProblem(code == cancelledCode ? QStringLiteral("Stopped.") : description);
}

void SubscriptionDownloadDelegate::progress(SubscriptionWebDownload* download, qint64 received, qint64 total) {
    const auto r = record(download);
    if (!r) return;
    // noteProgress may pass over a count, so the value before and after tells whether this one was
    // taken. A received of 0 goes on to the disk check regardless, as the record starts at 0 and
    // would show no difference.
    const qint64 shown = r->receivedBytes();
    r->noteProgress(received, total);
    // Checked as often as the counts are taken: a few times a second is plenty against 2 GiB.
    if (!browser || !r->stagingPath || !r->mediaFolder || (r->receivedBytes() == shown && received != 0)) return;
    const qint64 free = browser->runtime.freeBytes(QFileInfo(*r->stagingPath).absolutePath());
    // A negative figure does not stop the download; only a real one below the reserve does.
    if (free < 0 || free >= browser->runtime.keepFree) return;
    // The entry goes before the cancel, so a late report finds no record and cannot replace the
    // problem text set below.
    records.erase(download);
    r->download = nullptr;
    download->cancel();
    r->removePartialFile();
    r->setState({SubscriptionDownload::State::Kind::failed});
    // A reserve of 2147483648 bytes reads as 2 GiB.
    const QString reserve = QLocale::c().formattedDataSize(browser->runtime.keepFree, 0, QLocale::DataSizeIecFormat);
    r->setProblem(QStringLiteral("Stopped: the disk that holds “") + QFileInfo(*r->mediaFolder).fileName() +
                  QStringLiteral("” is nearly full (downloads leave ") + reserve + QStringLiteral(" free there)."));
}

void SubscriptionDownloadDelegate::willRedirect(SubscriptionWebDownload* download, const QUrl& to) {
    const auto r = record(download);
    if (!r) return;
    // The first address with IDs wins: going from A without them to B and then C, both with them,
    // B replaces A and C is passed over.
    const bool keep = r->context.downloadURL && ZivEredida::downloadIDs(*r->context.downloadURL);
    if (!keep && ZivEredida::downloadIDs(to)) r->context.downloadURL = to;
}

}  // namespace lumora
