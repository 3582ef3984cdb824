/*
 * Decodes a video on one worker thread and hands the results to the object's own thread as queued
 * calls, where the values are stored and the signals sent. Asks travel the other way under the
 * mutex: one slot for the exact frame, in which a newer ask replaces an unserved one, and a queue
 * for small frames. The worker opens the source, waits until the grid has been taken in, makes the
 * strip, then serves asks until stopping is set. Objects made by still or withProblem have no
 * worker and just hold what they were given.
 */
#include "media/clips/ClipFrames.h"

#include <algorithm>

#include <QFileInfo>
#include <QPointer>

#include "media/index/MediaAnalysis.h"

namespace lumora {
namespace {

QImage smallCopy(const QImage& image) {
    // Images that already fit are never enlarged. A 1280 × 720 frame becomes 240 × 135.
    if (image.width() <= ClipFrames::smallSide && image.height() <= ClipFrames::smallSide) return image;
    return image.scaled(ClipFrames::smallSide, ClipFrames::smallSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Null images compare equal to each other; others by their pixels' object.
bool sameImage(const QImage& a, const QImage& b) {
    // Copies that share their pixels share a key. Two images decoded separately count as different
    // even when they look alike, which costs a spare signal but no pixel comparison.
    return a.isNull() == b.isNull() && (a.isNull() || a.cacheKey() == b.cacheKey());
}

}  // namespace

ClipFrames::ClipFrames(QObject* parent) : QObject(parent) {}

ClipFrames::ClipFrames(const QString& path, QObject* parent)
    : ClipFrames(ffmpegClipSource(path, largeSide), path, parent) {}

ClipFrames::ClipFrames(const ClipSourceMaker& source, const QString& path, QObject* parent) : QObject(parent) {
    pathValue = path;
    start(source);
}

ClipFrames* ClipFrames::still(const QImage& picture, const std::optional<QString>& path, QObject* parent) {
    auto* frames = new ClipFrames(parent);
    frames->pathValue = path;
    frames->pictureValue = picture;
    frames->pictureTimeValue = 0.0;
    if (picture.isNull()) frames->problemValue = unreadablePicture();
    return frames;
}

ClipFrames* ClipFrames::withProblem(const QString& problem, QObject* parent) {
    auto* frames = new ClipFrames(parent);
    frames->problemValue = problem;
    return frames;
}

ClipFrames::~ClipFrames() {
    {
        // The flag is atomic, yet it is set under the mutex: otherwise the worker could test its
        // wait condition just before the change, miss the notification and sleep on while join
        // waits for it.
        std::lock_guard guard(mutex);
        stopping = true;
    }
    changed.notify_all();
    // The worker uses the members until it returns, so they must not go before it has ended.
    if (worker.joinable()) worker.join();
}

QString ClipFrames::unreadableVideo(const QString& path) {
    return QStringLiteral("“") + QFileInfo(path).fileName() + QStringLiteral("” can’t be read as a video here.");
}

QString ClipFrames::unreadablePicture() { return QStringLiteral("The picture can’t be read here."); }

std::vector<double> ClipFrames::stripTimes(double length) {
    std::vector<double> times;
    // Takes the middle of each twelfth: a clip of 24 s gives 1, 3, 5 and so on up to 23.
    for (int i = 0; i < stripCount; ++i) times.push_back((i + 0.5) * length / stripCount);
    return times;
}

double ClipFrames::thumbnailTime(const FrameGrid& grid, qint64 index) {
    return grid.frameStart(std::clamp<qint64>(index, 0, grid.frameCount())) + exactOffset;
}

void ClipFrames::start(const ClipSourceMaker& source) {
    // Set before the grid is known, so a showPicture call made early already leaves its ask for
    // the worker.
    decodes = true;
    worker = std::thread([this, source] { work(source); });
}

void ClipFrames::work(const ClipSourceMaker& make) {
    const QPointer<ClipFrames> self(this);
    // Using `this` from the worker holds because the destructor joins the thread before the object
    // goes.
    const auto post = [this, self](auto f) {
        QMetaObject::invokeMethod(this, [self, f = std::move(f)] {
            if (self) f();
        }, Qt::QueuedConnection);
    };
    try {
        // The source is made, used and destroyed on this thread. Its cancel check reads stopping,
        // so closing the editor can cut a long decode short.
        std::unique_ptr<ClipFrameSource> source = make([this] { return stopping.load(); });
        const std::optional<FrameGrid> grid = source ? source->open() : std::nullopt;
        post([this, grid] { opened(grid); });
        if (!grid) return;

        const auto nextExact = [this] {
            std::lock_guard guard(mutex);
            return std::exchange(exactAsk, std::nullopt);
        };
        const auto serveExact = [&](const ExactAsk& ask) {
            // The offset goes to the decoder only. The answer carries the time as it was asked, so
            // showPicture can compare it exactly with the time on show.
            const std::optional<QImage> image = source->frameAt(ask.time + exactOffset);
            post([this, ask, image] { exactArrived(ask.generation, ask.time, image); });
        };
        // The first picture goes ahead of the strip: the main thread asks for it as the grid arrives.
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return stopping || stripMayStart; });
            if (stopping) return;
        }
        QList<QImage> strip;
        // Exact asks are served between strip frames, so a new picture waits for the frame under
        // way and not for the whole strip. A frame that can't be made is left out, which may leave
        // fewer than twelve.
        for (double t : stripTimes(grid->length())) {
            while (const std::optional<ExactAsk> ask = nextExact()) serveExact(*ask);
            if (stopping) return;
            if (const std::optional<QImage> image = source->frameAt(t)) strip.append(smallCopy(*image));
        }
        post([this, strip] { setStrip(strip); });

        for (;;) {
            std::optional<ExactAsk> ask;
            std::optional<std::pair<qint64, double>> thumb;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return stopping || exactAsk || !thumbnailAsks.empty(); });
                if (stopping) return;
                // Small frames wait as long as an exact frame is wanted, and are then made in the
                // order they were asked for.
                if (exactAsk) {
                    ask = std::exchange(exactAsk, std::nullopt);
                } else {
                    thumb = thumbnailAsks.front();
                    thumbnailAsks.pop_front();
                }
            }
            if (ask) {
                serveExact(*ask);
            } else {
                std::optional<QImage> image = source->frameAt(thumb->second);
                if (image) image = smallCopy(*image);
                // Posted even without an image, so that the index leaves `asking`.
                post([this, index = thumb->first, image] { thumbnailArrived(index, image); });
            }
        }
    } catch (const MediaAnalysisCancelled&) {
        // The editor closed: nothing is waiting for what was being made.
    }
}

void ClipFrames::opened(std::optional<FrameGrid> grid) {
    if (!grid) {
        // The worker has ended by itself here; from now on showPicture and thumbnail leave no asks
        // behind.
        decodes = false;
        setProblem(unreadableVideo(pathValue.value_or(QString())));
        return;
    }
    setGrid(grid);
    // A time asked for earlier, perhaps by a handler of gridChanged, is kept. The ask has to be in
    // place before stripMayStart lets the worker go on.
    if (!wanted) showPicture(0);
    {
        std::lock_guard guard(mutex);
        stripMayStart = true;
    }
    changed.notify_all();
}

void ClipFrames::showPicture(double t) {
    wanted = t;
    if (!decodes) return;
    // The time on show needs no decoding, but only while no other frame is on its way: that frame
    // would otherwise arrive later and replace it.
    if (!fetching && pictureTimeValue == t) return;
    fetching = true;
    {
        std::lock_guard guard(mutex);
        // If 1.0, 1.1 and 1.2 are asked while the worker is busy, only 1.2 is decoded next.
        exactAsk = ExactAsk{t, ++generation};
    }
    changed.notify_all();
}

void ClipFrames::exactArrived(quint64 arrivedGeneration, double time, const std::optional<QImage>& image) {
    // A failed frame still moves the time, so the same time is not asked again.
    if (image) setPicture(*image);
    setPictureTime(time);
    // An answer to an older ask is shown but leaves `fetching` on, unless its time is the wanted
    // one. With 2.0, 3.0 and 2.0 asked in turn, the first answer for 2.0 settles the matter, and
    // the repeated ask is dropped if the worker has not taken it yet.
    if (arrivedGeneration == generation || wanted == time) {
        std::lock_guard guard(mutex);
        if (exactAsk && exactAsk->time == time) exactAsk.reset();
        fetching = exactAsk.has_value();
    }
}

QImage ClipFrames::thumbnail(qint64 index) {
    if (const auto found = thumbnailsValue.find(index); found != thumbnailsValue.end()) {
        thumbnailUse[index] = ++useTick;
        return found->second;
    }
    if (!decodes || !gridValue) return {};
    // An index stays in the set until its answer comes, so repeated calls in the meantime queue it
    // once.
    if (!asking.insert(index).second) return {};
    {
        std::lock_guard guard(mutex);
        thumbnailAsks.emplace_back(index, thumbnailTime(*gridValue, index));
    }
    changed.notify_all();
    return {};
}

void ClipFrames::thumbnailArrived(qint64 index, const std::optional<QImage>& image) {
    // Done for failures too, so a later call can ask for the index again. A failure sends no
    // signal.
    asking.erase(index);
    if (!image || image->isNull()) return;
    thumbnailsValue[index] = *image;
    thumbnailUse[index] = ++useTick;
    keepThumbnailsWithinBudget();
    emit thumbnailsChanged();
}

void ClipFrames::keepThumbnailsWithinBudget() {
    qint64 bytes = 0;
    for (const auto& [index, image] : thumbnailsValue) bytes += image.sizeInBytes();
    // The newest one always stays, whatever its size.
    while (bytes > thumbnailBudget && thumbnailsValue.size() > 1) {
        // The lowest tick is the least recent use. Both maps must hold the same indices, since the
        // key found in one is used to remove the image from the other.
        const auto oldest = std::min_element(thumbnailUse.begin(), thumbnailUse.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        bytes -= thumbnailsValue[oldest->first].sizeInBytes();
        thumbnailsValue.erase(oldest->first);
        thumbnailUse.erase(oldest);
    }
}

void ClipFrames::setGrid(const std::optional<FrameGrid>& grid) {
    // As in the setters below, an equal value sends no signal.
    if (gridValue == grid) return;
    gridValue = grid;
    emit gridChanged();
}

void ClipFrames::setPicture(const QImage& picture) {
    if (sameImage(pictureValue, picture)) return;
    pictureValue = picture;
    emit pictureChanged();
}

void ClipFrames::setPictureTime(std::optional<double> time) {
    if (pictureTimeValue == time) return;
    pictureTimeValue = time;
    emit pictureTimeChanged();
}

void ClipFrames::setStrip(const QList<QImage>& strip) {
    // The sizes are compared first because std::equal would read past the end of a shorter old
    // strip.
    const bool same = strip.size() == stripValue.size() &&
                      std::equal(strip.begin(), strip.end(), stripValue.begin(), sameImage);
    if (same) return;
    stripValue = strip;
    emit stripChanged();
}

void ClipFrames::setProblem(const std::optional<QString>& problem) {
    if (problemValue == problem) return;
    problemValue = problem;
    emit problemChanged();
}

void ClipFrames::setThumbnails(const std::map<qint64, QImage>& thumbnails) {
    // Both maps run in index order, so equal sets line up pair by pair.
    const bool same = thumbnails.size() == thumbnailsValue.size() &&
                      std::equal(thumbnails.begin(), thumbnails.end(), thumbnailsValue.begin(),
                                 [](const auto& a, const auto& b) { return a.first == b.first && sameImage(a.second, b.second); });
    if (same) return;
    thumbnailsValue = thumbnails;
    // The ticks are rebuilt to match the new indices exactly, rising with the index, so the lowest
    // index is the first to go later. The budget itself is not applied here.
    thumbnailUse.clear();
    for (const auto& entry : thumbnailsValue) thumbnailUse[entry.first] = ++useTick;
    emit thumbnailsChanged();
}

}  // namespace lumora
