/*
 * Builds the length, section and end-point rows for one rigging member. The member passed in only
 * supplies first values and decides which fields appear; the handlers keep the store and the id
 * and write there when a value is entered or picked. The layouts and widgets come back without a
 * parent, for the caller to place. TrussEditor trims the length and section rows, counting on a
 * caption first and a stretch last.
 */
#include "ui/stage/TrussFields.h"

#include <cmath>
#include <functional>
#include <optional>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "store/ShowStore.h"
#include "ui/stage/TrussRules.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

// One section size typed in inches or centimetres.
class SectionField : public QLineEdit {
public:
    // Shows a value held in meters as text in the chosen unit, and calls set only for a value that
    // can be read and differs from the one held.
    SectionField(double meters, LengthUnit unit, std::function<void(double)> set)
        : meters(meters), unit(unit), set(std::move(set)) {
        setFont(Fonts::monospacedDigits(12.5));
        setFixedWidth(52);
        setText(trusscard::sectionText(meters, unit));
        connect(this, &QLineEdit::editingFinished, this, [this] {
            // The constructor's parameters share the members' names, so the members need this-> in
            // here.
            const std::optional<double> typed = trusscard::sectionParse(text(), this->unit);
            if (typed && std::abs(*typed - this->meters) > 1e-9) {
                // Updated before set is called. Return and the later loss of focus can both end an
                // edit, and the second then finds no difference and writes nothing. Going from 0.3
                // to 0.4, the first difference is 0.1 and the second is 0.
                this->meters = *typed;
                this->set(*typed);
            }
            // Runs in either case: an accepted value is shown in the standard form, and text that
            // can't be read gives way to the last value held.
            setText(trusscard::sectionText(this->meters, this->unit));
        });
    }

private:
    double meters;
    LengthUnit unit;
    std::function<void(double)> set;
};

}  // namespace

QLabel* trussCaption(const QString& text, double size) {
    return Kit::text(text, Fonts::system(size), Color::textSecondary(), nullptr);
}

QToolButton* trussSymbolButton(const QString& symbol, const QString& tip) {
    auto* b = new QToolButton;
    b->setIcon(QIcon(Icons::pixmap(symbol, Color::textPrimary(), 32)));
    b->setIconSize(QSize(14, 14));
    b->setToolTip(tip);
    return b;
}

QToolButton* trussPullDown(const QString& tip) {
    auto* b = trussSymbolButton(QStringLiteral("chevron.down"), tip);
    b->setAutoRaise(true);
    b->setPopupMode(QToolButton::InstantPopup);
    // The icon is already an arrow, so Qt's own menu arrow is hidden.
    b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // setMenu does not take ownership; as a child of the button the menu is deleted with it.
    b->setMenu(new QMenu(b));
    return b;
}

QHBoxLayout* trussLengthRow(ShowStore* store, const Truss& truss, LengthUnit unit) {
    const QUuid id = truss.id;
    auto* lengthRow = new QHBoxLayout;
    lengthRow->setSpacing(6);
    lengthRow->addWidget(trussCaption(QStringLiteral("Length")));
    auto* length = new LengthField(truss.length(), 2, unit, [store, id](double v) { store->setTrussLength(id, v); });
    length->setObjectName(QStringLiteral("trussLength"));
    length->setFixedWidth(unit == LengthUnit::imperial ? 62 : 68);
    length->setToolTip(QStringLiteral("Stretches or shortens it about its middle, so a centered one stays centered"));
    lengthRow->addWidget(length);
    // Members with no stock lengths get no menu. Each action copies its own entry, because the
    // list ends with this block.
    if (const std::vector<Truss::StockLength> stock = truss.strutLengths(); !stock.empty()) {
        auto* lengths = trussPullDown(QStringLiteral("The lengths strut is sold in (10' and 20' sticks) and usually cut to, about its middle"));
        lengths->setObjectName(QStringLiteral("strutLengths"));
        for (const Truss::StockLength& s : stock)
            lengths->menu()->addAction(trusscard::stockLengthTitle(s, unit), lengths,
                                       [store, id, s] { store->setTrussLength(id, s.meters); });
        lengthRow->addWidget(lengths);
    }
    lengthRow->addStretch(1);
    return lengthRow;
}

QHBoxLayout* trussSectionRow(ShowStore* store, const Truss& truss, LengthUnit unit) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(trussCaption(QStringLiteral("Size")));
    const QUuid id = truss.id;
    // setTrussSection takes the height before the size; this field passes no height.
    auto* size = new SectionField(truss.size, unit, [store, id](double v) { store->setTrussSection(id, std::nullopt, v); });
    size->setObjectName(QStringLiteral("trussSize"));
    size->setToolTip(trusscard::sizeTip(truss.kind));
    row->addWidget(size);
    row->addWidget(trussCaption(trusscard::sectionUnit(unit), 12.5));
    if (hasHeight(truss.kind)) {
        row->addWidget(trussCaption(QStringLiteral("×")));
        // A member without a height of its own shows its size here, so a size of 0.3 with no
        // height reads as a square section.
        auto* height = new SectionField(truss.height.value_or(truss.size), unit, [store, id](double v) {
            // The size is read when the height is entered, not when the row is built. If the size
            // went from 0.3 to 0.4 in between, a height of 0.5 is stored with 0.4; a captured size
            // would bring 0.3 back.
            if (const Truss* now = store->truss(id)) store->setTrussSection(id, v, now->size);
        });
        height->setObjectName(QStringLiteral("trussHeight"));
        height->setToolTip(trusscard::heightTip(truss.isVertical()));
        row->addWidget(height);
        row->addWidget(trussCaption(trusscard::sectionUnit(unit), 12.5));
    }
    auto* sizes = trussPullDown(trusscard::sizesMenuTip(truss.kind));
    sizes->setObjectName(QStringLiteral("trussSizes"));
    for (const trusscard::SectionChoice& c : trusscard::sectionChoices(truss.kind, unit))
        sizes->menu()->addAction(c.title, sizes, [store, id, c] { store->setTrussSection(id, c.height, c.size); });
    row->addWidget(sizes);
    row->addStretch(1);
    return row;
}

// Returns a widget, not a bare layout, so that the whole row has one name and one tooltip.
QWidget* trussEndRow(ShowStore* store, const Truss& truss, bool start, LengthUnit unit) {
    auto* box = new QWidget;
    box->setObjectName(start ? QStringLiteral("trussFrom") : QStringLiteral("trussTo"));
    box->setToolTip((unit == LengthUnit::imperial ? QStringLiteral("Feet") : QStringLiteral("Meters")) +
                    QStringLiteral(" from center stage on the deck: x to the audience’s right, y up, z toward the audience"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = trussCaption(start ? QStringLiteral("From") : QStringLiteral("To"));
    label->setFixedWidth(38);
    row->addWidget(label);
    const Vec3 point = start ? truss.start : truss.end;
    const QUuid id = truss.id;
    // The axis number picks the letter, the coordinate and the object name alike: 1 gives y in
    // each.
    for (int axis = 0; axis < 3; ++axis) {
        row->addWidget(trussCaption(QString(QChar(u'x' + axis)), 12.5));
        const double value = axis == 0 ? point.x : axis == 1 ? point.y : point.z;
        auto* field = new LengthField(value, 2, unit, [store, id, start, axis](double v) {
            const Truss* now = store->truss(id);
            if (!now) return;
            // The whole member is stored, so the edit starts from the store's present copy. With a
            // start of (-2, 4, 0), entering 5 for y stores (-2, 5, 0), and changes made since the
            // row was built are kept.
            Truss edited = *now;
            Vec3& p = start ? edited.start : edited.end;
            (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
            store->storeTruss(edited);
        }, box);
        // Both end rows use the names x, y and z, so a search by name has to begin at trussFrom or
        // trussTo.
        field->setObjectName(QStringLiteral("xyz").mid(axis, 1));
        field->setShowsUnit(false);
        field->setFixedWidth(unit == LengthUnit::imperial ? 62 : 56);
        row->addWidget(field);
    }
    row->addStretch(1);
    return box;
}

}  // namespace lumora
