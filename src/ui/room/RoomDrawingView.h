#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/PlanMap.h"
#include "model/geometry/RoomDrawing.h"
#include "ui/room/PlanCanvas.h"

class QLabel;
class QMessageBox;
class QMimeData;
class QPushButton;
class QStackedWidget;

namespace lumora {

class KeyShortcutStore;
class LengthField;
class ShowStore;
class DrawingAidsControls;
class PlanPreview;
class UndoRegistrar;
class CompactLabel;
class TraceBar;
class TraceReader;

// The "Draw the Room" window's view: Room, Stage and Size steps, writing the show only on Done.
// Done registers its undo step with `undo`, or with the show's history when none is given.
class RoomDrawingView : public QWidget {
public:
    RoomDrawingView(ShowStore* store, std::shared_ptr<UndoRegistrar> undo, LengthUnit unit,
                    RoomDrawing::Step firstStep = RoomDrawing::Step::room, std::optional<PlanShape> startingDeck = std::nullopt,
                    QWidget* parent = nullptr);
    ~RoomDrawingView() override;

    const RoomDrawing& drawing() const { return drawing_; }
    PlanCanvas* canvas() const { return canvas_; }
    DrawingAidsControls* aidsControls() const { return aids_; }
    PlanPreview* preview() const { return preview_; }
    // Move & Size: drags and pinches move and size the traced picture instead of drawing.
    void setMovingTrace(bool on);

    // The picture traced over: read away from the main thread, then fitted into the drawing and
    // made the store's trace. A problem shows the "Can’t trace that" alert.
    void loadTrace(const QString& path);
    // A drop on the drawing: the first local file, else the first picture. False when refused (the
    // size step); a drop of neither shows the alert.
    bool dropTrace(const QMimeData* data);
    // Installs a picture as the store's trace and turns Move & Size off.
    void useTrace(TracingImage trace);
    // Another page of the traced PDF; the placement stays.
    void turnPage(int by);
    // The trace bar's edits of the store's picture; with none they do nothing.
    void zoomTrace(double factor);
    void turnTrace();
    void fitTrace();
    void setTraceInverted(bool on);
    void setTraceOpacity(double opacity);
    void takeTraceAway();

    // The alert's sentence while it shows.
    const std::optional<QString>& traceProblem() const { return traceProblem_; }
    QMessageBox* traceAlert() const { return traceAlert_; }
    TraceReader* traceReader() const { return traceReader_; }
    TraceBar* traceBar() const { return traceBar_; }
    CompactLabel* traceButton() const { return traceButton_; }
    // What the trace button asks for a file with: the file chooser, or a stand-in; empty for none.
    void setTraceChooser(std::function<QString()> chooser) { chooseTrace = std::move(chooser); }
    // True while something is dragged over the drawing.
    bool isTraceTargeted() const { return traceTargeted; }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    QWidget* makeSizeStep();
    void showSizeProblem(const QString& sentence);
    void showTraceProblem(const QString& sentence);
    // The store's picture changed in place, when it still holds one.
    void editTrace(const std::function<void(TracingImage&)>& edit);
    void installRead(const QString& name, std::optional<QString> pdf, TracingImage::Loaded page, std::optional<QImage> negative);
    bool takesDrops() const;
    void setTargeted(bool on);
    void refresh();
    void done();

    ShowStore* store;
    std::shared_ptr<UndoRegistrar> undo;
    // The store's keys, or the catalogue's defaults when the store has none of its own.
    std::shared_ptr<const KeyShortcutStore> keys;
    LengthUnit unit;
    RoomDrawing drawing_;
    QList<QLabel*> stepNumbers;
    QList<QLabel*> stepTitles;
    QPushButton* undoButton = nullptr;
    QPushButton* clearButton = nullptr;
    QStackedWidget* area = nullptr;
    PlanCanvas* canvas_ = nullptr;
    DrawingAidsControls* aids_ = nullptr;
    QWidget* aidsDivider = nullptr;
    PlanPreview* preview_ = nullptr;
    QWidget* sizeStep = nullptr;
    QList<LengthField*> sizeFields;
    QLabel* sizeProblem = nullptr;
    QLabel* help = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* nextButton = nullptr;
    CompactLabel* traceButton_ = nullptr;
    TraceBar* traceBar_ = nullptr;
    QWidget* traceBarLine = nullptr;
    TraceReader* traceReader_ = nullptr;
    QWidget* dropOutline = nullptr;
    QMessageBox* traceAlert_ = nullptr;
    std::optional<QString> traceProblem_;
    std::function<QString()> chooseTrace;
    bool traceTargeted = false;
};

}  // namespace lumora
