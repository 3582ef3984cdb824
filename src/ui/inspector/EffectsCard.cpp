/*
 * Builds the card that lists the effects touching the selected fixtures, one row for each, with a
 * menu below to add another. A row is made from a copy of its effect. A handler changes a fresh
 * copy of that and hands the whole effect back to the store, mostly inside a named gesture.
 * Position effects get an editor of their own, while the other kinds share the timing, spread,
 * depth and colour controls as far as they apply.
 */
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/inspector/PositionEffectEditor.h"
#include "ui/inspector/rules/EffectTexts.h"
#include "ui/inspector/rules/InspectorTexts.h"
#include "ui/inspector/rules/RgbComponents.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

// A colour of an effect's list; a click opens the colour dialog.
class ColorWell : public QAbstractButton {
public:
    // The colour is fixed for the life of the well; a changed colour is shown by building a new
    // one.
    ColorWell(RGB color, QWidget* parent) : QAbstractButton(parent), color(color) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromRgbF(float(color.r), float(color.g), float(color.b)));
        p.setPen(QPen(Color::hairline(), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }

private:
    RGB color;
};

// The connections made here use the row as their receiver or belong to its children, so they end
// when the row is deleted. The reference to the effect is good only during this call, which is why
// the handlers hold copies.
QWidget* effectRow(InspectorContext& context, const LightEffect& effect) {
    ShowStore* store = &context.store;
    InspectorContext* ctx = &context;
    // Applies one change to a copy of the effect and stores the result under the given gesture
    // name. The copy has every field as it was when the row was built, so the row has to be built
    // again after a change for the next one to start from the new values.
    const auto update = [ctx, store, effect](const QString& name, const std::function<void(LightEffect&)>& change) {
        LightEffect copy = effect;
        change(copy);
        ctx->gesture(name, [&] { store->updateEffect(copy); });
    };
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("effect:") + effect.id.toString(QUuid::WithoutBraces));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* enabled = new QCheckBox(row);
    enabled->setObjectName(QStringLiteral("enabled"));
    enabled->setChecked(effect.enabled);
    // Connected after setChecked, because toggled also fires for changes made in code and building
    // the row would otherwise write to the store.
    QObject::connect(enabled, &QCheckBox::toggled, row, [ctx, store, effect](bool on) {
        LightEffect copy = effect;
        copy.enabled = on;
        // Done only when switching on, and before the copy is stored, so the store's fitting comes
        // ahead of the update.
        if (on) store->fitPositionEntry(copy);
        ctx->gesture(QStringLiteral("Effect"), [&] { store->updateEffect(copy); });
    });
    header->addWidget(enabled);
    const inspector::KindTitle title = inspector::kindTitle(effect.kind);
    header->addWidget(Kit::symbol(title.symbol, Color::textPrimary(), 14, row));
    header->addWidget(Kit::text(title.title, Fonts::system(13.75, QFont::DemiBold), Color::textPrimary(), row));
    header->addWidget(Kit::text(QStringLiteral("· %1").arg(effect.fixtureIDs.size()), Fonts::system(12.5),
                                Color::textSecondary(), row));
    header->addStretch(1);
    auto* trash = new QToolButton(row);
    trash->setObjectName(QStringLiteral("trash"));
    trash->setAutoRaise(true);
    trash->setIcon(QIcon(Icons::pixmap(QStringLiteral("trash"), Color::textSecondary(), 28)));
    trash->setIconSize(QSize(14, 14));
    trash->setToolTip(QStringLiteral("Delete"));
    // Deleting needs no more than the id, so this handler keeps no copy of the effect.
    const QUuid id = effect.id;
    QObject::connect(trash, &QToolButton::clicked, row, [ctx, store, id] {
        ctx->gesture(QStringLiteral("Delete Effect"), [&] { store->removeEffect(id); });
    });
    header->addWidget(trash);
    column->addLayout(header);

    // A position effect ends here: none of the beats, spread, depth or colour controls below are
    // added for it.
    if (effect.kind == LightEffect::Kind::position) {
        column->addWidget(makePositionEffectEditor(context, effect, row));
        return row;
    }
    auto* timing = new QHBoxLayout;
    timing->setSpacing(6);
    timing->addWidget(Kit::text(QStringLiteral("Every"), Fonts::system(12.5), Color::textSecondary(), row));
    auto* beats = new QComboBox(row);
    beats->setObjectName(QStringLiteral("beats"));
    for (const inspector::BeatChoice& c : inspector::rowBeatChoices(effect.beats)) {
        beats->addItem(c.label, c.value);
        // Only an exactly equal value is selected. If no choice matched, the box would stay on its
        // first entry, which Qt selects when it is added.
        if (c.value == effect.beats) beats->setCurrentIndex(beats->count() - 1);
    }
    // activated fires when the user picks an entry and not for setCurrentIndex, so the selection
    // made above writes nothing.
    QObject::connect(beats, &QComboBox::activated, row, [beats, update](int i) {
        const double v = beats->itemData(i).toDouble();
        update(QStringLiteral("Effect"), [v](LightEffect& e) { e.beats = v; });
    });
    timing->addWidget(beats);
    timing->addWidget(Kit::text(inspector::beatWord(effect.beats), Fonts::system(12.5), Color::textSecondary(), row));
    if (effect.kind == LightEffect::Kind::dimmer) {
        auto* wave = new QComboBox(row);
        wave->setObjectName(QStringLiteral("waveform"));
        for (LightEffect::Waveform w : inspector::waveforms()) {
            wave->addItem(inspector::waveformTitle(w), int(w));
            if (w == effect.waveform) wave->setCurrentIndex(wave->count() - 1);
        }
        QObject::connect(wave, &QComboBox::activated, row, [wave, update](int i) {
            // The waveform travels as an int in the item data and is cast back here, so the order
            // of the entries does not matter.
            const auto w = LightEffect::Waveform(wave->itemData(i).toInt());
            update(QStringLiteral("Effect"), [w](LightEffect& e) { e.waveform = w; });
        });
        timing->addWidget(wave);
    }
    timing->addStretch(1);
    column->addLayout(timing);
    // Offered for dimmer and colour effects only, and then only if the show's fixtures allow it
    // for this effect.
    if (isDimmerOrColor(effect.kind) && inspector::offersPixels(effect, store->show())) {
        auto* each = new QCheckBox(QStringLiteral("Each pixel"), row);
        each->setObjectName(QStringLiteral("eachPixel"));
        each->setToolTip(QStringLiteral("Runs along every pixel of a bar or matrix, one after another, instead of each "
                                        "fixture as a whole. Spread then staggers the pixels."));
        each->setChecked(effect.pixels.value_or(false));
        QObject::connect(each, &QCheckBox::toggled, row, [update](bool on) {
            // Switching off clears the field instead of storing false, so an effect that was
            // switched off again equals one that never had it set.
            update(QStringLiteral("Effect"), [on](LightEffect& e) { e.pixels = on ? std::optional(true) : std::nullopt; });
        });
        column->addWidget(each);
    }
    // This slider and the depth slider below write straight to the store, without the gesture that
    // update opens. The slider itself is given the context and the title.
    column->addWidget(new LevelSlider(context, QStringLiteral("Spread"), effect.spread, 0, 1, inspector::spreadText,
                                      [store, effect](double v) {
                                          LightEffect copy = effect;
                                          copy.spread = v;
                                          store->updateEffect(copy);
                                      }));
    // Shared by the Size and Depth sliders, since both edit the same field. What a number means
    // depends on the kind of the effect.
    const auto setDepth = [store, effect](double v) {
        LightEffect copy = effect;
        copy.depth = v;
        store->updateEffect(copy);
    };
    // For a movement the depth is in degrees from 0 to 90, for a dimmer or strobe hit a share from
    // 0 to 1. Half of the range is therefore 45 in the first case and 0.5 in the second. Other
    // kinds get no depth slider.
    if (isMovement(effect.kind))
        column->addWidget(new LevelSlider(context, QStringLiteral("Size"), effect.depth, 0, 90, inspector::degreesLabel, setDepth));
    else if (effect.kind == LightEffect::Kind::dimmer || effect.kind == LightEffect::Kind::strobeHit)
        column->addWidget(new LevelSlider(context, QStringLiteral("Depth"), effect.depth, 0, 1, inspector::roundedPercent, setDepth));
    if (usesColorList(effect.kind)) {
        auto* wells = new QHBoxLayout;
        wells->setSpacing(4);
        for (size_t i = 0; i < effect.colors.size(); ++i) {
            auto* well = new ColorWell(effect.colors[i], row);
            // Taken by value, as the click comes after this function has returned and its effect
            // reference is no longer usable.
            const RGB now = effect.colors[i];
            QObject::connect(well, &QAbstractButton::clicked, row, [row, update, i, now] {
                const QColor chosen = QColorDialog::getColor(QColor::fromRgbF(float(now.r), float(now.g), float(now.b)), row);
                // Cancelling the dialog returns an invalid colour, and the effect is left as it
                // was.
                if (!chosen.isValid()) return;
                const RGB rgb = rgbComponents(chosen);
                update(QStringLiteral("Effect"), [i, rgb](LightEffect& e) {
                    // The index was taken when the row was built, so it is checked against the
                    // list that is about to be changed.
                    if (i < e.colors.size()) e.colors[i] = rgb;
                });
            });
            wells->addWidget(well);
        }
        // With 7 colours the button still shows and adds the eighth; with 8 it is gone. A new
        // colour is white and goes to the end of the list.
        if (effect.colors.size() <= 7) {
            auto* add = new QToolButton(row);
            add->setObjectName(QStringLiteral("addColor"));
            add->setText(QStringLiteral("+"));
            add->setAutoRaise(true);
            QObject::connect(add, &QToolButton::clicked, row, [update] {
                update(QStringLiteral("Effect"), [](LightEffect& e) { e.colors.push_back(RGB{1, 1, 1}); });
            });
            wells->addWidget(add);
        }
        // With 3 colours the button shows and leaves 2; with 2 it is gone. It takes away the last
        // colour, whichever well was edited before.
        if (effect.colors.size() >= 3) {
            auto* remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("removeColor"));
            remove->setText(QStringLiteral("−"));
            remove->setAutoRaise(true);
            QObject::connect(remove, &QToolButton::clicked, row, [update] {
                update(QStringLiteral("Effect"), [](LightEffect& e) {
                    if (!e.colors.empty()) e.colors.pop_back();
                });
            });
            wells->addWidget(remove);
        }
        wells->addStretch(1);
        column->addLayout(wells);
    }
    return row;
}

}  // namespace

QWidget* InspectorCards::effects(InspectorContext& context, QWidget* parent) {
    // No attributes are given, so this card has no defaults pin.
    InspectorCard::Spec spec{QStringLiteral("Effects on the beat"), QStringLiteral("metronome"), std::nullopt,
                             QStringLiteral("effects")};
    return new InspectorCard(context, spec, [&context](QVBoxLayout* body) {
        ShowStore* store = &context.store;
        InspectorContext* ctx = &context;
        // The same ids are kept twice: the set to find the effects that concern the selection, the
        // list to keep the order of the selection for canMove.
        std::set<QUuid> ids;
        std::vector<QUuid> order;
        for (const PatchedFixture& f : context.selected) {
            ids.insert(f.id);
            order.push_back(f.id);
        }
        for (const LightEffect& e : inspector::shownEffects(store->currentLook(), ids)) {
            body->addWidget(effectRow(context, e));
            auto* line = new QFrame;
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(Color::hairline().name()));
            body->addWidget(line);
        }
        auto* add = new QToolButton;
        add->setObjectName(QStringLiteral("addEffect"));
        add->setText(QStringLiteral("+ Add effect"));
        add->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(add);
        // Worked out once for the whole menu, from the selection and the show as they are when the
        // card is built.
        const bool canMove = inspector::canMove(order, store->show());
        for (LightEffect::Kind kind : inspector::effectKinds()) {
            QAction* a = menu->addAction(inspector::kindTitle(kind).title, add, [ctx, store, kind] {
                ctx->gesture(QStringLiteral("Add Effect"), [&] { store->addEffect(kind, std::nullopt); });
            });
            // The entry stays visible but greyed out when the selection cannot move, so the menu
            // has the same entries for every selection.
            if (kind == LightEffect::Kind::position) a->setEnabled(canMove);
        }
        add->setMenu(menu);
        body->addWidget(add, 0, Qt::AlignLeft);
    }, parent);
}

}  // namespace lumora
