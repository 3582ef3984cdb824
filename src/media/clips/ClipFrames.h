#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include "media/clips/ClipFrameSource.h"
#include "media/index/FrameGrid.h"

namespace lumora {

// The pictures of one media file for the trim-and-crop editor: its frame grid, the exact frame on
// show, a strip of small frames and small frames by index. A video is decoded on a worker of its
// own; the latest time asked for wins, and results reach the main thread with a generation number.
class ClipFrames : public QObject {
    Q_OBJECT
public:
    static constexpr int stripCount = 12;
    static constexpr int largeSide = 1280;
    static constexpr int smallSide = 240;
    // Exact frames are asked half a millisecond after the time, so a frame's start yields that frame.
    static constexpr double exactOffset = 0.0005;
    // Small frames kept, by their pixels' bytes; the least recently used go first (about 140 frames of 240 × 135).
    static constexpr qint64 thumbnailBudget = qint64(16) << 20;

    // A video file, loading at once.
    explicit ClipFrames(const QString& path, QObject* parent = nullptr);
    // A video read through the given source (tests hand in their own).
    ClipFrames(const ClipSourceMaker& source, const QString& path, QObject* parent = nullptr);
    // A still picture; a null image is one that couldn't be read.
    static ClipFrames* still(const QImage& picture, const std::optional<QString>& path, QObject* parent = nullptr);
    // Nothing to show but the sentence.
    static ClipFrames* withProblem(const QString& problem, QObject* parent = nullptr);
    ~ClipFrames() override;

    static QString unreadableVideo(const QString& path);
    static QString unreadablePicture();
    // The strip's times over a clip of the given length.
    static std::vector<double> stripTimes(double length);
    // When the small frame of `index` is asked: the start of that frame, limited to 0…N, plus the offset.
    static double thumbnailTime(const FrameGrid& grid, qint64 index);

    const std::optional<FrameGrid>& grid() const { return gridValue; }
    const QImage& picture() const { return pictureValue; }
    std::optional<double> pictureTime() const { return pictureTimeValue; }
    const QList<QImage>& strip() const { return stripValue; }
    const std::optional<QString>& problem() const { return problemValue; }
    const std::optional<QString>& path() const { return pathValue; }

    // Asks for the exact frame at t; `picture` and `pictureTime` change later.
    void showPicture(double t);
    // The small frame of that index, or a null image while it is being made.
    QImage thumbnail(qint64 index);

    // Open to the snapshot renderer, which fills the pictures itself.
    void setGrid(const std::optional<FrameGrid>& grid);
    void setPicture(const QImage& picture);
    void setPictureTime(std::optional<double> time);
    void setStrip(const QList<QImage>& strip);
    void setProblem(const std::optional<QString>& problem);
    void setThumbnails(const std::map<qint64, QImage>& thumbnails);

signals:
    void gridChanged();
    void pictureChanged();
    void pictureTimeChanged();
    void stripChanged();
    void problemChanged();
    void thumbnailsChanged();

private:
    struct ExactAsk {
        double time = 0;
        quint64 generation = 0;
    };

    explicit ClipFrames(QObject* parent);
    void start(const ClipSourceMaker& source);
    void work(const ClipSourceMaker& source);
    void opened(std::optional<FrameGrid> grid);
    void exactArrived(quint64 generation, double time, const std::optional<QImage>& image);
    void thumbnailArrived(qint64 index, const std::optional<QImage>& image);
    void keepThumbnailsWithinBudget();

    std::optional<FrameGrid> gridValue;
    QImage pictureValue;
    std::optional<double> pictureTimeValue;
    QList<QImage> stripValue;
    std::optional<QString> problemValue;
    std::map<qint64, QImage> thumbnailsValue;
    std::map<qint64, quint64> thumbnailUse;
    quint64 useTick = 0;
    std::optional<QString> pathValue;

    // Main thread only.
    bool decodes = false;
    std::optional<double> wanted;
    bool fetching = false;
    quint64 generation = 0;
    std::set<qint64> asking;

    // Shared with the worker.
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<ExactAsk> exactAsk;
    std::deque<std::pair<qint64, double>> thumbnailAsks;
    bool stripMayStart = false;
    std::atomic<bool> stopping = false;
    std::thread worker;
};

}  // namespace lumora
