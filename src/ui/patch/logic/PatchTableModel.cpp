/*
 * Serves the patched fixtures to a Qt table view and turns cell edits and row drops back into
 * requests. rebuild copies the fixtures from the store into rows, along with the leaders map and
 * the length unit that the read side works from. data answers from that copy and asks the store
 * again for profiles, mounts and orientations. setData leaves rows alone and hands an edited copy
 * to PatchEdits, so a new name, for instance, shows only after the next rebuild. refusal explains
 * in advance why an entry won't be stored. Drags carry fixture ids as text, and a drop passes them
 * to the renumber callback.
 */
#include "ui/patch/logic/PatchTableModel.h"

#include <algorithm>

#include <QMimeData>

#include "store/ShowStore.h"
#include "ui/patch/logic/PatchEdits.h"
#include "ui/patch/logic/PatchTexts.h"

namespace lumora::patch {

namespace {

// There is no default case, so a compiler with switch warnings on points out an orientation added
// without a name. The return after the switch gives a value outside the enum an empty string.
QString orientationName(Orientation o) {
    switch (o) {
    case Orientation::hanging: return QStringLiteral("Hanging");
    case Orientation::standing: return QStringLiteral("Standing");
    case Orientation::sideways: return QStringLiteral("Sideways");
    case Orientation::upThePost: return QStringLiteral("Up the post");
    case Orientation::yokedOut: return QStringLiteral("Yoked out");
    }
    return {};
}

// mountLabel returns before asking for the bottom, so that case only completes the switch.
QString patchSideLabel(MountSide side) {
    switch (side) {
    case MountSide::bottom: return QStringLiteral("Bottom");
    case MountSide::downstage: return QStringLiteral("Downstage");
    case MountSide::upstage: return QStringLiteral("Upstage");
    case MountSide::stageLeft: return QStringLiteral("Stage left");
    case MountSide::stageRight: return QStringLiteral("Stage right");
    case MountSide::top: return QStringLiteral("Top");
    }
    return {};
}

// Shared by width and the alignment in data. A further length column must also be added to the
// switches in typedText, display, refusal and commitTypedCell.
bool isLengthColumn(PatchColumn c) {
    return c == PatchColumn::across || c == PatchColumn::height || c == PatchColumn::depth;
}

}  // namespace

QString orientationLabel(Orientation o) { return orientationName(o); }

QString mountLabel(const ShowStore& store, const PatchedFixture& fixture) {
    // The label follows the mount the store works out against the show's trusses, not the
    // fixture's own fields read directly.
    const FixtureMount mount = store.effectiveMount(fixture, store.show().trusses);
    if (mount.on != FixtureMount::On::truss) return store.mountSummary(fixture);
    const Truss* member = store.truss(mount.truss);
    // A truss id the store can't find still gets a label: an upstage mount then reads "Upstage ·
    // Truss".
    const QString name = member ? member->displayName() : QStringLiteral("Truss");
    if (mount.side == MountSide::bottom) return name;
    return patchSideLabel(mount.side) + QStringLiteral(" \u00B7 ") + name;
}

PatchTableModel::PatchTableModel(ShowStore& store, PatchEdits& edits, QObject* parent)
    : QAbstractTableModel(parent), store(store), edits(edits) {}

// Works out whether the rows are the same before touching them, because Qt requires
// beginResetModel to come ahead of the change it announces. Rows, leaders and units are all in
// place before the closing signal, since views read the model again as soon as they receive it.
void PatchTableModel::rebuild(PatchSort sort, LengthUnit units) {
    std::vector<PatchedFixture> fresh = store.fixtures(sort);
    // Compares ids only, in order. With both end iterators given, lists of different lengths are
    // unequal, so an added or removed fixture leads to a reset while a renamed one doesn't.
    const bool sameRows = std::equal(fresh.begin(), fresh.end(), rows.begin(), rows.end(),
                                     [](const PatchedFixture& a, const PatchedFixture& b) { return a.id == b.id; });
    if (!sameRows) beginResetModel();
    rows = std::move(fresh);
    // Maps a follower's id to its leader's id, taken from the whole show. A fixture absent from
    // the map has an address of its own.
    leaders = PatchedFixture::leaders(store.show().fixtures);
    units_ = units;
    // In place, the whole table is announced as changed, because a new unit or leader can alter
    // cells of fixtures that were not edited themselves. An empty table sends nothing, as there is
    // no last row to name.
    if (!sameRows) endResetModel();
    else if (!rows.empty()) emit dataChanged(index(0, 0), index(int(rows.size()) - 1, kPatchColumns - 1));
}

// Searches row by row and returns -1 when the id isn't in the table, so callers must test the
// result before using it as an index.
int PatchTableModel::rowOf(const QUuid& id) const {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return int(i);
    return -1;
}

// The titles are indexed by the enum's value, so their order and number must match PatchColumn and
// kPatchColumns. commitTypedCell also uses them to name undo steps, so retitling a column renames
// those steps.
QString PatchTableModel::title(PatchColumn column) {
    static const char* titles[kPatchColumns] = {"#",           "On",       "Name",     "Type",   "Mode",
                                                "Universe",    "Address",  "Mounted on", "Orientation",
                                                "Rotation",    "Roll",     "Invert",   "Across", "Height", "Depth"};
    return QString::fromUtf8(titles[int(column)]);
}

// Widths follow the order of PatchColumn like the titles. The imperial case is tested first, so a
// length column is 74 wide for feet and inches and 64 otherwise.
int PatchTableModel::width(PatchColumn column, LengthUnit units) {
    static const int widths[kPatchColumns] = {34, 24, 150, 160, 140, 60, 94, 156, 95, 56, 52, 66, 64, 64, 64};
    if (isLengthColumn(column) && units == LengthUnit::imperial) return 74;
    return widths[int(column)];
}

// The table is flat: a valid parent is a cell, and cells have no children. Qt's table models are
// expected to return 0 there.
int PatchTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows.size()); }
int PatchTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kPatchColumns; }

// The range is checked here because title indexes its array without a check. Vertical headers and
// other roles get an empty value.
QVariant PatchTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kPatchColumns)
        return title(PatchColumn(section));
    return {};
}

// Decides which cells open an editor. Cells can be dragged but don't accept drops; only the
// invalid root index does, which makes a drop land between rows and not on one.
Qt::ItemFlags PatchTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    switch (PatchColumn(index.column())) {
    case PatchColumn::number:
    case PatchColumn::type:
    case PatchColumn::mount:
    case PatchColumn::invert: return f;
    case PatchColumn::on: return f | Qt::ItemIsUserCheckable;
    // A follower's cell shows its leader's address, so there is nothing of its own to type over.
    case PatchColumn::address:
        if (leaders.contains(rows[size_t(index.row())].id)) return f;
        return f | Qt::ItemIsEditable;
    // The choices come from the profile's modes, so without a profile there would be nothing to
    // pick.
    case PatchColumn::mode:
        if (!store.profile(rows[size_t(index.row())])) return f;
        return f | Qt::ItemIsEditable;
    default: return f | Qt::ItemIsEditable;
    }
}

// The bare text without the degree sign or " m" that display adds. refusal compares entries with
// it, and commitTypedCell formats the same way, so all three must change together. Angles are
// shown in whole degrees: a yaw of 45.4 reads "45".
QString PatchTableModel::typedText(const PatchedFixture& f, PatchColumn column) const {
    switch (column) {
    case PatchColumn::rotation: return formatFixed(f.yaw, 0);
    case PatchColumn::roll: return formatFixed(f.roll, 0);
    case PatchColumn::across:
    case PatchColumn::height:
    case PatchColumn::depth: {
        const double m = column == PatchColumn::across ? f.position.x
                         : column == PatchColumn::height ? f.position.y
                                                         : f.position.z;
        return units_ == LengthUnit::imperial ? feetAndInches(m) : lengthNumber(m, 1);
    }
    default: return {};
    }
}

// The on and invert cells have no text because their state travels through CheckStateRole and
// InvertRole instead.
QVariant PatchTableModel::display(const PatchedFixture& f, PatchColumn column) const {
    const FixtureProfile* profile = store.profile(f);
    switch (column) {
    case PatchColumn::number: return QString::number(f.number);
    case PatchColumn::on: return {};
    case PatchColumn::name: return f.name;
    case PatchColumn::type: return typeText(f, profile);
    // The fixture stores its mode by name. A name the profile doesn't list leaves the cell empty.
    case PatchColumn::mode: {
        if (!profile) return QString();
        for (const auto& m : profile->modes)
            if (m.name == f.mode) return modeLabel(m);
        return QString();
    }
    case PatchColumn::universe: return QString::number(f.universe);
    // A follower of fixture 12 at address 101 reads "as #12  101". Otherwise the range includes
    // both ends: address 101 with 16 channels ends at 101 + 16 - 1 = 116. If the leader can't be
    // found in the store, the fixture's own range is shown.
    case PatchColumn::address: {
        if (const auto it = leaders.find(f.id); it != leaders.end())
            if (const PatchedFixture* leader = store.fixture(it->second))
                return QStringLiteral("as #%1  %2").arg(leader->number).arg(leader->address);
        const int last = f.address + footprintOf(f, profile) - 1;
        return QStringLiteral("%1 \u2013%2").arg(f.address).arg(last);
    }
    case PatchColumn::mount: return mountLabel(store, f);
    case PatchColumn::orientation: return orientationName(store.orientation(f));
    case PatchColumn::rotation:
    case PatchColumn::roll: return typedText(f, column) + QStringLiteral("\u00B0");
    case PatchColumn::invert: return QString();
    case PatchColumn::across:
    case PatchColumn::height:
    case PatchColumn::depth:
        // Only metric needs a unit added.
        return typedText(f, column) + (units_ == LengthUnit::metric ? QStringLiteral(" m") : QString());
    }
    return {};
}

// The length columns build their sentence from the unit's word, and in imperial add the accepted
// ways of typing a length. The address cell has a tooltip only for a follower whose leader is
// found.
QVariant PatchTableModel::tooltip(const PatchedFixture& f, PatchColumn column) const {
    const QString word = units_ == LengthUnit::imperial ? QStringLiteral("Feet") : QStringLiteral("Meters");
    const QString hint = units_ == LengthUnit::imperial ? QStringLiteral(". Type 12' 6\", 12.5 or 150\".") : QString();
    switch (column) {
    case PatchColumn::on: return enabledTooltip(f.isHeld());
    case PatchColumn::type: return typeText(f, store.profile(f));
    case PatchColumn::address:
        if (const auto it = leaders.find(f.id); it != leaders.end())
            if (const PatchedFixture* leader = store.fixture(it->second)) return sharedAddressTooltip(*leader);
        return {};
    case PatchColumn::mount:
        return store.mountSummary(f) + QStringLiteral(". Mounted on something, it moves with it.");
    case PatchColumn::orientation:
        return QStringLiteral("Hanging: base up, beam down at tilt 0. Standing: base down, on the floor or on top of "
                              "something. Sideways: base against the side it\u2019s mounted on.");
    case PatchColumn::rotation:
        return QStringLiteral("Which way the base faces: 0\u00B0 = pan-zero toward the audience, 90\u00B0 = stage "
                              "left, 180\u00B0 = upstage, 270\u00B0 = stage right.");
    case PatchColumn::roll:
        return QStringLiteral("Turned about the way it faces, clockwise as seen from in front: 90\u00B0 stands a "
                              "pixel bar upright, cell 1 at the top. A mover clamped on its side is 90\u00B0 or "
                              "\u221290\u00B0.");
    case PatchColumn::across:
        return word + QStringLiteral(" from center: + is the audience's right (stage left)") + hint;
    case PatchColumn::height: return word + QStringLiteral(" above the stage floor") + hint;
    case PatchColumn::depth:
        return word + QStringLiteral(" from center stage: + is downstage, toward the audience") + hint;
    default: return {};
    }
}

// An index outside the current rows gets an empty value. The cases that build lists return them in
// a fixed order that the receiver reads by position.
QVariant PatchTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows.size())) return {};
    const PatchedFixture& f = rows[size_t(index.row())];
    const PatchColumn column = PatchColumn(index.column());
    switch (role) {
    case Qt::DisplayRole: return display(f, column);
    case Qt::ToolTipRole: return tooltip(f, column);
    // The value an editor starts from, in the form setData takes back: text for the address, an
    // int for the universe and for the orientation. Columns without a case of their own use
    // typedText, which is empty unless the column is an angle or a length.
    case Qt::EditRole:
        switch (column) {
        case PatchColumn::name: return f.name;
        case PatchColumn::mode: return f.mode;
        case PatchColumn::universe: return f.universe;
        case PatchColumn::address: return QString::number(f.address);
        case PatchColumn::orientation: return int(store.orientation(f));
        default: return typedText(f, column);
        }
    case Qt::CheckStateRole:
        if (column == PatchColumn::on) return f.isHeld() ? Qt::Unchecked : Qt::Checked;
        return {};
    case Qt::TextAlignmentRole:
        if (column == PatchColumn::number || column == PatchColumn::universe || column == PatchColumn::rotation ||
            column == PatchColumn::roll || isLengthColumn(column))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case ToneRole:
        if (column == PatchColumn::type || (column == PatchColumn::address && leaders.contains(f.id)))
            return int(Tone::muted);
        return int(Tone::primary);
    case IdRole: return f.id;
    case FollowerRole: return leaders.contains(f.id);
    case AddressPartsRole: {
        if (column != PatchColumn::address) return {};
        if (const auto it = leaders.find(f.id); it != leaders.end())
            if (const PatchedFixture* leader = store.fixture(it->second)) return QVariantList{leader->number, leader->address};
        return QVariantList{f.address, f.address + footprintOf(f, store.profile(f)) - 1};
    }
    // Both roles run through the same loops, so the label at a position belongs to the choice at
    // that position. For mode the choice is the stored name and the label may add the channel
    // count. Other columns get an empty list.
    case ChoicesRole:
    case ChoiceLabelsRole: {
        QVariantList values;
        if (column == PatchColumn::mode) {
            if (const FixtureProfile* p = store.profile(f))
                for (const auto& m : p->modes) values << (role == ChoicesRole ? m.name : modeLabel(m));
        } else if (column == PatchColumn::orientation) {
            for (Orientation o : store.orientationChoices({f}))
                values << (role == ChoicesRole ? QVariant(int(o)) : QVariant(orientationName(o)));
        }
        return values;
    }
    case InvertRole: {
        const FixtureProfile* p = store.profile(f);
        // A fixture with neither a pan nor a tilt range, or with no profile, reports false, and
        // both inverts share that one answer.
        const bool moves = p && (p->physical.panRange > 0 || p->physical.tiltRange > 0);
        return QVariantList{f.invertPan, f.invertTilt, moves};
    }
    default: return {};
    }
}

// Stores nothing itself. Address and universe go through the same limits that setData applies, so
// the two agree on what is refused.
std::optional<QString> PatchTableModel::refusal(const QModelIndex& index, const QVariant& entry) const {
    if (!index.isValid() || index.row() >= int(rows.size())) return std::nullopt;
    const PatchedFixture& f = rows[size_t(index.row())];
    const PatchColumn column = PatchColumn(index.column());
    const QString text = entry.toString();
    switch (column) {
    case PatchColumn::address: return addressRefusal(text);
    case PatchColumn::universe: return universeRefusal(entry.toLongLong());
    case PatchColumn::rotation:
    case PatchColumn::roll:
        // Text equal to what the cell already shows is no refusal, so leaving an editor without
        // typing brings up no message.
        if (text == typedText(f, column)) return std::nullopt;
        return typedRefusal(text, readDecimal(text), QStringLiteral("an angle such as 90"));
    case PatchColumn::across:
    case PatchColumn::height:
    case PatchColumn::depth:
        if (text == typedText(f, column)) return std::nullopt;
        return typedRefusal(text, parseLength(text, units_),
                            units_ == LengthUnit::imperial ? QStringLiteral("a length such as 12' 6\", 12.5 or 150\"")
                                                           : QStringLiteral("a length such as 2.5"));
    default: return std::nullopt;
    }
}

// Handles the five angle and length columns and returns false for the others. The first switch
// fetches the exact current value, commitTyped decides whether the text gives something to store,
// and the second switch puts the result in a copy of the fixture.
bool PatchTableModel::commitTypedCell(const PatchedFixture& f, PatchColumn column, const QString& text) {
    double value = 0;
    switch (column) {
    case PatchColumn::rotation: value = f.yaw; break;
    case PatchColumn::roll: value = f.roll; break;
    case PatchColumn::across: value = f.position.x; break;
    case PatchColumn::height: value = f.position.y; break;
    case PatchColumn::depth: value = f.position.z; break;
    default: return false;
    }
    const bool angle = column == PatchColumn::rotation || column == PatchColumn::roll;
    const LengthUnit units = units_;
    // commitTyped receives the exact value together with the formatter and reader for the column.
    // These formatters must match typedText, or the current value would be written differently
    // here than in the cell.
    const Commit commit =
        angle ? commitTyped(text, value, [](double v) { return formatFixed(v, 0); }, readDecimal)
              : commitTyped(
                    text, value,
                    [units](double v) { return units == LengthUnit::imperial ? feetAndInches(v) : lengthNumber(v, 1); },
                    [units](const QString& t) { return parseLength(t, units); });
    // Nothing to store means no edit and so no undo step.
    if (!commit.store) return false;
    PatchedFixture edited = f;
    const double v = *commit.store;
    switch (column) {
    // Typed angles are brought into range first: a rotation of 450 is stored as 90, and a roll of
    // 270 as -90.
    case PatchColumn::rotation: edited.yaw = wrapRotation(v); break;
    case PatchColumn::roll: edited.roll = wrapRoll(v); break;
    case PatchColumn::across: edited.position.x = v; break;
    case PatchColumn::height:
        // Height has a lower limit: the floor under the fixture or 0, whichever is lower. With the
        // floor at -1.2, an entry of -3 becomes -1.2; with it at 0.5, an entry of -0.5 becomes 0.
        edited.position.y = std::max(v, std::min(store.floorLevel(f.position.x, f.position.z), 0.0));
        break;
    case PatchColumn::depth: edited.position.z = v; break;
    default: break;
    }
    edits.update(edited, title(column));
    return true;
}

// Returns true once an edit has been handed to PatchEdits, which may still refuse it, so true is
// no proof that the store changed.
bool PatchTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= int(rows.size())) return false;
    // A copy, where data uses a reference: if an edit leads to a rebuild, rows is replaced while
    // this fixture is still being read.
    const PatchedFixture f = rows[size_t(index.row())];
    const PatchColumn column = PatchColumn(index.column());
    if (role == Qt::CheckStateRole && column == PatchColumn::on) {
        // The column shows "on" while the store keeps "disabled", hence the reversed test.
        edits.setDisabled(value.toInt() != Qt::Checked, {f.id});
        return true;
    }
    if (role == InvertRole && column == PatchColumn::invert) {
        const QVariantList flags = value.toList();
        // Pan comes first and tilt second, as InvertRole returns them. The third entry, whether
        // they can be ticked, is ignored here.
        if (flags.size() < 2) return false;
        PatchedFixture edited = f;
        edited.invertPan = flags[0].toBool();
        edited.invertTilt = flags[1].toBool();
        edits.update(edited, QStringLiteral("Invert"));
        return true;
    }
    if (role != Qt::EditRole) return false;
    PatchedFixture edited = f;
    switch (column) {
    case PatchColumn::name:
        edited.name = value.toString();
        edits.update(edited, QStringLiteral("Rename"));
        return true;
    case PatchColumn::mode:
        // This must be the mode's name as listed by ChoicesRole, not its label, since profiles are
        // searched by name.
        edited.mode = value.toString();
        edits.update(edited, QStringLiteral("Mode"));
        return true;
    case PatchColumn::universe: {
        // Checked as a 64-bit number before it is narrowed to int. Text that isn't a number
        // converts to 0, which is refused as well.
        if (universeRefusal(value.toLongLong())) return false;
        edited.universe = value.toInt();
        edits.update(edited, QStringLiteral("Universe"));
        return true;
    }
    case PatchColumn::address: {
        const std::optional<int> address = readAddress(value.toString());
        if (!address) return false;
        edited.address = *address;
        edits.update(edited, QStringLiteral("Address"));
        return true;
    }
    case PatchColumn::orientation:
        // Orientation goes through a store operation instead of a field edit. The lambda captures
        // locals by reference, so it must run before change returns.
        edits.change({f.id}, QStringLiteral("Orientation"),
                     [&] { store.setOrientation({f.id}, Orientation(value.toInt())); });
        return true;
    default: return commitTypedCell(f, column, value.toString());
    }
}

QStringList PatchTableModel::mimeTypes() const { return {QStringLiteral("text/plain")}; }

// Qt passes one index per selected cell, so a selected row turns up once for every column. The set
// keeps one entry per row and the sort restores table order: cells in rows 4, 2 and 2 give the ids
// of row 2 and then row 4, one to a line. The caller owns the returned object.
QMimeData* PatchTableModel::mimeData(const QModelIndexList& indexes) const {
    std::set<int> seen;
    QStringList texts;
    std::vector<int> order;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && seen.insert(i.row()).second) order.push_back(i.row());
    std::sort(order.begin(), order.end());
    for (int row : order) texts << rows[size_t(row)].id.toString(QUuid::WithoutBraces);
    auto* data = new QMimeData;
    data->setText(texts.join(QLatin1Char('\n')));
    return data;
}

// Plain text can come from other programs too, so lines that don't parse as ids are skipped. A
// blank line parses to a null id and goes the same way.
std::vector<QUuid> PatchTableModel::droppedIDs(const QStringList& texts) {
    std::vector<QUuid> ids;
    for (const QString& t : texts) {
        const QUuid id = QUuid::fromString(t.trimmed());
        if (!id.isNull()) ids.push_back(id);
    }
    return ids;
}

// The drop position plays no part; only the reorders flag and the presence of text count.
bool PatchTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const {
    return reorders && data && data->hasText();
}

bool PatchTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                   const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    const std::vector<QUuid> ids = droppedIDs(data->text().split(QLatin1Char('\n')));
    if (ids.empty()) return false;
    // Qt gives row -1 when the drop isn't between two rows. It then counts as before the parent's
    // row or, with no parent, after the last one: in a table of 5 rows that is 5, which is why the
    // clamp allows rows.size() itself.
    int at = row >= 0 ? row : parent.isValid() ? parent.row() : int(rows.size());
    at = std::clamp(at, 0, int(rows.size()));
    if (renumber) renumber(ids, at);
    // The rows come back from the store; nothing is moved here.
    return false;
}

}  // namespace lumora::patch
