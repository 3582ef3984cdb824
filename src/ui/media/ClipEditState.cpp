/*
 * Does the sums behind the trim-and-crop editor: it keeps times within the clip, snaps them to the
 * start of a frame and settles what a save hands over. Frame numbers, seeks and the checks for
 * setting an end need the frame grid; until it is there they give zero, none or false. While a
 * loop plays its position stands in for the playhead, so steps and set ends work on the frame in
 * view. Seeks and steps only return a time, which the caller must store.
 */
#include "ui/media/ClipEditState.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

namespace lumora {

// The playhead reads the member, not the optional argument of the same name; that works because
// trim is declared before playhead and so is filled first.
ClipEditState::ClipEditState(const ClipEditItem& item, const std::optional<ScreenVideoTrim>& trim,
                             const std::optional<CropEdges>& crop)
    : item(item), trim(trim.value_or(ScreenVideoTrim{})), crop(crop.value_or(CropEdges{})),
      mode(item.isVideo ? ClipEditMode::trim : ClipEditMode::crop), playhead(this->trim.start) {}

double ClipEditState::shownTime() const { return playing.value_or(playhead); }

double ClipEditState::effectiveEnd() const {
    if (!grid) return 0;
    return trim.end ? std::min(grid->length(), *trim.end) : grid->length();
}

// A start beyond the end gives 0, not a negative length: start 8 with end 5 is 0, not -3.
double ClipEditState::partLength() const { return std::max(effectiveEnd() - trim.start, 0.0); }

qint64 ClipEditState::firstFrame() const { return grid ? grid->frameIndex(trim.start) : 0; }

qint64 ClipEditState::lastFrame() const { return grid ? grid->lastFrameIndex(effectiveEnd()) : 0; }

qint64 ClipEditState::shownFrame() const { return grid ? grid->frameIndex(shownTime()) : 0; }

// NaN would pass straight through std::clamp, so a time that is not finite becomes 0 first. Going
// to the index and back lands on the frame's start.
std::optional<double> ClipEditState::seekTime(double t) const {
    if (!grid) return std::nullopt;
    const double within = std::isfinite(t) ? std::clamp(t, 0.0, grid->length()) : 0.0;
    return grid->frameStart(grid->frameIndex(within));
}

// Counts in frames, not seconds, so repeated steps gather no rounding error. A step back from
// frame 0 asks for -1 and stays at 0.
std::optional<double> ClipEditState::stepTime(int k) const {
    if (!grid) return std::nullopt;
    const qint64 i = std::clamp<qint64>(shownFrame() + k, 0, grid->frameCount());
    return seekTime(grid->frameStart(i));
}

std::optional<double> ClipEditState::lastFrameTime() const {
    if (!grid) return std::nullopt;
    return seekTime(grid->frameStart(lastFrame()));
}

std::optional<double> ClipEditState::stoppedAt(double position) const {
    if (!grid) return std::nullopt;
    return grid->frameStart(grid->frameIndex(position));
}

bool ClipEditState::canSetStart() const { return grid && shownFrame() < lastFrame(); }

bool ClipEditState::canSetEnd() const { return grid && firstFrame() < shownFrame(); }

bool ClipEditState::canPlayWholeFile() const { return trim.start != 0 || trim.end.has_value(); }

void ClipEditState::setStart() {
    if (grid) trim.start = grid->frameStart(shownFrame());
}

// The end lies after the frame shown, not at its start, so that frame still belongs to the part.
void ClipEditState::setEnd() {
    if (grid) trim.end = grid->frameAfter(shownFrame());
}

void ClipEditState::playWholeFile() {
    trim.start = 0;
    trim.end.reset();
}

QString ClipEditState::title() const {
    return (item.isVideo ? QStringLiteral("Trim and Crop “") : QStringLiteral("Crop “")) + item.name +
           QStringLiteral("”");
}

QString ClipEditState::details(const std::optional<QString>& problem) const {
    QStringList parts;
    if (item.width >= 1 && item.height >= 1) parts << QStringLiteral("%1×%2").arg(item.width).arg(item.height);
    if (grid) parts << grid->rateText() << grid->timecodeAtTime(grid->length());
    if (problem) parts << *problem;
    return parts.join(QStringLiteral(" · "));
}

QString ClipEditState::frameLine() const {
    const qint64 count = grid ? grid->frameCount() : 0;
    return QStringLiteral("min:sec:frame · frame %1 of %2").arg(shownFrame() + 1).arg(count);
}

QString ClipEditState::whatsLeft() const {
    const double w = double(item.width);
    const double h = double(item.height);
    const std::optional<double> ratio = w > 0 && h > 0 ? crop.aspect(w, h) : std::nullopt;
    if (!ratio) return QStringLiteral("Drag an edge of the picture, or type how much to take off.");
    const QRectF left = crop.rect(w, h);
    // std::round rounds halves away from zero; the sizes are small and never negative here.
    const auto whole = [](double v) { return qint64(std::round(v)); };
    return QStringLiteral("What’s left: %1×%2 (%3:1). ")
               .arg(whole(left.width()))
               .arg(whole(left.height()))
               .arg(QString::asprintf("%.2f", *ratio)) +
           QStringLiteral("Each screen fits what’s left, so a letterboxed video cropped to its picture fills a wide screen.");
}

ClipEditResult ClipEditState::result() const {
    ClipEditResult out;
    if (item.isVideo && (trim.start != 0 || trim.end || trim.fadeIn != 0 || trim.fadeOut != 0)) out.trim = trim;
    // Works on a copy, so saving leaves the edited crop alone. Limits come first, then whole
    // pixels, and the emptiness test judges the final edges.
    CropEdges kept = crop;
    kept.clamp();
    if (item.width > 0 && item.height > 0) kept = kept.snapped(item.width, item.height);
    out.crop = kept.nonEmpty();
    out.setAside = setAside;
    return out;
}

}  // namespace lumora
