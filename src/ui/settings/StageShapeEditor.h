#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "model/geometry/Stage.h"

class QAbstractButton;
class QLabel;
class QSlider;
class QVBoxLayout;

namespace lumora {

class ShowStore;
class UndoRegistrar;
struct Vec3;

// The room and stage form: the room's size (a box or drawn walls), the deck's size and shape, the
// audience floor and the trim height. Every control writes the show's stage at once through the
// store; a slider's whole drag is one undo step. It follows the stored stage and the length unit.
class StageShapeEditor : public QWidget {
    Q_OBJECT
public:
    StageShapeEditor(ShowStore* store, std::function<void(const QString& id)> openWindow,
                     std::shared_ptr<UndoRegistrar> undo, QWidget* parent = nullptr);

    // The controls by what they show, for tests and key focus.
    QSlider* slider(const QString& section, const QString& label) const;
    QLabel* valueText(const QString& section, const QString& label) const;
    QAbstractButton* choice(const QString& text) const;
    QAbstractButton* drawButton() const { return draw; }
    QLabel* footnoteLabel() const { return footnote; }

private:
    void rebuild();
    void stageChanged();
    void chooseRoom(Stage::Room kind);
    void chooseShape(Stage::Shape shape);
    // One change of the stage, through the store, undoable as one step unless a drag is open.
    void edit(const Stage& next, const Vec3& shift);
    QWidget* lengthRow(const QString& section, double Stage::*field, bool fine, const QString& label, const QString& help,
                       double min, double max);
    QWidget* slopeRow();
    QWidget* segments(const QStringList& labels, int current, const QString& help, std::function<void(int)> chosen);

    ShowStore* store;
    std::function<void(const QString&)> openWindow;
    std::shared_ptr<UndoRegistrar> undo;
    QVBoxLayout* column;
    Stage drawn;
    std::optional<Stage> dragStart;  // the stage when a slider was taken hold of
    bool pending = false;
    QAbstractButton* draw = nullptr;
    QLabel* footnote = nullptr;
};

}  // namespace lumora
