#pragma once

#include <memory>
#include <vector>

#include <QDialog>
#include <QString>
#include <QUuid>

#include "model/geometry/LengthUnit.h"
#include "model/rig/Truss.h"

class QLabel;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class QShowEvent;
class QVBoxLayout;

namespace lumora {

class ShowStore;
class UndoRegistrar;

// The sheet's note above the list, in the unit in force.
QString trussEditorNote(LengthUnit units);

// The "Trusses & Beams" sheet: every member as a row of its name, kind, length, section, riders
// and ends, with a remove button. It keeps no copy: each field writes to the store at once, so
// "Done" only closes. A long list opens with the rows in sight filled and the rest as empty rows of
// the same height, filled as they scroll near or a few at a time between frames.
class TrussEditor : public QDialog {
public:
    TrussEditor(ShowStore& store, std::shared_ptr<UndoRegistrar> undo, QWidget* parent = nullptr);

    // One row per member, in the show's order; `filled` tells whether its fields are there yet.
    const std::vector<QWidget*>& rows() const { return rows_; }
    bool filled(size_t row) const { return row < filled_.size() && filled_[row]; }
    // Fills every row still empty, as the batches between frames would.
    void fillAll();
    QPushButton* doneButton() const { return done_; }

    // Builds the rows again when members come, go or change kind; otherwise refreshes the counts.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillRow(size_t row);
    // Fills the rows from the top of the view to one view's height below it.
    void fillNearView();
    void fillBatch();
    void refreshCounts();

    ShowStore& store;
    std::shared_ptr<UndoRegistrar> undo;
    LengthUnit units;
    QVBoxLayout* list = nullptr;
    QScrollArea* scroll = nullptr;
    std::vector<QWidget*> rows_;
    std::vector<bool> filled_;
    int rowHeight = 0;  // of a filled row, which every row shares
    bool batchQueued = false;
    std::vector<std::pair<QUuid, QLabel*>> counts;
    std::vector<std::pair<QUuid, Truss::Kind>> shown;
    QPushButton* done_ = nullptr;
};

}  // namespace lumora
