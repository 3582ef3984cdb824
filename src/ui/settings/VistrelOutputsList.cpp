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

QLabel* outputDot(const QColor& color) {
    const int side = 7;
    QPixmap dot(side * 2, side * 2);
    dot.setDevicePixelRatio(2);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, side, side));
    p.end();
    auto* label = new QLabel;
    label->setPixmap(dot);
    label->setFixedSize(side, side);
    return label;
}

}  // namespace

VistrelOutputsList::VistrelOutputsList(VistrelLink* link, QWidget* parent) : QWidget(parent), link_(link) {
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    if (link) {
        connect(link, &VistrelLink::healthChanged, this, &VistrelOutputsList::refresh);
        connect(link, &VistrelLink::statusChanged, this, &VistrelOutputsList::refresh);
    }
    refresh();
}

void VistrelOutputsList::refresh() {
    removeAllLater(rows_);
    if (!link_) return;
    const auto lines = screens_texts::outputLines(link_->health(), link_->latestLayout());
    if (lines.empty()) {
        rows_->addWidget(helpText(screens_texts::noOutputs));
        return;
    }
    for (const auto& line : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(outputDot(output_states::color(line.state)), 0, Qt::AlignVCenter);
        QLabel* name = noteText(line.name, Color::textPrimary());
        name->setWordWrap(false);
        name->setFont(Fonts::system(13.75, QFont::Medium));
        row->addWidget(name);
        QLabel* state = helpText(line.stateText);
        state->setWordWrap(false);
        row->addWidget(state);
        row->addStretch(1);
        rows_->addLayout(row);
        if (line.detail) {
            QLabel* detail = helpText(*line.detail);
            detail->setContentsMargins(13, 0, 0, 0);
            rows_->addWidget(detail);
        }
    }
}

QStringList VistrelOutputsList::texts() const {
    QStringList out;
    for (QLabel* l : findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

}  // namespace lumora
