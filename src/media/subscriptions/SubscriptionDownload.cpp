/*
 * Holds the record of one download: its name, state, progress and details, and the data needed to
 * resume it. The setters go through assign(), so changed() fires only when a value really differs.
 * Transfer counts enter through noteProgress(), which thins them out by the clock. cancel() keeps
 * resume data for later, while removePartialFile() drops that data along with the staged bytes.
 */
#include "media/subscriptions/SubscriptionDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include "dmx/UptimeClock.h"
#include "media/sites/FolderTree.h"

namespace lumora {

SubscriptionDownload::SubscriptionDownload(MediaSite site, SubscriptionWebDownload* download,
                                           std::optional<QUrl> pageURL, const UptimeClock& clock)
    : site(std::move(site)), download(download), clock(clock) {
    const std::optional<QUrl> original = download ? download->originalURL() : std::nullopt;
    const QString last = original ? original->fileName() : QString();
    // A URL whose path ends in "/" has no file name, so the record shows "Download" and suggests
    // that name for filing too.
    shownName = last.isEmpty() ? QStringLiteral("Download") : last;
    context.downloadURL = original && !original->isEmpty() ? original : std::nullopt;
    context.suggestedFilename = shownName;
    context.pageURL = std::move(pageURL);
}

template <class T>
void SubscriptionDownload::assign(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    emit changed();
}

void SubscriptionDownload::setState(State state) { assign(currentState, std::move(state)); }
void SubscriptionDownload::setName(const QString& name) { assign(shownName, name); }
void SubscriptionDownload::setReceivedBytes(qint64 bytes) { assign(received, bytes); }
void SubscriptionDownload::setTotalBytes(std::optional<qint64> bytes) { assign(total, bytes); }
void SubscriptionDownload::setDetails(std::optional<MediaDownloadDetails> details) { assign(described, std::move(details)); }
void SubscriptionDownload::setVariant(std::optional<MediaVariant> variant) { assign(version, std::move(variant)); }
void SubscriptionDownload::setProblem(std::optional<QString> problem) { assign(problemText, std::move(problem)); }
void SubscriptionDownload::setStandInNote(std::optional<QString> note) { assign(standIn, std::move(note)); }

void SubscriptionDownload::noteProgress(qint64 receivedCount, qint64 totalCount) {
    const double now = clock.uptime();
    // Reports 0.2 seconds or less after the last accepted one are dropped: after one at 10.0,
    // 10.15 is ignored and 10.25 passes. A report that reaches a known total passes regardless, so
    // the final count is not lost.
    const bool due = !lastProgressUpdate || now - *lastProgressUpdate > 0.2;
    const bool complete = totalCount > 0 && receivedCount >= totalCount;
    if (!due && !complete) return;
    lastProgressUpdate = now;
    setReceivedBytes(receivedCount);
    // A total of zero or below means the size is unknown and is stored as none.
    setTotalBytes(totalCount < 1 ? std::nullopt : std::optional<qint64>(totalCount));
}

void SubscriptionDownload::cancel() {
    // Read before setState() overwrites the state; afterwards the download would no longer show
    // that it had been running.
    const bool wasActive = currentState.isActive();
    setState({State::Kind::cancelled});
    if (!wasActive || !download) return;
    // The resume data may arrive after this record is destroyed; the guarded pointer is then null
    // and the data is dropped.
    QPointer<SubscriptionDownload> self(this);
    download->cancelKeepingResumeData([self](QByteArray data) {
        if (self) self->resumeData = std::move(data);
    });
}

namespace {

// Only a folder that reads as one download's own staging folder may go whole.
bool isOwnStagingFolder(const QString& folder, const std::optional<QString>& mediaFolder) {
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!mediaFolder) return false;
    const QFileInfo info(folder);
    const QString staging = QDir(*mediaFolder).filePath(MediaDownloadFiling::stagingFolderName());
    // The folder must sit directly inside the staging folder and have a UUID name. For a file
    // lying loose in the staging folder this fails, so only that file is deleted and other
    // downloads' folders stay.
    return uuid.match(info.fileName()).hasMatch() &&
           QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(staging);
}

}  // namespace

void SubscriptionDownload::removePartialFile() {
    // A finished download keeps its file and its resume data.
    if (currentState.kind == State::Kind::finished) return;
    if (stagingPath) {
        // Errors are ignored: a partial file that cannot go is cleared with the staging leftovers.
        const QString folder = QFileInfo(*stagingPath).absolutePath();
        if (isOwnStagingFolder(folder, mediaFolder))
            FolderTree::remove(folder);
        else
            QFile::remove(*stagingPath);
    }
    resumeData.reset();
}

}  // namespace lumora
