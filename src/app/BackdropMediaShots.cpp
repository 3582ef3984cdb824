/*
 * Walks a show through a picture's crop and then a painted video, writing a snapshot after each
 * step. Each step changes the store that the next one photographs, so the order of the calls
 * decides what the pictures show; only the fade override is put back. The video's frames are drawn
 * here as gradients, and one frame grid serves both the clip editor and the keys of the
 * thumbnails. The item, its trim times and the frame functions therefore have to stay in
 * agreement.
 */
#include "app/BackdropMediaShots.h"

#include <algorithm>
#include <memory>

#include <QLinearGradient>
#include <QPainter>

#include "app/ScreensLookShots.h"
#include "app/ShotWriters.h"
#include "media/clips/ClipFrames.h"
#include "store/ShowStore.h"
#include "ui/kit/Snapshot.h"
#include "ui/media/ClipEditor.h"

namespace lumora {

namespace {

// 1.001 / 30 s is one frame at 29.97 frames a second; 94 is the duration slowCloudsItem() gives,
// so change the two together.
const FrameGrid slowCloudsGrid{1.001 / 30, 94};
// 20.02 s is exactly 600 frames of 1.001 / 30 s. The picture's time and the playhead both use it,
// so they agree.
constexpr double kStripTime = 20.02;

// Holds the store by reference, so a shooter must not outlive the store it was made with.
struct MediaShooter {
    ShowStore& store;
    QString folder;

    void stageFront(const QString& name) const { writeStageShot(store, folder, name, StageCamera::Mode::front); }

    void screens(const QString& name, const BackdropTarget& initial, double height) const {
        writeScreensCard(store, folder, name, initial, height);
    }

    // The frames go with the editor once the picture is taken.
    void editor(const QString& name, std::unique_ptr<ClipFrames> frames, const ClipEditState& state,
                const std::optional<FoundBars>& found, const QStringList& notes, double height) const {
        // The editor gets a bare pointer, so ownership moves in two steps: setParent() hands the
        // frames to the editor's object tree, then release() lets go of them here. Without the
        // release they would have two owners and be deleted twice.
        auto view = std::make_unique<ClipEditor>(frames.get(), state, found, notes, ClipEditor::systemServices());
        frames->setParent(view.get());
        frames.release();
        writeSnapshot(std::move(view), name, folder, 860, height);
    }
};

// Through the platform's HSB colour; a brightness over 1 is held at 1.
QColor stripColor(double hue, double saturation, double brightness) {
    // Subtracting the floor wraps the hue round the colour circle, so 1.05 becomes 0.05 and -0.1
    // becomes 0.9. QColor gives an invalid colour for parts outside 0 to 1.
    return QColor::fromHsvF(float(hue - std::floor(hue)), float(std::clamp(saturation, 0.0, 1.0)),
                            float(std::clamp(brightness, 0.0, 1.0)));
}

// Returns a null image when the pixels cannot be allocated, which callers have to test for. The
// bars are 12 % of 360 rows, 43.2 each, leaving a band of 273.6.
QImage bandedFrame(const QColor& top, const QColor& bottom) {
    QImage image(640, 360, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::black);
    QPainter p(&image);
    // The band is symmetric, so its rows read the same from the top as from the bottom.
    const QRectF band(0, 43.2, 640, 273.6);
    // The gradient spans the band and not the whole image, so both end colours are reached right
    // at the black bars.
    QLinearGradient gradient(0, band.top(), 0, band.bottom());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.setClipRect(band);
    p.fillRect(band, gradient);
    return image;
}

}  // namespace

MediaItem slowCloudsItem() {
    MediaItem item;
    // 64 characters is the length of a SHA-256 in hex. The store looks the item up by this value,
    // and the file name is built from it.
    item.sha256 = QString(64, QLatin1Char('7'));
    item.name = QStringLiteral("Slow clouds");
    item.kind = MediaItem::Kind::video;
    item.fileName = item.sha256 + QStringLiteral(".mp4");
    item.width = 1920;
    item.height = 1080;
    item.duration = 94;
    item.bytes = 1;
    item.added = Date::now();
    // A trim that clamps to the default is left out of the item, so an absent trim and a default
    // one mean the same to the code below.
    const ScreenVideoTrim trim = ScreenVideoTrim{12.012, 41.708, 0.5, 0.5}.clamped();
    if (trim != ScreenVideoTrim{}) item.trim = trim;
    // 132 of 1080 lines above and below leave 816, about 12.2 % lost on each side, close to the 12
    // % bars that bandedFrame() paints.
    CropEdges bars{0, 132.0 / 1080, 0, 132.0 / 1080};
    bars.clamp();
    item.bars = FoundBars{bars, item.sha256, false};
    return item;
}

QImage slowCloudsFrame(int index) {
    if (index < 0) return bandedFrame(stripColor(0.57, 0.55, 0.75), stripColor(0.62, 0.3, 0.95));
    // Brightness climbs over four frames and starts again: 0.55, 0.72, 0.88, then 1.05, which
    // stripColor() holds at 1. Dividing by 6.0 matters, since an integer division would give 0
    // each time.
    const double hue = 0.55 + 0.01 * index;
    return bandedFrame(stripColor(hue, 0.55, 0.55 + (index % 4) / 6.0), stripColor(hue + 0.05, 0.3, 0.95));
}

// The times repeat the trim in slowCloudsItem(); if they drift apart, the keys no longer name the
// trim's end frames. Reading strip[5] needs at least six frames.
std::map<qint64, QImage> slowCloudsThumbnails(const QList<QImage>& strip) {
    if (strip.size() <= 5) return {};
    return {{slowCloudsGrid.frameIndex(12.012), strip[2]}, {slowCloudsGrid.lastFrameIndex(41.708), strip[5]}};
}

void shootBackdropMedia(ShowStore& store, const MediaItem& picture, const std::optional<QString>& pictureURL,
                        const QString& folder) {
    const MediaShooter shoot{store, folder};
    CropEdges crop{0, 0.12, 0, 0.12};
    crop.clamp();
    store.setClip(std::nullopt, crop, false, picture.sha256);
    shoot.stageFront(QStringLiteral("backdrop-media-cropped-stage-front.png"));

    // Read back from the store because setClip() changed the crop there, while the caller's item
    // still has the old one. An item the store doesn't know gets no crop picture.
    if (const std::optional<MediaItem> stored = store.mediaItem(picture.sha256)) {
        QImage image;
        if (pictureURL) image.load(*pictureURL);
        ClipEditState state({stored->name, false, stored->width, stored->height}, std::nullopt, stored->crop);
        state.trim = ScreenVideoTrim{}.clamped();
        state.mode = ClipEditMode::crop;
        state.playhead = state.trim.start;
        shoot.editor(QStringLiteral("clip-crop.png"),
                     std::unique_ptr<ClipFrames>(ClipFrames::still(image, std::nullopt)), state, std::nullopt, {}, 640);
    }

    const MediaItem video = slowCloudsItem();
    store.addMediaIfNew(video);
    // The override is zeroed so the video is on the wall at once for the next picture, then
    // restored, including the case where none was set.
    const std::optional<double> kept = store.fadeOverride();
    store.setFadeOverride(0.0);
    store.putMedia(store.mediaItem(video.sha256).value_or(video), BackdropTarget{QStringLiteral("wall"), QStringLiteral("main")});
    store.setFadeOverride(kept);
    shoot.screens(QStringLiteral("screens-media-video.png"), BackdropTarget{QStringLiteral("wall"), QStringLiteral("main")}, 760);

    QList<QImage> strip;
    // Null frames are dropped, so the strip can be shorter than stripCount; slowCloudsThumbnails()
    // checks the length for that reason.
    for (int i = 0; i < ClipFrames::stripCount; ++i)
        if (QImage frame = slowCloudsFrame(i); !frame.isNull()) strip << frame;
    auto frames = std::unique_ptr<ClipFrames>(ClipFrames::still(slowCloudsFrame(-1), std::nullopt));
    frames->setGrid(slowCloudsGrid);
    frames->setPictureTime(kStripTime);
    frames->setStrip(strip);
    frames->setThumbnails(slowCloudsThumbnails(strip));
    if (!frames->picture().isNull()) frames->setProblem(std::nullopt);

    // Asked after putMedia(), so the live backdrops already include the video when the note is
    // decided.
    QStringList notes;
    if (Backdrop::usesAsset(store.show().live.backdrops, video.sha256))
        notes << QStringLiteral("It’s on the screens now: saved, the backdrop goes over to its new points and crop in a second.");
    ClipEditState state({video.name, true, video.width, video.height}, video.trim, std::nullopt);
    state.trim = video.trim.value_or(ScreenVideoTrim{}.clamped());
    // The crop starts empty; the bars found in the video reach the editor separately, as
    // video.bars.
    state.crop = CropEdges{};
    state.mode = ClipEditMode::trim;
    state.playhead = kStripTime;
    shoot.editor(QStringLiteral("clip-trim.png"), std::move(frames), state, video.bars, notes, 820);
}

}  // namespace lumora
