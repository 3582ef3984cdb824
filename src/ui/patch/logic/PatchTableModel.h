#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>
#include <QUuid>

class QMimeData;

#include "model/geometry/LengthUnit.h"
#include "model/rig/PatchedFixture.h"
#include "store/RigRecords.h"

namespace lumora {

class ShowStore;

namespace patch {

class PatchEdits;

enum class PatchColumn {
    number, on, name, type, mode, universe, address, mount, orientation, rotation, roll, invert, across, height, depth
};
inline constexpr int kPatchColumns = 15;

// The patch table's rows: the show's fixtures in the window's order, one column per property. Edits
// arrive as the cells' typed texts or picks (EditRole) and go to the store through PatchEdits.
class PatchTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Beyond Qt's roles: the line's colour (a Tone), the mode names of the row's profile, the
    // orientation choices, and whether the pan/tilt inverts can be ticked.
    enum Role {
        ToneRole = Qt::UserRole + 1,
        IdRole,
        ChoicesRole,   // mode: the mode names; orientation: the Orientation values as ints
        ChoiceLabelsRole,
        InvertRole,    // QList<bool>{pan, tilt, enabled}
        FollowerRole,  // true when the address is a leader's
        // The address cell's parts: {first slot, last slot}, or for a follower {leader's number,
        // leader's address}.
        AddressPartsRole,
    };

    PatchTableModel(ShowStore& store, PatchEdits& edits, QObject* parent = nullptr);

    // The fixtures anew from the store in this order, with the length unit of the length columns.
    // The same rows in the same order change in place, so an open cell editor stays open.
    void rebuild(PatchSort sort, LengthUnit units);
    const std::vector<PatchedFixture>& fixtures() const { return rows; }
    int rowOf(const QUuid& id) const;
    LengthUnit units() const { return units_; }

    static QString title(PatchColumn column);
    static int width(PatchColumn column, LengthUnit units);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Dragging rows renumbers, only while the window sorts by number: the dragged ids in order and
    // the row they were dropped at (0 above the first, rowCount below the last).
    bool reorders = false;
    std::function<void(const std::vector<QUuid>&, int)> renumber;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The ids a drop's texts name, in order; texts that are not ids are left out.
    static std::vector<QUuid> droppedIDs(const QStringList& texts);

    // The text a typed cell shows for the fixture: its value formatted.
    QString typedText(const PatchedFixture& f, PatchColumn column) const;
    // Why an entry for this cell would store nothing, said beside the cell; none when it would be
    // stored or is the value already there.
    std::optional<QString> refusal(const QModelIndex& index, const QVariant& entry) const;

private:
    QVariant display(const PatchedFixture& f, PatchColumn column) const;
    QVariant tooltip(const PatchedFixture& f, PatchColumn column) const;
    bool commitTypedCell(const PatchedFixture& f, PatchColumn column, const QString& text);

    ShowStore& store;
    PatchEdits& edits;
    std::vector<PatchedFixture> rows;
    std::map<QUuid, QUuid> leaders;
    LengthUnit units_ = LengthUnit::metric;
};

}  // namespace patch
}  // namespace lumora

namespace lumora::patch {
// "Downstage · Truss 1", the member's name alone for its bottom, or the summary for free and ground.
QString mountLabel(const ShowStore& store, const PatchedFixture& fixture);
QString orientationLabel(Orientation orientation);
}  // namespace lumora::patch
