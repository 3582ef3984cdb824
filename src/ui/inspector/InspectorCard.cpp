/*
 * Lays out an inspector card: a header with a fold button or a plain title, a defaults pin if the
 * spec asks for one, and a body filled by the caller's function. The fold state is read from the
 * context once, in the constructor, and the card does not change it afterwards. A click on the
 * header passes the fold key to the context, and the new state is seen when the card is built
 * again. The pin's menu acts on the store for the attribute groups named in the spec.
 */
#include "ui/inspector/InspectorCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

// One fixture with one of the groups is enough, so a mixed selection counts as having its own
// default. Fixtures without a home are skipped, and an empty selection or an empty list of groups
// gives false.
bool hasOwnDefault(const std::vector<PatchedFixture>& selected, const std::vector<FixtureAttribute>& groups) {
    for (const PatchedFixture& f : selected) {
        if (!f.home) continue;
        for (FixtureAttribute a : groups)
            if (std::find(f.home->attributes.begin(), f.home->attributes.end(), a) != f.home->attributes.end())
                return true;
    }
    return false;
}

// The content function is called at most once and before the constructor returns, so it may
// capture the caller's locals by reference. The buttons keep a reference to the context, which
// must outlive the card.
InspectorCard::InspectorCard(InspectorContext& context, Spec spec, const std::function<void(QVBoxLayout*)>& content,
                             QWidget* parent)
    : QFrame(parent) {
    // The fold key is preferred over the title because a title can change with the selection. The
    // colour card is "card:color" whatever its title says.
    setObjectName(QStringLiteral("card:") + (spec.foldKey.isEmpty() ? spec.title : spec.foldKey));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    folded = !spec.foldKey.isEmpty() && context.isFolded(spec.foldKey);
    // Used by cards that do not fold; a folding card shows its chevron in this place.
    const QString symbol = spec.symbol.isEmpty() ? QStringLiteral("circle") : spec.symbol;
    if (!spec.foldKey.isEmpty()) {
        fold = new QToolButton(this);
        fold->setObjectName(QStringLiteral("fold"));
        fold->setAutoRaise(true);
        fold->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        fold->setText(spec.title);
        fold->setFont(Fonts::system(13.75, QFont::DemiBold));
        QPixmap chevron = Icons::pixmap(QStringLiteral("chevron.right"), Color::textSecondary(), 16);
        // The icon points right, which stands for folded; a quarter turn clockwise points it down
        // for an open card.
        if (!folded) chevron = chevron.transformed(QTransform().rotate(90));
        fold->setIcon(QIcon(chevron));
        fold->setToolTip(folded ? QStringLiteral("Show it again")
                                : QStringLiteral("Fold it away until you need it; it stays folded"));
        Kit::setTextColor(fold, Color::textSecondary());
        fold->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        const QString key = spec.foldKey;
        // The store's settings tell the column, which builds the card afresh folded or open.
        connect(fold, &QToolButton::clicked, this, [&context, key] { context.toggleFold(key); });
        header->addWidget(fold, 1);
    } else {
        header->addWidget(Kit::symbol(symbol, Color::textSecondary(), 14, this));
        header->addWidget(Kit::text(spec.title, Fonts::system(13.75, QFont::DemiBold), Color::textSecondary(), this), 1);
    }
    if (spec.defaults) {
        // Copied out of the spec, which is gone when the menu actions run.
        const std::vector<FixtureAttribute> groups = *spec.defaults;
        const bool own = hasOwnDefault(context.selected, groups);
        pin = new QToolButton(this);
        pin->setObjectName(QStringLiteral("defaultsPin"));
        pin->setAutoRaise(true);
        pin->setIcon(QIcon(Icons::pixmap(own ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
                                         own ? Color::accent() : Color::textSecondary(), 28)));
        pin->setIconSize(QSize(13, 13));
        pin->setToolTip(own ? QStringLiteral("These fixtures have their own default here — where they sit when no scene says otherwise")
                            : QStringLiteral("Make what's set here these fixtures' default — where they sit when no scene says otherwise"));
        auto* menu = new QMenu(pin);
        ShowStore* store = &context.store;
        InspectorContext* ctx = &context;
        menu->addAction(QStringLiteral("Make This the Default"), [store, groups] { store->makeDefault(groups); });
        // This one goes through a gesture, unlike the other two entries, which call the store
        // directly.
        menu->addAction(QStringLiteral("Back to Default"), [ctx, store, groups] {
            ctx->gesture(QStringLiteral("Back to Default"), [&] { store->backToDefault(std::nullopt, groups); });
        });
        // Offered only when a selected fixture has a default of its own to forget.
        if (own) menu->addAction(QStringLiteral("Forget This Default"), [store, groups] { store->forgetDefault(groups); });
        popUpOnClick(pin, menu);
        header->addWidget(pin);
    }
    column->addLayout(header);
    // A folded card skips the content function altogether and so makes none of the body's widgets.
    // The header with its pin is there either way.
    if (!folded) {
        auto* body = new QVBoxLayout;
        body->setSpacing(8);
        content(body);
        column->addLayout(body);
    }
}

void popUpOnClick(QToolButton* button, QMenu* menu) {
    // The menu is the receiver, so the connection ends with it. popup returns at once, and the
    // menu opens at the button's lower left corner.
    QObject::connect(button, &QToolButton::clicked, menu, [button, menu] {
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

// The frame's own painting is not called, so this half-clear rounded panel is all that is drawn
// behind the child widgets.
void InspectorCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Color::withOpacity(Color::panel(), 0.55));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

}  // namespace lumora
