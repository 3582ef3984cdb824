/*
 * Builds one inspector card per fixture profile among the given lights, offering the slots of its
 * gobo, colour wheel, prism, colour macro and effect channels as buttons. The first fixture of a
 * profile decides which channels are offered and which slot looks picked. A click sends the slot's
 * lowest DMX value to the store, addressed by profile and channel and wrapped in a gesture of the
 * context. Gobo slots that have art become painted tiles and the others become text chips; both
 * are abstract buttons, so they share one click path. Fold state is kept by the context, and a
 * folded channel shrinks to its header row.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "fixtures/GoboArt.h"
#include "fixtures/GoboGlyph.h"
#include "store/ShowStore.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/rules/FlowLayout.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

// The arg calls bind to the literal before the label is joined on, so a percent sign in a label is
// left alone. A slot "Red" from 10 to 19 reads "Red — DMX 10–19".
QString slotHelp(const Capability& c) {
    return c.label + QStringLiteral(" — DMX %1–%2").arg(c.min).arg(c.max);
}

// Short text for a gobo glyph. Digits are gathered from the whole label, so "Gobo 12" gives "12"
// and "Gobo 3 / 4" gives "34"; without digits the first three characters are used, so "Stars"
// gives "Sta".
QString glyphFallback(const QString& label) {
    QString digits;
    for (QChar ch : label)
        if (ch.isDigit()) digits += ch;
    return digits.isEmpty() ? label.left(3) : digits;
}

// The slot's own art wins, even for an open slot. An empty result tells picks() to fall back to a
// text chip.
std::optional<GoboArt> goboArtOf(const Capability& c) {
    if (std::optional<GoboArt> art = GoboArt::fromArt(c.art, c.label)) return art;
    if (c.kind == Capability::Kind::open) return GoboArt::ofShape(GoboShape::open());
    return std::nullopt;
}

// One slot as a chip: its swatch when it has a colour, and its label. Painted here rather than
// styled by a style sheet: a wheel card holds dozens, and each sheet is parsed and polished anew.
class SlotChip : public QAbstractButton {
public:
    SlotChip(const Capability& c, bool picked, QWidget* parent) : QAbstractButton(parent), picked(picked) {
        setObjectName(QStringLiteral("slot:") + c.label);
        setText(c.label);
        setFont(Fonts::system(12.5));
        setToolTip(slotHelp(c));
        setCursor(Qt::PointingHandCursor);
        // Only the first colour is shown. If its hex text does not parse, the swatch stays empty
        // and the chip is laid out as if it had no colour.
        if (!c.colors.isEmpty())
            if (const std::optional<RGB> rgb = RGB::fromHex(c.colors.front()))
                swatch = QColor::fromRgbF(float(rgb->r), float(rgb->g), float(rgb->b));
    }
    QSize sizeHint() const override {
        // Measured once and kept, which holds because text and font are set in the constructor and
        // not changed later; code that changes either must also reset the cached size. A 40 pixel
        // label with a swatch needs 6 + 13 + 40 + 6 = 65 pixels.
        if (!measured.isValid()) {
            const int textWidth = fontMetrics().horizontalAdvance(text());
            measured = QSize(6 + (swatch ? 9 + 4 : 0) + textWidth + 6, fontMetrics().height() + 6);
        }
        return measured;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool isPicked() const { return picked; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isDown() ? 0.75 : 1);
        p.setPen(Qt::NoPen);
        p.setBrush(picked ? Color::withOpacity(Color::accent(), 0.35) : Color::panel());
        p.drawRoundedRect(QRectF(rect()), 5, 5);
        // Running left edge: the label starts at 6 without a swatch and at 19 with one. These
        // numbers must match the sum in sizeHint(), or labels get clipped.
        double x = 6;
        if (swatch) {
            p.setBrush(*swatch);
            p.drawRect(QRectF(x, (height() - 9) / 2.0, 9, 9));
            x += 13;
        }
        p.setPen(Color::textPrimary());
        // The right margin is 4 here but 6 in the size hint, which leaves the label two spare
        // pixels.
        p.drawText(QRectF(x, 0, width() - x - 4, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    bool picked;
    std::optional<QColor> swatch;
    // Mutable because sizeHint() is const yet fills it on first use; a default QSize is invalid,
    // which marks it as not measured.
    mutable QSize measured;
};

QAbstractButton* slotChip(const Capability& c, bool picked, QWidget* parent) { return new SlotChip(c, picked, parent); }

// A gobo slot drawn as its glyph, ringed when picked.
class GoboTile : public QAbstractButton {
public:
    // Takes the art by value so that it can be moved into the glyph, which paintEvent() then
    // reuses on each repaint.
    GoboTile(const Capability& c, GoboArt art, bool picked, QWidget* parent)
        : QAbstractButton(parent), picked(picked) {
        glyph.art = std::move(art);
        glyph.size = 30;
        glyph.shake = c.kind == Capability::Kind::goboShake;
        glyph.fallback = glyphFallback(c.label);
        setObjectName(QStringLiteral("slot:") + c.label);
        setToolTip(slotHelp(c));
        // The 30 pixel glyph plus 2 pixels on each side. The picked ring's pen is 2 wide and
        // centred on the glyph's edge, so it reaches 1 pixel outwards and still fits.
        setFixedSize(34, 34);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        glyph.paint(p, QPointF(2, 2));
        // The ring comes after the glyph so that it lies on top, and it needs an empty brush,
        // since a filled ellipse would cover the art.
        p.setBrush(Qt::NoBrush);
        p.setPen(picked ? QPen(Color::accent(), 2) : QPen(Color::hairline(), 1));
        p.drawEllipse(QRectF(2, 2, 30, 30));
    }

private:
    GoboGlyph glyph;
    bool picked;
};

// The box is created without a parent; the caller must add it to a layout, which then takes it
// over.
QWidget* flowOf(const std::vector<QWidget*>& items, int spacing) {
    auto* box = new QWidget;
    auto* flow = new FlowLayout(spacing, box);
    for (QWidget* w : items) flow->addWidget(w);
    return box;
}

}  // namespace

// Cards come out in order of profile ID, not in selection order, because the groups sit in a
// sorted map. A group without a known profile, a known mode or a pickable channel gets no card, so
// the result can be empty.
std::vector<QWidget*> InspectorCards::picks(InspectorContext& context, const std::vector<const PatchedFixture*>& lights,
                                            QWidget* parent) {
    std::map<QString, std::vector<const PatchedFixture*>> byProfile;
    for (const PatchedFixture* f : lights) byProfile[f->profileID].push_back(f);
    std::vector<QWidget*> cards;
    ShowStore* store = &context.store;
    for (const auto& [profileID, fixtures] : byProfile) {
        const auto found = store->show().profiles.find(profileID);
        if (found == store->show().profiles.end()) continue;
        const FixtureProfile& profile = found->second;
        // Fixtures of one profile may run in different modes; the first one's mode decides the
        // channels for the whole card.
        const FixtureProfile::ModeDef* mode = profile.mode(fixtures.front()->mode);
        if (!mode) continue;
        using F = ChannelFunction;
        std::vector<ChannelDef> channels;
        for (const std::optional<QString>& entry : mode->channels) {
            const ChannelDef* c = profile.channel(entry);
            // Fine channels are left out because they only refine another channel and have no
            // slots of their own to offer.
            if (!c || c->fineOf) continue;
            if (c->function != F::gobo && c->function != F::colorWheel && c->function != F::prism &&
                c->function != F::colorMacro && c->function != F::effect)
                continue;
            if (c->pickable().empty()) continue;
            channels.push_back(*c);
        }
        if (channels.empty()) continue;
        // A copy of the first fixture's state. The highlights describe that fixture, even where
        // others in the group hold different picks.
        const FixtureState state = store->state(fixtures.front()->id);
        InspectorCard::Spec spec{profile.model + QStringLiteral(" · %1").arg(fixtures.size()),
                                 QStringLiteral("circle.grid.cross"), std::vector{FixtureAttribute::picks},
                                 QStringLiteral("picks:") + profileID};
        // Channels and state are captured by value because they are locals of this loop, while the
        // context is captured by reference and must outlive the card. The profile ID needs an init
        // capture, since C++17 does not let a lambda capture a structured binding by name.
        cards.push_back(new InspectorCard(context, spec, [&context, store, channels, state, profileID = profileID](QVBoxLayout* body) {
            InspectorContext* ctx = &context;
            for (const ChannelDef& def : channels) {
                const auto stored = state.picks.find(def.name);
                // A DMX value is never negative: -1 stands for no pick (gcc misreads an optional here).
                const int pickedValue = stored != state.picks.end() ? stored->second : -1;
                const bool picked = pickedValue >= 0;
                const QString channel = def.name;
                // Shared by the slot buttons and the clear button: a number picks a slot, an empty
                // value takes the pick away. It captures by value because clicks arrive long after
                // this builder has returned.
                const auto pick = [ctx, store, profileID, channel](std::optional<int> value) {
                    ctx->gesture(channel, [&] { store->setForSelectedOfProfile(profileID, channel, value); });
                };
                // The key holds the channel name in lower case and no profile, so channels of the
                // same name on different cards fold together.
                const QString foldKey = QStringLiteral("pick:") + def.name.toLower();
                const bool folded = ctx->isFolded(foldKey);
                const std::vector<Capability> choices = def.pickable();
                auto* header = new QHBoxLayout;
                header->setSpacing(5);
                auto* fold = new QToolButton;
                fold->setObjectName(QStringLiteral("fold:") + def.name);
                fold->setAutoRaise(true);
                fold->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                QPixmap chevron = Icons::pixmap(QStringLiteral("chevron.right"), Color::textSecondary(), 14);
                // The icon points right when folded; a quarter turn makes it point down when open.
                if (!folded) chevron = chevron.transformed(QTransform().rotate(90));
                fold->setIcon(QIcon(chevron));
                QString title = def.name;
                // While folded, the header names the picked slot, since the buttons are hidden.
                // Only the exact start of a slot matches: for a slot from 10 to 19, a stored 10
                // shows its label and a stored 12 shows none.
                if (folded && picked)
                    for (const Capability& c : choices)
                        if (pickedValue == c.min) {
                            title += QStringLiteral("  ") + c.label;
                            break;
                        }
                fold->setText(title);
                fold->setToolTip(folded ? QStringLiteral("Show ") + def.name + QStringLiteral(" again")
                                        : QStringLiteral("Fold ") + def.name + QStringLiteral(" away until you need it; it stays folded"));
                QObject::connect(fold, &QToolButton::clicked, fold, [ctx, foldKey] { ctx->toggleFold(foldKey); });
                header->addWidget(fold);
                header->addStretch(1);
                if (picked) {
                    const bool wheel = def.function == F::colorWheel;
                    auto* clear = new QPushButton(wheel ? QStringLiteral("Auto") : QStringLiteral("Clear"));
                    clear->setObjectName(QStringLiteral("clear:") + def.name);
                    clear->setToolTip(wheel ? QStringLiteral("Follow the color picked above (nearest slot)")
                                            : QStringLiteral("Back to the default"));
                    clear->setFont(Fonts::system(11.25));
                    QObject::connect(clear, &QPushButton::clicked, clear, [pick] { pick(std::nullopt); });
                    header->addWidget(clear);
                }
                body->addLayout(header);
                // Leaves after the header is in place, so the fold button stays there to open the
                // channel again.
                if (folded) continue;
                if (def.function == F::gobo) {
                    std::vector<QWidget*> plain, shaking;
                    std::set<QString> openLabels;
                    for (const Capability& c : choices) {
                        // Open slots that share a label, ignoring case, are shown once: after
                        // "Open", a second "open" is skipped. The kind is tested first, so other
                        // slots never enter the set and repeated labels among them remain.
                        if (c.kind == Capability::Kind::open && !openLabels.insert(c.label.toLower()).second) continue;
                        const bool isPicked = pickedValue == c.min;
                        QAbstractButton* tile = nullptr;
                        if (std::optional<GoboArt> art = goboArtOf(c))
                            tile = new GoboTile(c, *art, isPicked, nullptr);
                        else
                            tile = slotChip(c, isPicked, nullptr);
                        // Copied out because the handler outlives the list that the loop variable
                        // refers to.
                        const int value = c.min;
                        QObject::connect(tile, &QAbstractButton::clicked, tile, [pick, value] { pick(value); });
                        (c.kind == Capability::Kind::goboShake ? shaking : plain).push_back(tile);
                    }
                    body->addWidget(flowOf(plain, 5));
                    // Shaking gobos follow the plain ones under their own heading, which is left
                    // out when there are none.
                    if (!shaking.empty()) {
                        body->addWidget(Kit::text(QStringLiteral("Shake"), Fonts::system(12.5), Color::textSecondary(), nullptr));
                        body->addWidget(flowOf(shaking, 5));
                    }
                } else {
                    std::vector<QWidget*> chips;
                    // Channels other than gobo show each choice as a chip, repeated open slots
                    // included.
                    for (const Capability& c : choices) {
                        QAbstractButton* b = slotChip(c, pickedValue == c.min, nullptr);
                        const int value = c.min;
                        QObject::connect(b, &QAbstractButton::clicked, b, [pick, value] { pick(value); });
                        chips.push_back(b);
                    }
                    body->addWidget(flowOf(chips, 4));
                }
            }
        }, parent));
    }
    return cards;
}

}  // namespace lumora
