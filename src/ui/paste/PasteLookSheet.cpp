/*
 * Runs the dialog that picks one part of the copied look and pastes it onto the targets of its
 * request. Clicks, arrows and letters change the pick and end in refresh(), which asks the store
 * about each part again and rewrites rows, texts and button. Double click, Return and the Paste
 * button meet in pastePicked(), which hands the pick to the store and closes the dialog. The rows
 * paint themselves and report clicks by signal, but hold just the state that refresh() gives them.
 * Store changes lead to refresh() too, so an open dialog keeps up.
 */
#include "ui/paste/PasteLookSheet.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QBrush>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/paste/PasteTexts.h"

namespace lumora {

namespace {

QColor sheetColor(const RGB& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b)); }

}  // namespace

PastePartRow::PastePartRow(ShowStore& s, PastePart part, QWidget* parent) : QWidget(parent), store(s), part_(part) {
    setMinimumHeight(30);
}

QSize PastePartRow::sizeHint() const { return {344, 30}; }

void PastePartRow::setState(bool on, const std::optional<QString>& problem) {
    lit = on;
    problem_ = problem;
    setToolTip(problem.value_or(QString()));
    update();
}

// Paints from left to right: highlight, symbol, label, then what the part would carry in a column
// 180 wide at the right. Colour with a look copied draws a bar or dots there and returns early;
// otherwise the text comes from PasteTexts::preview.
void PastePartRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(problem_ ? 0.4 : 1.0);
    if (lit) {
        p.setPen(Qt::NoPen);
        p.setBrush(Color::withOpacity(Color::accent(), 0.75));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QColor ink = lit ? QColor(Qt::white) : Color::textPrimary();
    const QColor dim = lit ? QColor(255, 255, 255, 217) : Color::textSecondary();
    const QPixmap icon = Icons::pixmap(symbol(part_), lit ? QColor(Qt::white) : Color::textSecondary(), 36);
    p.drawPixmap(QRectF(8, (height() - 18) / 2.0, 18, 18), icon, QRectF(icon.rect()));
    p.setPen(ink);
    p.setFont(Fonts::system(15, lit ? QFont::DemiBold : QFont::Normal));
    p.drawText(QRect(34, 0, width() - 42, height()), Qt::AlignVCenter | Qt::AlignLeft, label(part_));

    const QRect right(width() - 8 - 180, 0, 180, height());
    if (part_ == PastePart::color && store.copied()) {
        const auto& sources = store.copied()->sources;
        // The bar stands for the gradient of a single source; several sources get one dot each, up
        // to six, even if they have gradients.
        if (sources.size() == 1 && sources.front().state.gradient) {
            const QRectF bar(right.right() - 46, (height() - 12) / 2.0, 46, 12);
            QLinearGradient g(bar.topLeft(), bar.topRight());
            const auto& stops = sources.front().state.gradient->fill.stops;
            // Stops are spread evenly, so three land at 0, 0.5 and 1. A single stop goes to 0, as
            // the division would be 0 by 0.
            for (size_t i = 0; i < stops.size(); ++i)
                g.setColorAt(stops.size() == 1 ? 0 : double(i) / double(stops.size() - 1), sheetColor(stops[i]));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(bar, 3, 3);
            return;
        }
        const int dots = int(std::min<size_t>(sources.size(), 6));
        for (int i = 0; i < dots; ++i) {
            // Dots are placed back from the right edge, 14 apart: with three, the first starts 28
            // to the left of the last.
            const QRectF dot(right.right() - 11 - (dots - 1 - i) * 14, (height() - 11) / 2.0, 11, 11);
            p.setPen(QPen(QColor(0, 0, 0, 102), 0.5));
            p.setBrush(sheetColor(sources[size_t(i)].state.color));
            p.drawEllipse(dot);
        }
        return;
    }
    p.setPen(dim);
    p.setFont(Fonts::monospacedDigits(12.5));
    p.drawText(right, Qt::AlignVCenter | Qt::AlignRight, PasteTexts::preview(store, part_));
}

// A dimmed row takes the press without a signal, so a part with a problem cannot be picked by
// mouse.
void PastePartRow::mousePressEvent(QMouseEvent*) {
    if (!problem_) emit clicked(part_);
}

void PastePartRow::mouseDoubleClickEvent(QMouseEvent*) {
    if (!problem_) emit doubleClicked(part_);
}

// picked_ is worked out from request_, not from the moved-from argument, so request_ must stay
// declared before picked_ in the class.
PasteLookSheet::PasteLookSheet(ShowStore& s, PasteRequest request, QWidget* parent)
    : QDialog(parent), store(s), request_(std::move(request)), picked_(PasteTexts::firstOffered(s, request_.targets)) {
    setWindowTitle(QStringLiteral("Paste Attribute"));
    setFixedWidth(380);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::panel());
    setPalette(pal);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    auto* head = new QVBoxLayout;
    head->setSpacing(2);
    header_ = new QLabel(this);
    header_->setFont(Fonts::system(18.75, QFont::DemiBold));
    source_ = new QLabel(this);
    source_->setFont(Fonts::system(13.75));
    QPalette muted = source_->palette();
    muted.setColor(QPalette::WindowText, Color::textSecondary());
    source_->setPalette(muted);
    head->addWidget(header_);
    head->addWidget(source_);
    column->addLayout(head);

    auto* list = new QWidget(this);
    list->setAutoFillBackground(false);
    list->setAttribute(Qt::WA_StyledBackground);
    list->setStyleSheet(QStringLiteral("background: rgba(31,43,54,128); border-radius: 8px;"));
    auto* rowsLayout = new QVBoxLayout(list);
    rowsLayout->setContentsMargins(6, 6, 6, 6);
    rowsLayout->setSpacing(2);
    for (PastePart part : allPasteParts) {
        if (part == PastePart::everything) {
            rowsLayout->addSpacing(3);
            auto* line = new QFrame(list);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: #2A3846;"));
            rowsLayout->addWidget(line);
            rowsLayout->addSpacing(3);
        }
        auto* row = new PastePartRow(store, part, list);
        // The list's style sheet has no selector and so reaches its children; this one keeps that
        // background off the row.
        row->setStyleSheet(QStringLiteral("background: transparent;"));
        rows.push_back(row);
        rowsLayout->addWidget(row);
        connect(row, &PastePartRow::clicked, this, [this](PastePart p) {
            setPicked(p);
            // Brings the keyboard back to the sheet, so arrows and letters work after a click.
            setFocus();
        });
        connect(row, &PastePartRow::doubleClicked, this, [this](PastePart p) {
            setPicked(p);
            pastePicked();
        });
    }
    column->addWidget(list);

    auto* foot = new QHBoxLayout;
    footer_ = new QLabel(this);
    footer_->setFont(Fonts::system(12.5));
    footer_->setPalette(muted);
    footer_->setWordWrap(true);
    footer_->setMaximumHeight(QFontMetrics(footer_->font()).lineSpacing() * 2 + 2);
    foot->addWidget(footer_, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    paste_ = new QPushButton(QStringLiteral("Paste"), this);
    paste_->setDefault(true);
    // Keeps Cancel from becoming the default button when it gets the focus.
    cancel->setAutoDefault(false);
    foot->addWidget(cancel);
    foot->addWidget(paste_);
    column->addLayout(foot);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(paste_, &QPushButton::clicked, this, &PasteLookSheet::pastePicked);
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        using F = ShowStore::Field;
        // A change of keys matters because the note names the shortcut for pasting again.
        if (f == F::copied || f == F::locked || f == F::show || f == F::selection || f == F::keys) refresh();
    });
    setFocusPolicy(Qt::StrongFocus);
    // Comes last because it writes to the labels, rows and button made above.
    refresh();
}

PastePartRow* PasteLookSheet::row(PastePart part) const {
    for (PastePartRow* r : rows)
        if (r->part() == part) return r;
    return nullptr;
}

std::vector<PastePart> PasteLookSheet::offeredParts() const { return PasteTexts::offeredParts(store, request_.targets); }

void PasteLookSheet::setPicked(PastePart part) {
    picked_ = part;
    refresh();
}

// Steps through the offered parts alone and stops at the ends: with three offered and the third
// picked, +1 stays on the third. A pick that is no longer offered moves to the first one,
// whichever the direction.
void PasteLookSheet::movePick(int step) {
    const std::vector<PastePart> offered = offeredParts();
    if (offered.empty()) return;
    const auto at = std::find(offered.begin(), offered.end(), picked_);
    if (at == offered.end()) {
        setPicked(offered.front());
        return;
    }
    const int i = std::clamp(int(at - offered.begin()) + step, 0, int(offered.size()) - 1);
    setPicked(offered[size_t(i)]);
}

bool PasteLookSheet::pickByLetters(const QString& typed) {
    std::vector<PastePart> matching;
    for (PastePart p : offeredParts())
        if (label(p).toLower().startsWith(typed.toLower())) matching.push_back(p);
    if (matching.empty()) return false;
    const auto at = std::find(matching.begin(), matching.end(), picked_);
    // Takes the match after the current pick and wraps round: with two matches and the second
    // picked, (1 + 1) % 2 gives the first. A lone match stays picked.
    setPicked(at == matching.end() ? matching.front() : matching[size_t(at - matching.begin() + 1) % matching.size()]);
    return true;
}

QString PasteLookSheet::note() const { return PasteTexts::note(store, request_.targets, picked_); }

QString PasteLookSheet::headerText() const { return QStringLiteral("Paste onto ") + PasteTexts::targetName(store, request_.targets); }

QString PasteLookSheet::sourceText() const {
    return QStringLiteral("From ") + (store.copied() ? store.copied()->name() : QStringLiteral("nothing"));
}

QString PasteLookSheet::footerText() const { return store.pasteProblem(picked_, request_.targets).value_or(note()); }

void PasteLookSheet::pastePicked() {
    // Return and double click get here without the Paste button, so its disabled state alone would
    // not stop a part that cannot be pasted.
    if (store.pasteProblem(picked_, request_.targets)) return;
    store.setPickedPaste(picked_);
    store.paste(picked_, request_.targets);
    accept();
}

// Leaves picked_ alone even when the store now refuses it: then no row is lit, the footer gives
// the reason and the button is off, until the part can be pasted again or another is picked.
void PasteLookSheet::refresh() {
    header_->setText(headerText());
    source_->setText(sourceText());
    for (PastePartRow* r : rows) {
        const std::optional<QString> problem = store.pasteProblem(r->part(), request_.targets);
        r->setState(!problem && r->part() == picked_, problem);
    }
    footer_->setText(footerText());
    paste_->setEnabled(!store.pasteProblem(picked_, request_.targets));
}

void PasteLookSheet::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Up: movePick(-1); return;
    case Qt::Key_Down: movePick(+1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: pastePicked(); return;
    case Qt::Key_Escape: reject(); return;
    default: break;
    }
    // Keys without text, such as Shift, must not reach front(), which needs a non-empty string. A
    // letter that matches no offered label goes on to QDialog.
    if (!e->text().isEmpty() && e->text().front().isLetter() && pickByLetters(e->text())) return;
    QDialog::keyPressEvent(e);
}

}  // namespace lumora
