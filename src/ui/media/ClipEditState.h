#pragma once

#include <optional>

#include <QString>

#include "media/index/FrameGrid.h"
#include "model/screens/CropEdges.h"
#include "model/screens/ScreenVideo.h"

// What the trim-and-crop editor edits and how its controls move it, apart from the widgets, so the
// frame arithmetic of stepping, setting the ends and saving reads as one table.
namespace lumora {

struct ClipEditItem {
    QString name;
    bool isVideo = false;
    qint64 width = 0;   // 0 or less: the file gave no size
    qint64 height = 0;
};

enum class ClipEditMode { trim, crop };

// What Save hands over: no trim for a picture or a video that plays whole and unfaded, no crop for
// one that keeps every edge, and whether the found bars were set aside.
struct ClipEditResult {
    std::optional<ScreenVideoTrim> trim;
    std::optional<CropEdges> crop;
    bool setAside = false;

    bool operator==(const ClipEditResult&) const = default;
};

class ClipEditState {
public:
    // The opener's start values: the stored trim and crop, trim mode for a video, the playhead at
    // the trim's start.
    ClipEditState(const ClipEditItem& item, const std::optional<ScreenVideoTrim>& trim,
                  const std::optional<CropEdges>& crop);

    ClipEditItem item;
    std::optional<FrameGrid> grid;
    ScreenVideoTrim trim;
    CropEdges crop;
    ClipEditMode mode = ClipEditMode::trim;
    double playhead = 0;
    // The loop's position while one plays.
    std::optional<double> playing;
    bool setAside = false;

    // The loop's position while playing, else the playhead.
    double shownTime() const;
    // The smaller of the clip's length and the trim's end; 0 without a grid.
    double effectiveEnd() const;
    double partLength() const;
    qint64 firstFrame() const;
    qint64 lastFrame() const;
    qint64 shownFrame() const;

    // Where a seek to t puts the playhead: a frame's start within the clip; none before the grid is known.
    std::optional<double> seekTime(double t) const;
    // Where stepping k frames from the frame shown lands.
    std::optional<double> stepTime(int k) const;
    std::optional<double> lastFrameTime() const;
    // The frame where a loop stopped at `position` leaves the playhead.
    std::optional<double> stoppedAt(double position) const;

    bool canSetStart() const;
    bool canSetEnd() const;
    bool canPlayWholeFile() const;
    void setStart();
    void setEnd();
    void playWholeFile();

    QString title() const;
    // Size, rate and length, and the problem when there is one, joined with " · ".
    QString details(const std::optional<QString>& problem) const;
    // "min:sec:frame · frame 1 of 250".
    QString frameLine() const;
    // What the crop leaves of the picture, or how to crop it.
    QString whatsLeft() const;

    // The crop is brought within its limits, onto whole pixels when the size is known, so a crop
    // that would leave no picture is never handed over.
    ClipEditResult result() const;
};

}  // namespace lumora
