/*
 * Shows a modal dialog that takes a few colours from a picture or a backdrop, lists which units
 * would get them, and hands them to the store when confirmed. The constructor builds the fixed
 * frame, draws the body in its reading state and then starts read(). The colours arrive through
 * setColors(), at once or from the store's callback, and the first set is kept. Later changes pass
 * through refresh(), which asks the store for the assignments again, rebuilds the body if what it
 * shows has changed, and updates the button. colour() refreshes once more before applying.
 */
#include "ui/media/BackdropPaletteSheet.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/PaletteSource.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/WidgetKit.h"
#include "ui/media/PaletteSheetTexts.h"

namespace lumora {

namespace {

// The components are fractions, with 1.0 as full intensity, not values up to 255.
QColor paletteSheetColor(const RGB& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b)); }

// A filled circle of one colour, outlined faintly when large enough to need it.
class PaletteDot : public QWidget {
public:
    PaletteDot(const RGB& color, int size, bool outlined, QWidget* parent)
        : QWidget(parent), color(paletteSheetColor(color)), outlined(outlined) {
        // A fixed size keeps a layout from stretching the circle into an ellipse.
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(outlined ? QPen(QColor(255, 255, 255, 64), 1) : Qt::NoPen);
        p.setBrush(color);
        // The half-pixel inset keeps the one-pixel pen inside the widget: a 26-pixel dot draws a
        // 25-pixel ellipse, and the pen fills the rest.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor color;
    bool outlined;
};

// The units' list on its rounded, raised ground.
class PaletteUnitsBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Color::withOpacity(Color::raised(), 0.6));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

QLabel* wrapped(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    QLabel* label = Kit::text(text, Fonts::system(size, weight), color, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Keeps a reference to the store, which must outlive the sheet, but owns its copy of the request.
BackdropPaletteSheet::BackdropPaletteSheet(ShowStore& s, PaletteRequest request, QWidget* parent)
    : QDialog(parent), store(s), request_(std::move(request)) {
    setWindowTitle(PaletteSheetTexts::title(request_.name));
    setModal(true);
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    // The dialog follows the layout's size hint, so its height changes with each rebuilt body and
    // the user can't resize it. Its 460 pixels of width are the 420 of the title and the body plus
    // two margins of 20.
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* title = Kit::text(PaletteSheetTexts::title(request_.name), Fonts::system(18.75, QFont::DemiBold),
                            Color::textPrimary(), this);
    title->setWordWrap(true);
    title->setFixedWidth(420);
    column->addWidget(title);
    // The changing part has a holder of its own, so rebuildBody() can empty it without touching
    // the title or the buttons.
    auto* bodyHolder = new QWidget(this);
    bodyHolder->setFixedWidth(420);
    body = new QVBoxLayout(bodyHolder);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    column->addWidget(bodyHolder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default: without this, Cancel would become the button
    // Return presses whenever it had the focus.
    cancel_->setAutoDefault(false);
    colour_ = new QPushButton(this);
    colour_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(colour_);
    column->addLayout(buttons);
    // Escape rejects the dialog as the cancel action; Return presses the default button.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(colour_, &QPushButton::clicked, this, &BackdropPaletteSheet::colour);
    // The units follow the rig, the groups, Blind and the lock while the sheet is open.
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        using F = ShowStore::Field;
        // A field outside this list does not reach refresh(), so anything new that the
        // assignments, the destination or the button depend on has to be added here.
        if (f == F::show || f == F::blind || f == F::locked || f == F::blindSceneID || f == F::blindPresetID) refresh();
    });
    // The reading state is drawn first, because read() can call setColors() before it returns, as
    // it does for a backdrop with swatches of its own.
    refresh();
    read();
}

// Picks the source of the colours: a media hash goes to the store's reader, a backdrop uses its
// own swatches if it has some, and otherwise its media asset. Each path is meant to end in
// setColors().
void BackdropPaletteSheet::read() {
    const auto fromMedia = [this](const QString& sha256) {
        // The callback holds a guarded pointer instead of this; it turns null when the sheet is
        // destroyed.
        QPointer<BackdropPaletteSheet> self(this);
        // The read belongs to the sheet: an answer after it closed goes nowhere.
        store.loadPalette(sha256, [self](std::vector<PaletteSwatch> swatches) {
            if (self) self->setColors(paletteColors(std::move(swatches), kColorCount));
        });
    };
    if (const auto* sha = std::get_if<QString>(&request_.source)) {
        fromMedia(*sha);
        return;
    }
    const Backdrop& backdrop = std::get<Backdrop>(request_.source);
    std::vector<PaletteSwatch> own = ShowStore::backdropSwatches(backdrop);
    if (!own.empty()) {
        setColors(paletteColors(std::move(own), kColorCount));
    } else if (backdrop.media.asset) {
        fromMedia(*backdrop.media.asset);
    } else {
        // An empty set is still an answer: it ends the reading state and brings up the remark that
        // there are no colours.
        setColors({});
    }
}

void BackdropPaletteSheet::setColors(std::vector<RGB> colors) {
    if (colors_) return;  // read once while the sheet stays open
    colors_ = std::move(colors);
    // Forces a rebuild. Going from no answer to an empty set leaves the assignments empty both
    // times, so the comparison in refresh() alone would leave the reading line standing.
    built = false;
    refresh();
}

// Worked out anew from the store on each call, so it can differ from shownAssignments until the
// next refresh().
std::vector<PaletteAssignment> BackdropPaletteSheet::assignments() const {
    if (!colors_) return {};
    return store.paletteUnits(*colors_, request_.target);
}

QString BackdropPaletteSheet::destinationText() const {
    return PaletteSheetTexts::destinationLine(request_.target, store.blind().has_value(), store.paletteTargetName(request_.target));
}

QString BackdropPaletteSheet::remarkText() const { return remark ? remark->text() : QString(); }

// Brings the sheet in line with the store; it can be called at any time, since an unchanged body
// is left as it is.
void BackdropPaletteSheet::refresh() {
    const std::vector<PaletteAssignment> now = assignments();
    const bool blind = store.blind().has_value();
    const QString targetName = store.paletteTargetName(request_.target);
    // The destination line names Blind and the target, so a change in either needs a rebuild even
    // when the assignments are equal.
    if (!built || now != shownAssignments || shownBlind != blind || targetName != shownTargetName) {
        // These are stored before the rebuild because rebuildBody() reads shownAssignments instead
        // of asking the store again.
        shownAssignments = now;
        shownBlind = blind;
        shownTargetName = targetName;
        rebuildBody();
        built = true;
    }
    colour_->setText(PaletteSheetTexts::buttonLabel(request_.target, blind));
    // The lock is not part of the comparison above, so the button is set on every pass; a change
    // of the lock alone switches it without rebuilding the body.
    colour_->setEnabled(!now.empty() && !store.locked());
}

void BackdropPaletteSheet::rebuildBody() {
    // takeAt() hands the layout item over to this code, which has to delete it. The widget belongs
    // to the holder, not to the item, and so is deleted separately, once control is back in the
    // event loop.
    while (QLayoutItem* item = body->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) w->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    // Both labels are about to be deleted. A null remark is also how remarkText() knows that there
    // is nothing to report.
    remark = nullptr;
    destination = nullptr;
    QWidget* holder = body->parentWidget();
    const QColor muted = Color::textSecondary();
    if (!colors_) {
        auto* row = new QWidget(holder);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new Spinner(Spinner::small, row), 0, Qt::AlignVCenter);
        remark = Kit::text(QStringLiteral("Reading its colours…"), Fonts::system(13.75), muted, row);
        line->addWidget(remark, 0, Qt::AlignVCenter);
        line->addStretch(1);
        body->addWidget(row);
        return;
    }
    if (colors_->empty()) {
        remark = wrapped(QStringLiteral("It has no colours to give the lights: it’s dark all over, or its colours couldn’t be read."),
                         13.75, QFont::Normal, muted, holder);
        body->addWidget(remark);
        return;
    }
    auto* swatches = new QWidget(holder);
    auto* swatchRow = new QHBoxLayout(swatches);
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(8);
    for (size_t k = 0; k < colors_->size(); ++k) {
        auto* dot = new PaletteDot((*colors_)[k], 26, true, swatches);
        // Swatches are numbered from 1 for the reader, so index 0 is announced as 1.
        dot->setToolTip(PaletteSheetTexts::swatchHelp(int(k) + 1, (*colors_)[k]));
        swatchRow->addWidget(dot, 0, Qt::AlignVCenter);
    }
    swatchRow->addStretch(1);
    body->addWidget(swatches);

    if (!shownAssignments.empty()) {
        auto* box = new PaletteUnitsBox(holder);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(10, 10, 10, 10);
        rows->setSpacing(4);
        for (const PaletteAssignment& a : shownAssignments) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(new PaletteDot(a.color, 12, false, box), 0, Qt::AlignVCenter);
            row->addWidget(Kit::text(a.unit.name, Fonts::system(13.75), Color::textPrimary(), box), 0, Qt::AlignVCenter);
            row->addWidget(Kit::text(PaletteSheetTexts::unitCount(a.unit), Fonts::system(12.5), muted, box), 0, Qt::AlignVCenter);
            row->addStretch(1);
            rows->addLayout(row);
        }
        body->addWidget(box);
    } else {
        remark = wrapped(QStringLiteral("No lights here make colour: dimmers, hazers and house lights are left alone."), 13.75,
                         QFont::Normal, muted, holder);
        body->addWidget(remark);
    }
    body->addWidget(wrapped(QStringLiteral("Each group takes a colour, the lit ones first and the bigger before the smaller, round "
                                           "again when there are more groups than colours; lights in no group go by type. Levels "
                                           "stay as they are. Lights without colour, house lights and lights taking their colour "
                                           "from the screen are left alone."),
                            12.5, QFont::Normal, muted, holder));
    // The destination appears only when there are colours; the two early returns above leave it
    // null.
    destination = wrapped(destinationText(), 12.5, QFont::DemiBold, Color::warning(), holder);
    body->addWidget(destination);
}

// Refreshes first, so that the check below judges the store as it is now and not as it was at the
// last signal. The check matters because this can also be called without a click.
void BackdropPaletteSheet::colour() {
    refresh();
    if (!colour_->isEnabled() || !colors_) return;
    // Passes the colours, not the listed assignments, so the store gets no list of units from
    // here.
    store.applyPalette(*colors_, request_.name, request_.target);
    accept();
}

}  // namespace lumora
