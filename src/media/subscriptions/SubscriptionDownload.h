#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaDownloadFiling.h"
#include "media/sites/MediaSite.h"
#include "media/sites/MediaVariant.h"

namespace lumora {

class UptimeClock;

// A download running in a site's web view, as the browser drives it; the web engine owns it.
class SubscriptionWebDownload {
public:
    virtual ~SubscriptionWebDownload() = default;
    virtual std::optional<QUrl> originalURL() const = 0;
    // Stops the download keeping what it needs to go on later; `done` gets that on the main thread.
    virtual void cancelKeepingResumeData(std::function<void(QByteArray)> done) = 0;
    // Ends the download for good; the engine reports no failure for it.
    virtual void cancel() = 0;
};

struct SubscriptionDownloadState {
    enum class Kind { finished, starting, downloading, filing, failed, cancelled };
    Kind kind = Kind::starting;
    std::optional<MediaDownloadFiling::Filed> filed;  // with `finished` only

    static SubscriptionDownloadState finished(MediaDownloadFiling::Filed f) { return {Kind::finished, std::move(f)}; }
    bool isActive() const { return kind == Kind::starting || kind == Kind::downloading || kind == Kind::filing; }
    bool operator==(const SubscriptionDownloadState&) const = default;
};

// One file downloaded from a site's page: what the window shows of it and what filing needs.
// Main thread only; `changed` is told only of a real change of a shown field.
class SubscriptionDownload : public QObject {
    Q_OBJECT
public:
    using State = SubscriptionDownloadState;

    SubscriptionDownload(MediaSite site, SubscriptionWebDownload* download, std::optional<QUrl> pageURL,
                         const UptimeClock& clock);

    const QUuid id = QUuid::createUuid();
    const MediaSite site;
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();

    const State& state() const { return currentState; }
    void setState(State state);
    const QString& name() const { return shownName; }
    void setName(const QString& name);
    qint64 receivedBytes() const { return received; }
    void setReceivedBytes(qint64 bytes);
    std::optional<qint64> totalBytes() const { return total; }
    void setTotalBytes(std::optional<qint64> bytes);
    const std::optional<MediaDownloadDetails>& details() const { return described; }
    void setDetails(std::optional<MediaDownloadDetails> details);
    const std::optional<MediaVariant>& variant() const { return version; }
    void setVariant(std::optional<MediaVariant> variant);
    const std::optional<QString>& problem() const { return problemText; }
    void setProblem(std::optional<QString> problem);
    const std::optional<QString>& standInNote() const { return standIn; }
    void setStandInNote(std::optional<QString> note);

    // Byte counts from the web view, taken at most five times a second but always at the end.
    void noteProgress(qint64 receivedCount, qint64 totalCount);
    // The operator's cancel: cancelled at once, the web view's resume data kept.
    void cancel();
    // Unless finished: the staged partial file goes, and the resume data with it.
    void removePartialFile();

    SubscriptionWebDownload* download = nullptr;
    std::optional<QByteArray> resumeData;
    std::optional<QString> stagingPath;
    std::optional<QString> mediaFolder;
    MediaDownloadContext context;
    // The description read while the bytes arrive; filing waits for it when it is still coming.
    bool describing = false;
    std::function<void(MediaDownloadDetails)> whenDescribed;

signals:
    void changed();

private:
    template <class T>
    void assign(T& field, T value);

    const UptimeClock& clock;
    State currentState;
    QString shownName;
    qint64 received = 0;
    std::optional<qint64> total;
    std::optional<MediaDownloadDetails> described;
    std::optional<MediaVariant> version;
    std::optional<QString> problemText;
    std::optional<QString> standIn;
    std::optional<double> lastProgressUpdate;
};

}  // namespace lumora
