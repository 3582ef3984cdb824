/*
 * Builds the top of the inspector: a title with a menu button, lines about the selected fixtures,
 * and a chip for each saved group. The menu is filled when it opens and reads the selection from
 * the context at that moment, while the title, lines and chips are fixed when the header is built.
 * Menu actions and chips change the store and leave the header's widgets alone. The header menu
 * acts on the selection, but a chip's context menu acts on its group's fixtures, whether or not
 * they are selected.
 */
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/rules/FlowLayout.h"
#include "ui/inspector/rules/SelectionTexts.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/kit/NameSheet.h"
#include "ui/paste/LookMenus.h"
#include "ui/stage/StageMenus.h"

namespace lumora {

namespace {

// Turns fixtures into the id set that the store and the menu helpers take. An id that occurs twice
// is kept once.
std::set<QUuid> idsIn(const std::vector<PatchedFixture>& fixtures) {
    std::set<QUuid> ids;
    for (const PatchedFixture& f : fixtures) ids.insert(f.id);
    return ids;
}

// Each action holds its own copy of the choice, because the list from the store is gone by the
// time an item is triggered. The header menu and the group chips share this.
void addDisableItems(QMenu* menu, ShowStore* store, const std::set<QUuid>& ids) {
    for (const DisableChoice& choice : store->disableChoices(ids))
        menu->addAction(choice.title, [store, choice] { store->setDisabled(choice.disables, choice.ids); });
}

QString houseTitle(HouseStyle style) {
    // There is no default case, so a compiler that warns about unhandled enumerators will point
    // here when a style is added. A value outside the enumerators ends in the empty title below.
    switch (style) {
    case HouseStyle::can: return QStringLiteral("Overhead can");
    case HouseStyle::pendant: return QStringLiteral("Pendant");
    case HouseStyle::sconce: return QStringLiteral("Wall sconce");
    case HouseStyle::cove: return QStringLiteral("Cove / strip");
    }
    return {};
}

// The selection menu, built afresh each time it opens.
void fillSelectionMenu(QMenu* menu, InspectorContext& context, QWidget* header) {
    // Actions outlive this call, so they capture these pointers by value and not the function's
    // own reference parameters.
    ShowStore* store = &context.store;
    InspectorContext* ctx = &context;
    // This runs on each opening, so without clearing, the items would pile up.
    menu->clear();
    const std::vector<PatchedFixture>& selected = context.selected;
    menu->addAction(QStringLiteral("Select All"), [store] { store->selectAll(); });
    menu->addAction(QStringLiteral("Select None"), [store] {
        // Fixtures, screen and truss are separate selections in the store, so each is cleared on
        // its own. The picked screen stays remembered, but the header stops naming it once the
        // screen is no longer selected.
        store->setSelection({});
        store->setScreenSelected(false);
        store->setPickedTruss(std::nullopt);
    });
    menu->addSeparator();
    // The kinds in use are gathered first and then walked in the order of fixtureKindNames, so the
    // items keep a fixed order whatever the patch order. A fixture without a profile adds no kind.
    std::set<FixtureKind> present;
    for (const PatchedFixture& f : store->show().fixtures)
        if (const FixtureProfile* p = store->profile(f)) present.insert(p->kind);
    for (const auto& kind : fixtureKindNames) {
        if (!present.contains(kind.value)) continue;
        const FixtureKind k = kind.value;
        menu->addAction(inspector::kindItemTitle(k), [store, k] {
            // The matching fixtures are looked up when the item is triggered, and the result
            // replaces the selection.
            std::set<QUuid> ids;
            for (const PatchedFixture& f : store->show().fixtures)
                if (const FixtureProfile* p = store->profile(f); p && p->kind == k) ids.insert(f.id);
            store->setSelection(ids);
        });
    }
    // Everything below works on selected fixtures, so an empty selection ends the menu here.
    if (selected.empty()) return;
    menu->addSeparator();
    menu->addAction(QStringLiteral("Save Selection as Group…"), [store, header] {
        NameRequest request;
        request.title = QStringLiteral("Save group");
        // The suggested number is the group count plus one: with three groups saved, the sheet
        // opens with "Group 4".
        request.name = QStringLiteral("Group %1").arg(store->show().groups.size() + 1);
        request.action = QStringLiteral("Save");
        request.done = [store](const QString& name) { store->groupSelection(name); };
        NameSheet sheet(std::move(request), header->window());
        // exec blocks until the sheet closes, which is why the sheet can live on the stack.
        sheet.exec();
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Back to Defaults"), [ctx, store] {
        ctx->gesture(QStringLiteral("Back to Defaults"), [&] { store->backToDefaults(); });
    });
    QMenu* make = menu->addMenu(QStringLiteral("Make Current the Default"));
    // The full attribute list serves twice: "Everything" passes all of it in one call, and each
    // item after the separator passes a list of one.
    std::vector<FixtureAttribute> all;
    for (const auto& a : fixtureAttributeNames) all.push_back(a.value);
    make->addAction(QStringLiteral("Everything"), [store, all] { store->makeDefault(all); });
    make->addSeparator();
    for (FixtureAttribute a : all) make->addAction(inspector::menuTitle(a), [store, a] { store->makeDefault({a}); });
    // Offered as soon as one selected fixture has a home of its own, even if the others have none.
    if (std::any_of(selected.begin(), selected.end(), [](const PatchedFixture& f) { return f.home.has_value(); }))
        menu->addAction(QStringLiteral("Forget Defaults"), [store] { store->forgetDefault(std::nullopt); });
    menu->addSeparator();
    LookMenus::addLookMenuItems(menu, *store, idsIn(selected));
    menu->addSeparator();
    addDisableItems(menu, store, idsIn(selected));
    menu->addSeparator();
    QMenu* house = menu->addMenu(QStringLiteral("House Light"));
    house->addAction(QStringLiteral("Stage Light (Not House)"), [store] { store->setHouseStyle(std::nullopt); });
    for (HouseStyle style : kHouseStyles) house->addAction(houseTitle(style), [store, style] { store->setHouseStyle(style); });
}

}  // namespace

QWidget* InspectorCards::selectionHeader(InspectorContext& context, const std::vector<PatchedFixture>& selected,
                                         QWidget* parent) {
    ShowStore* store = &context.store;
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("selectionHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    std::optional<QString> screen;
    // The title gets a screen name only when a screen is selected, one is picked and the store
    // still knows it. Otherwise the title is made with no screen.
    if (store->screenSelected() && store->pickedScreen() && store->isKnownTarget(*store->pickedScreen()))
        screen = store->targetTitle(*store->pickedScreen());
    auto* title = new ElidedLabel(inspector::headerTitle(selected, screen), header);
    title->setFont(Fonts::system(17.5, QFont::DemiBold));
    Kit::setTextColor(title, Color::textPrimary());
    title->setObjectName(QStringLiteral("headerTitle"));
    titleRow->addWidget(title, 1);
    auto* more = new QToolButton(header);
    more->setObjectName(QStringLiteral("selectionMenu"));
    more->setIcon(QIcon(Icons::pixmap(QStringLiteral("ellipsis.circle"), Color::textSecondary(), 36)));
    more->setIconSize(QSize(18, 18));
    more->setAutoRaise(true);
    auto* menu = new QMenu(more);
    // The menu keeps a reference to the context, so the context has to outlive the header. The
    // selected parameter is not used here: the menu reads context.selected each time it opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &context, header] { fillSelectionMenu(menu, context, header); });
    popUpOnClick(more, menu);
    titleRow->addWidget(more);
    column->addLayout(titleRow);
    if (!selected.empty()) {
        auto* numbers = Kit::text(inspector::numbersLine(selected), Fonts::system(12.5), Color::textSecondary(), header);
        numbers->setObjectName(QStringLiteral("numbersLine"));
        column->addWidget(numbers);
        if (const std::optional<QString> own = inspector::ownDefaultsLine(selected)) {
            auto* line = Kit::text(*own, Fonts::system(12.5), Color::textSecondary(), header);
            line->setObjectName(QStringLiteral("ownDefaults"));
            line->setToolTip(QStringLiteral("Where these fixtures go when no scene says otherwise, and what Back to Defaults means"));
            column->addWidget(line);
        }
    }
    // A null notice means there is nothing to tell, and no row is added.
    if (QWidget* notice = disabledNotice(context, selected, header)) column->addWidget(notice);
    if (!store->show().groups.empty()) {
        auto* chips = new QWidget(header);
        auto* flow = new FlowLayout(6, chips);
        for (const FixtureGroup& group : store->show().groups) {
            auto* chip = new QPushButton(group.name, chips);
            chip->setObjectName(QStringLiteral("group:") + group.name);
            chip->setFont(Fonts::system(12.5));
            // The chip holds a copy of the group as it was when the header was built. Shift is
            // read at the moment of the click and passed as the second argument.
            QObject::connect(chip, &QPushButton::clicked, chip, [store, group] {
                store->selectGroup(group, QApplication::keyboardModifiers() & Qt::ShiftModifier);
            });
            chip->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(chip, &QWidget::customContextMenuRequested, chip, [store, group, chip](QPoint at) {
                // exec blocks until the menu closes, so the menu can be a local and goes away with
                // this call.
                QMenu m;
                const std::set<QUuid> ids(group.fixtureIDs.begin(), group.fixtureIDs.end());
                // The separator is added only if the helper put an item in, so the menu does not
                // start with an empty section.
                if (StageMenus::addScreenColourItem(&m, *store, group)) m.addSeparator();
                LookMenus::addLookMenuItems(&m, *store, ids);
                m.addSeparator();
                addDisableItems(&m, store, ids);
                m.addSeparator();
                m.addAction(QStringLiteral("Delete Group"), [store, group] { store->deleteGroup(group.id); });
                m.exec(chip->mapToGlobal(at));
            });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    return header;
}

}  // namespace lumora
