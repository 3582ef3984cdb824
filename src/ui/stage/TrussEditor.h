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
class QVBoxLayout;

namespace lumora {

class ShowStore;
class UndoRegistrar;

// The sheet's note above the list, in the unit in force.
QString trussEditorNote(LengthUnit units);

// The "Trusses & Beams" sheet: every member as a row of its name, kind, length, section, riders
// and ends, with a remove button. It keeps no copy: each field writes to the store at once, so
// "Done" only closes.
class TrussEditor : public QDialog {
public:
    TrussEditor(ShowStore& store, std::shared_ptr<UndoRegistrar> undo, QWidget* parent = nullptr);

    // One row per member, in the show's order.
    const std::vector<QWidget*>& rows() const { return rows_; }
    QPushButton* doneButton() const { return done_; }

    // Builds the rows again when members come, go or change kind; otherwise refreshes the counts.
    void rebuild();

private:
    QWidget* makeRow(const Truss& truss);
    void refreshCounts();

    ShowStore& store;
    std::shared_ptr<UndoRegistrar> undo;
    LengthUnit units;
    QVBoxLayout* list = nullptr;
    std::vector<QWidget*> rows_;
    std::vector<std::pair<QUuid, QLabel*>> counts;
    std::vector<std::pair<QUuid, Truss::Kind>> shown;
    QPushButton* done_ = nullptr;
};

}  // namespace lumora
