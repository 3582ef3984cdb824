#include "ui/busking/PaintPicker.h"

#include <algorithm>

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/busking/BuskTexts.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/BuskingTexts.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

QColor paintQColor(const RGB& c) { return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)), float(std::clamp(c.b, 0.0, 1.0))); }

RGB paintRGB(const QColor& c) { return RGB{c.redF(), c.greenF(), c.blueF()}; }

QString paintSwatchStyle(const QColor& fill, bool ringed) {
    return QStringLiteral("QToolButton { background: %1; border: %2px solid %3; border-radius: 4px; }")
        .arg(fill.name(), ringed ? QStringLiteral("2") : QStringLiteral("1"),
             ringed ? Color::accent().name() : Color::hairline().name());
}

// The colour pad: the colour now, large, with the library's colours to pick from and the system's
// colour dialog for any other.
QWidget* paintColorPad(const RGB& current, const std::function<void(const RGB&)>& pick, QWidget* below, QWidget* parent) {
    auto* pad = new QWidget(parent);
    auto* row = new QHBoxLayout(pad);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    auto* now = new QToolButton(pad);
    now->setFixedSize(64, 44);
    now->setStyleSheet(paintSwatchStyle(paintQColor(current), false));
    now->setToolTip(QStringLiteral("Another color…"));
    now->setAccessibleName(QStringLiteral("Color"));
    QObject::connect(now, &QToolButton::clicked, pad, [pad, current, pick] {
        const QColor c = QColorDialog::getColor(paintQColor(current), pad, QStringLiteral("Color"));
        if (c.isValid()) pick(paintRGB(c));
    });
    left->addWidget(now);
    if (below) left->addWidget(below);
    left->addStretch(1);
    row->addLayout(left);
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    const auto& library = busk::colorLibrary();
    for (size_t i = 0; i < library.size(); ++i) {
        auto* b = new QToolButton(pad);
        b->setFixedSize(24, 20);
        b->setStyleSheet(paintSwatchStyle(paintQColor(library[i].rgb), library[i].rgb == current));
        b->setToolTip(library[i].name);
        b->setAccessibleName(library[i].name);
        const RGB rgb = library[i].rgb;
        QObject::connect(b, &QToolButton::clicked, pad, [pick, rgb] { pick(rgb); });
        grid->addWidget(b, int(i / 8), int(i % 8));
    }
    auto* gridColumn = new QVBoxLayout;
    gridColumn->addLayout(grid);
    gridColumn->addStretch(1);
    row->addLayout(gridColumn);
    row->addStretch(1);
    pad->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return pad;
}

const std::vector<ColorGradient::Style>& paintStyles() {
    static const std::vector<ColorGradient::Style> styles{ColorGradient::Style::blend, ColorGradient::Style::bands,
                                                          ColorGradient::Style::alternate};
    return styles;
}

QString paintStyleText(ColorGradient::Style s) {
    switch (s) {
        case ColorGradient::Style::blend: return QStringLiteral("Blend");
        case ColorGradient::Style::bands: return QStringLiteral("Bands");
        case ColorGradient::Style::alternate: return QStringLiteral("Alternate");
    }
    return {};
}

}  // namespace

PaintPicker::PaintPicker(BuskDraft* draft, std::function<void()> edited, QWidget* parent)
    : QWidget(parent), draft(draft), edited(std::move(edited)), column(new QVBoxLayout(this)) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    setMaximumWidth(460);
    rebuild();
}

void PaintPicker::changed() {
    if (edited) edited();
    rebuild();
}

void PaintPicker::pick(const RGB& color) {
    if (draft->mode == BuskDraft::ColorMode::gradient) {
        if (draft->gradient.stops.empty()) return;  // nothing to colour until a stop exists
        draft->gradient.stops[size_t(std::min<int>(activeStop_, int(draft->gradient.stops.size()) - 1))] = color;
    } else {
        draft->color = color;
    }
    changed();
}

void PaintPicker::rebuild() {
    buskview::clearLayout(column);
    modes = new buskview::BuskSegments({label(BuskDraft::ColorMode::white), label(BuskDraft::ColorMode::color),
                                           label(BuskDraft::ColorMode::gradient)},
                                          int(draft->mode), this);
    modes->setMaximumWidth(316);
    modes->picked = [this](int i) {
        buskview::setDraftMode(*draft, BuskDraft::ColorMode(i));
        changed();
    };
    column->addWidget(modes);

    const auto pickColor = [this](const RGB& c) { pick(c); };
    switch (draft->mode) {
        case BuskDraft::ColorMode::white: {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            auto* slider = new QSlider(Qt::Horizontal, this);
            slider->setRange(18, 100);  // hundreds of kelvin
            slider->setValue(int(std::lround(draft->kelvin / 100)));
            slider->setFixedWidth(220);
            slider->setAccessibleName(QStringLiteral("Color temperature"));
            auto* swatch = new QToolButton(this);
            swatch->setFixedSize(24, 20);
            swatch->setStyleSheet(paintSwatchStyle(paintQColor(RGB::fromKelvin(draft->kelvin)), false));
            auto* text = buskview::label(QStringLiteral("%1 K").arg(qlonglong(std::lround(draft->kelvin))), 13.75,
                                         Color::textPrimary(), this);
            connect(slider, &QSlider::valueChanged, this, [this, text, swatch](int v) {
                draft->kelvin = v * 100.0;
                text->setText(QStringLiteral("%1 K").arg(v * 100));
                swatch->setStyleSheet(paintSwatchStyle(paintQColor(RGB::fromKelvin(draft->kelvin)), false));
                if (edited) edited();
            });
            row->addWidget(swatch);
            row->addWidget(slider);
            row->addWidget(text);
            row->addStretch(1);
            column->addLayout(row);
            break;
        }
        case BuskDraft::ColorMode::color: {
            auto* name = buskview::label(busk::colorName(draft->color), 12.5, Color::textSecondary(), this);
            column->addWidget(paintColorPad(draft->color, pickColor, name, this));
            break;
        }
        case BuskDraft::ColorMode::gradient: {
            GradientFill& g = draft->gradient;
            if (g.stops.empty()) {
                column->addWidget(buskview::label(QStringLiteral("This gradient has no colors."), 12.5, Color::warning(), this));
            } else {
                const int i = std::min<int>(activeStop_, int(g.stops.size()) - 1);
                column->addWidget(paintColorPad(g.stops[size_t(i)], pickColor, nullptr, this));
            }
            // The stops: click one to color it; add and take away keep two at least.
            auto* stops = new QHBoxLayout;
            stops->setSpacing(4);
            for (int s = 0; s < int(g.stops.size()); ++s) {
                auto* b = new QToolButton(this);
                b->setFixedSize(28, 20);
                b->setStyleSheet(paintSwatchStyle(paintQColor(g.stops[size_t(s)]), s == std::min<int>(activeStop_, int(g.stops.size()) - 1)));
                b->setAccessibleName(QStringLiteral("Stop %1").arg(s + 1));
                connect(b, &QToolButton::clicked, this, [this, s] {
                    activeStop_ = s;
                    rebuild();
                });
                stops->addWidget(b);
            }
            auto* add = new QPushButton(QStringLiteral("+"), this);
            add->setFixedWidth(28);
            add->setToolTip(QStringLiteral("Add a color"));
            connect(add, &QPushButton::clicked, this, [this] {
                auto& s = draft->gradient.stops;
                s.push_back(s.empty() ? RGB{1, 1, 1} : s.back());
                activeStop_ = int(s.size()) - 1;
                changed();
            });
            auto* remove = new QPushButton(QStringLiteral("−"), this);
            remove->setFixedWidth(28);
            remove->setToolTip(QStringLiteral("Take this color away"));
            remove->setEnabled(g.stops.size() > 2);
            connect(remove, &QPushButton::clicked, this, [this] {
                auto& s = draft->gradient.stops;
                if (s.size() <= 2) return;
                s.erase(s.begin() + std::min<int>(activeStop_, int(s.size()) - 1));
                activeStop_ = std::min<int>(activeStop_, int(s.size()) - 1);
                changed();
            });
            stops->addWidget(add);
            stops->addWidget(remove);
            stops->addSpacing(10);
            auto* direction = new QComboBox(this);
            direction->setAccessibleName(QStringLiteral("Direction"));
            for (const auto& d : ColorGradient::directionNames) direction->addItem(ColorGradient::label(d.value), int(d.value));
            direction->setCurrentIndex(direction->findData(int(g.direction)));
            connect(direction, &QComboBox::activated, this, [this, direction] {
                draft->gradient.direction = ColorGradient::Direction(direction->currentData().toInt());
                changed();
            });
            auto* style = new QComboBox(this);
            style->setAccessibleName(QStringLiteral("Style"));
            for (ColorGradient::Style s : paintStyles()) style->addItem(paintStyleText(s), int(s));
            style->setCurrentIndex(style->findData(int(g.style)));
            connect(style, &QComboBox::activated, this, [this, style] {
                draft->gradient.style = ColorGradient::Style(style->currentData().toInt());
                changed();
            });
            stops->addWidget(direction);
            stops->addWidget(style);
            stops->addStretch(1);
            column->addLayout(stops);
            break;
        }
    }

    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(8);
    valueRow->addWidget(buskview::label(QStringLiteral("Its value"), 13.75, Color::textPrimary(), this));
    const std::vector<BuskValue> offered = buskview::valuesOffered(draft->mode);
    QStringList names{QStringLiteral("Not used")};
    int current = 0;
    for (size_t i = 0; i < offered.size(); ++i) {
        names << buskview::valueName(offered[i]);
        if (draft->value == offered[i]) current = int(i) + 1;
    }
    values = new buskview::BuskSegments(names, current, this);
    values->setMaximumWidth(340);
    values->picked = [this, offered](int i) {
        draft->value = i == 0 ? std::nullopt : std::optional<BuskValue>(offered[size_t(i - 1)]);
        changed();
    };
    valueRow->addWidget(values);
    valueRow->addStretch(1);
    column->addLayout(valueRow);
    column->addWidget(buskview::label(buskview::valueHelp(draft->value), 12.5, Color::textSecondary(), this, true));
}

}  // namespace lumora
