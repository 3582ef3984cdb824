#pragma once

#include <deque>
#include <optional>
#include <utility>

#include <QString>

#include "model/geometry/PlanShape.h"
#include "model/geometry/Stage.h"
#include "model/geometry/StageGeometry.h"
#include "model/geometry/TracingImage.h"
#include "model/geometry/Vec3.h"

namespace lumora {

// The "Draw the Room" wizard's drawing, kept apart from the show until Done.
class RoomDrawing {
public:
    enum class Step { room, stage, size };

    struct Outlines {
        PlanShape room;
        PlanShape deck;
        bool operator==(const Outlines&) const = default;
    };

    // What the help text needs of the drawing aids and the keys.
    struct HelpContext {
        bool mirrors = false;
        MirrorLine::Axis axis = MirrorLine::Axis::centerLine;
        std::optional<QString> closeKey;       // the key that closes the room, in the desktop's words
        std::optional<QString> removeLastKey;  // the key that takes back the last corner
    };

    // What Done hands the show: the new stage, how far the rig moves, and the trace kept under the drawing.
    struct Finish {
        Stage stage;
        Vec3 shift;
        std::optional<TracingImage> trace;
    };

    static constexpr int historyLimit = 100;

    explicit RoomDrawing(Step firstStep = Step::room, std::optional<PlanShape> startingDeck = std::nullopt);

    static QString title(Step step);

    // Reads the show's stage once; later calls do nothing.
    void load(const Stage& stage);
    bool isLoaded() const { return loaded; }

    Step step() const { return step_; }
    const PlanShape& room() const { return outlines.room; }
    const PlanShape& deck() const { return outlines.deck; }
    // The outline the current step draws (the room on the size step).
    PlanShape& current();
    const PlanShape& current() const;
    const PlanSizes& sizes() const { return sizes_; }
    double height() const { return height_; }
    bool movingTrace() const { return movingTrace_; }
    void setMovingTrace(bool on) { movingTrace_ = on; }

    // The box of the first-loaded room and both outlines; an 18 × 20 room in front of the stage when empty.
    PlanBounds extent() const;

    // Keeps the outlines as they are for one Undo; the oldest goes past 100.
    void record();
    bool canUndo() const { return !history.empty(); }
    void undo();
    // Records, then empties the current step's outline.
    void clear();

    bool canGoNext() const;
    void next();
    bool canGoBack() const { return step_ != Step::room; }
    void back();
    bool canFinish() const { return outlines.room.isReady() && outlines.deck.isReady(); }

    // A typed length counts only when finite and above 0.1 m.
    void setRoomWidth(double metres);
    void setRoomLength(double metres);
    void setStageWidth(double metres);
    void setStageDepth(double metres);
    void setHeight(double metres);

    QString helpText(const HelpContext& context) const;

    // The stage Done would make, with the height as typed.
    Stage previewStage(const Stage& showStage) const;
    // None unless both outlines are ready.
    std::optional<Finish> finish(const Stage& oldStage, const std::optional<TracingImage>& trace) const;

private:
    Step step_;
    std::optional<PlanShape> startingDeck;
    Outlines outlines;
    PlanSizes sizes_;
    double height_ = 7.0;
    std::deque<Outlines> history;
    bool loaded = false;
    std::vector<PlanPoint> base;
    bool movingTrace_ = false;
};

}  // namespace lumora
