#pragma once

#include <memory>
#include <optional>

#include <QFrame>
#include <QPushButton>

#include "model/rig/CellLayout.h"

namespace lumora {

class CellLayoutEditor;
class CellShapeFields;
class ShowStore;
class UndoRegistrar;

// Names how a fixture type's cells lie and opens the popover that changes it for every fixture of
// that type in the show. Not shown for a profile the show does not hold.
class CellLayoutButton : public QPushButton {
public:
    // With a registrar, each change in the popover is one undo step.
    CellLayoutButton(ShowStore& store, QString profileID, int count, QWidget* parent = nullptr,
                     std::shared_ptr<UndoRegistrar> undo = nullptr);
    // Opens the popover under the button; the popover outlives the inspector's rebuilds.
    QFrame* openPopover();

private:
    ShowStore& store;
    QString profileID;
    int count;
    std::shared_ptr<UndoRegistrar> undo;
};

// The popover: row, grid or shape, the row's length or the grid's columns and width, a shape's
// preview and fields, LEDs a cell. Every change goes to the store at once.
class CellLayoutPopover : public QFrame {
public:
    CellLayoutPopover(ShowStore& store, QString profileID, int count, QWidget* parent = nullptr,
                      std::shared_ptr<UndoRegistrar> undo = nullptr);
    void rebuild();
    // The shape's fields while the layout is a shape; none otherwise.
    CellShapeFields* shapeFields() const;
    CellLayoutEditor* layoutEditor() const { return editor; }

private:
    ShowStore& store;
    QString profileID;
    int count;
    std::shared_ptr<UndoRegistrar> undo;
    QWidget* body = nullptr;
    CellLayoutEditor* editor = nullptr;
    bool pending = false;
};

}  // namespace lumora
