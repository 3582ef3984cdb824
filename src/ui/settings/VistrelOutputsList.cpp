/*
 * Keeps a list of labels in step with the outputs the link reports. Both link signals lead to
 * refresh, which fetches the current lines, trims or extends the kept rows to that count and then
 * writes the values that differ. Row i shows line i, so a row belongs to a position and not to a
 * particular output. With no link or no lines, one placeholder sentence shows instead.
 */
#include "ui/settings/VistrelOutputsList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "screens/VistrelLink.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/screens/OutputStates.h"
#include "ui/settings/ScreensTexts.h"
#include "ui/settings/SettingsForm.h"

namespace lumora {

using namespace settings_form;

namespace {

// The pixmap has 14 x 14 real pixels at ratio 2, so the painter works in 7 x 7 units and the dot
// stays sharp on dense screens.
QPixmap outputDot(const QColor& color) {
    const int side = 7;
    QPixmap dot(side * 2, side * 2);
    dot.setDevicePixelRatio(2);
    // A new pixmap has undefined content and must be cleared first.
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, side, side));
    return dot;
}

}  // namespace

VistrelOutputsList::VistrelOutputsList(VistrelLink* link, QWidget* parent) : QWidget(parent), link_(link) {
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    none_ = helpText(screens_texts::noOutputs);
    rows_->addWidget(none_);
    if (link) {
        connect(link, &VistrelLink::healthChanged, this, &VistrelOutputsList::refresh);
        connect(link, &VistrelLink::statusChanged, this, &VistrelOutputsList::refresh);
    }
    refresh();
}

void VistrelOutputsList::refresh() {
    const auto lines = link_ ? screens_texts::outputLines(link_->health(), link_->latestLayout())
                             : std::vector<screens_texts::OutputLine>{};
    none_->setVisible(lines.empty());
    // Rows are kept and filled again: health comes every few seconds with new frame rates, and the
    // outputs themselves seldom change.
    while (rowViews_.size() > lines.size()) {
        // Hidden at once, because deleteLater waits for the event loop. The detail label is a
        // child of the list, not of the line, so it is removed separately.
        Row gone = rowViews_.back();
        rowViews_.pop_back();
        gone.line->hide();
        gone.line->deleteLater();
        gone.detail->hide();
        gone.detail->deleteLater();
    }
    while (rowViews_.size() < lines.size()) {
        Row row;
        row.line = new QWidget(this);
        auto* layout = new QHBoxLayout(row.line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        row.dot = new QLabel(row.line);
        row.dot->setFixedSize(7, 7);
        layout->addWidget(row.dot, 0, Qt::AlignVCenter);
        row.name = noteText(QString(), Color::textPrimary(), row.line);
        row.name->setWordWrap(false);
        row.name->setFont(Fonts::system(13.75, QFont::Medium));
        layout->addWidget(row.name);
        row.state = helpText(QString(), row.line);
        row.state->setWordWrap(false);
        layout->addWidget(row.state);
        layout->addStretch(1);
        row.detail = helpText(QString(), this);
        // 13 is the dot's 7 plus the spacing of 6, which puts the detail under the name.
        row.detail->setContentsMargins(13, 0, 0, 0);
        rows_->addWidget(row.line);
        rows_->addWidget(row.detail);
        rowViews_.push_back(row);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        Row& row = rowViews_[i];
        // A new row starts at -1, so its dot is drawn on the first pass as long as no state has
        // that value.
        if (row.shownState != int(line.state)) {
            row.shownState = int(line.state);
            row.dot->setPixmap(outputDot(output_states::color(line.state)));
        }
        if (row.name->text() != line.name) row.name->setText(line.name);
        if (row.state->text() != line.stateText) row.state->setText(line.stateText);
        // Without a detail the old text stays in the hidden label.
        if (line.detail && row.detail->text() != *line.detail) row.detail->setText(*line.detail);
        row.detail->setVisible(line.detail.has_value());
        row.line->setVisible(true);
    }
}

// Goes by the hidden flags, so it works before the list is on screen.
QStringList VistrelOutputsList::texts() const {
    QStringList out;
    if (!none_->isHidden()) out << none_->text();
    for (const Row& row : rowViews_) {
        out << row.name->text() << row.state->text();
        if (!row.detail->isHidden()) out << row.detail->text();
    }
    return out;
}

}  // namespace lumora
