/*
 * Draws a strip of live pictures, one per enabled output of the show. A change to the link or to
 * the show field runs refresh(), which sets the strip's visibility and calls rebuild() when the
 * enabled outputs differ from built_. rebuild() makes the cells and notes them in cellViews_;
 * updateDots() then colours their dots from the link's health without touching the pictures. With
 * a null link or store the strip stays hidden.
 */
#include "ui/screens/OutputPicturesRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "screens/VistrelLink.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/screens/LiveOutputPicture.h"
#include "ui/screens/OutputStates.h"

namespace lumora {

namespace {

// Twice the pixels at a device pixel ratio of 2 lets the painter work in points: a side of 5 gives
// 10 x 10 pixels, drawn as a 5-point circle.
QPixmap stateDot(const QColor& color, int side) {
    QPixmap dot(side * 2, side * 2);
    dot.setDevicePixelRatio(2);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, side, side));
    return dot;
}

QLabel* rowText(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Color::textSecondary());
    label->setPalette(p);
    return label;
}

}  // namespace

OutputPicturesRow::OutputPicturesRow(VistrelLink* link, ShowStore* store, QWidget* parent)
    : QWidget(parent), link_(link), store_(store) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The row itself stays in its place; only what it holds comes and goes.
    body_ = new QWidget(this);
    outer->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(rowText(heading(), Fonts::system(12.5, QFont::DemiBold), body_));
    scroll_ = new QScrollArea(body_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    // The strip gets its layout before setWidget(), as QScrollArea requires; the scroll area then
    // owns it.
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    cells_ = new QHBoxLayout(strip);
    cells_->setContentsMargins(0, 0, 0, 0);
    cells_->setSpacing(8);
    cells_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->setWidget(strip);
    column->addWidget(scroll_);
    output_states::onLinkChange(link, this, [this] { refresh(); });
    if (store) connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) refresh();
    });
    // Must come last: refresh() uses body_, cells_ and scroll_.
    refresh();
}

std::vector<ScreenOutput> OutputPicturesRow::shownOutputs(const ScreenLayout& layout) {
    std::vector<ScreenOutput> out;
    for (const auto& o : layout.outputs)
        if (o.enabled) out.push_back(o);
    return out;
}

// Hiding also drops the cells, and the emptied built_ makes the next showing build them again.
// While the enabled outputs stay equal, a change in health reaches updateDots() alone.
void OutputPicturesRow::refresh() {
    const std::vector<ScreenOutput> outputs = store_ ? shownOutputs(store_->show().screens) : std::vector<ScreenOutput>{};
    showing_ = link_ && link_->status().kind() == VistrelLink::Status::Kind::connected && !outputs.empty();
    // Done before rebuild(), which asks body_ whether new cells are to be shown at once.
    body_->setVisible(showing_);
    // Cells are made again only when the outputs change, so the pictures' watches last.
    if (!showing_) {
        if (!built_.empty()) {
            built_.clear();
            rebuild();
        }
        return;
    }
    if (outputs != built_) {
        built_ = outputs;
        rebuild();
    }
    updateDots();
}

void OutputPicturesRow::rebuild() {
    // Cleared first, because its raw pointers lead into the cells deleted next. A layout item does
    // not own its widget, so both are deleted.
    cellViews_.clear();
    while (QLayoutItem* item = cells_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int tallest = 0;
    for (const ScreenOutput& output : built_) {
        auto* cell = new QWidget;
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        const double ratio = output_states::pictureRatio(output.size);
        auto* picture = new LiveOutputPicture(link_, output, false, new PicturePlaceholder(ratio), cell);
        // Width follows the ratio: 1920 x 1080 gives 44 x 1.778 = 78.2, so 78 points. An output of
        // zero width still gets 1.
        picture->setFixedSize(std::max(1, int(std::lround(kPictureHeight * ratio))), kPictureHeight);
        stack->addWidget(picture, 0, Qt::AlignLeft);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addStretch(1);
        auto* dot = new QLabel(cell);
        line->addWidget(dot, 0, Qt::AlignVCenter);
        QLabel* name = rowText(outsideName(output.name), Fonts::system(11.25), cell);
        // A portrait output of 1080 x 1920 has a picture 25 points wide; its name may still take
        // 60.
        name->setMaximumWidth(std::max(picture->width(), 60));
        line->addWidget(name, 0, Qt::AlignVCenter);
        line->addStretch(1);
        stack->addLayout(line);
        cells_->addWidget(cell, 0, Qt::AlignTop);
        // At once, not when the layout gets round to it: its pictures are watched from their showing.
        if (body_->isVisible()) cell->show();
        cellViews_.push_back({picture, dot, output.id});
        tallest = std::max(tallest, cell->sizeHint().height());
    }
    // With the scroll bars off, a cell taller than this would be cut. With no cells the height is
    // 0.
    scroll_->setFixedHeight(tallest);
}

void OutputPicturesRow::updateDots() {
    for (const Cell& cell : cellViews_) {
        const auto* reported = reportedNow(cell.id);
        // An output that health does not list gets no dot, not a colour that would claim a state.
        cell.dot->setVisible(reported != nullptr);
        if (reported) cell.dot->setPixmap(stateDot(output_states::color(reported->state), 5));
    }
}

const VistrelHealth::Output* OutputPicturesRow::reportedNow(const QString& id) const {
    return link_ ? output_states::reported(link_->health(), id) : nullptr;
}

// The pointers hold until the next rebuild(), which deletes the cells.
std::vector<LiveOutputPicture*> OutputPicturesRow::pictures() const {
    std::vector<LiveOutputPicture*> out;
    for (const Cell& c : cellViews_) out.push_back(c.picture);
    return out;
}

std::vector<std::optional<QColor>> OutputPicturesRow::dotColors() const {
    std::vector<std::optional<QColor>> out;
    for (const Cell& c : cellViews_) {
        const auto* reported = reportedNow(c.id);
        out.push_back(reported ? std::optional<QColor>(output_states::color(reported->state)) : std::nullopt);
    }
    return out;
}

}  // namespace lumora
