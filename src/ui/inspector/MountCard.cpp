/*
 * Builds the card that says what the selected fixtures are mounted on, where they sit there and
 * how they are turned, plus the buttons that align, distribute and spread them. The builder first
 * reduces the selection to a set of ids and a list of distinct mounts, and these decide which rows
 * appear. Handlers keep copies of the ids and option lists and call the store; the rows show the
 * result once the column is built again. Number fields show the first fixture's value, and typing
 * one sets them all.
 */
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/geometry/AimGeometry.h"
#include "store/ShowStore.h"
#include "ui/kit/CommitFields.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/rules/FlowLayout.h"
#include "ui/inspector/rules/MountRules.h"
#include "ui/inspector/rules/SelectionTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

QLabel* mountCaption(const QString& text) { return Kit::text(text, Fonts::system(12.5), Color::textSecondary(), nullptr); }

// A labelled row of choices, one picked or none when the fixtures differ; the choices wrap rather
// than squeeze their titles ("Stage right" beside four others).
QWidget* mountChoiceRow(const QString& name, const std::vector<QString>& titles, int chosen, const QString& tip,
                        std::function<void(int)> choose) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("choice:") + name);
    row->setToolTip(tip);
    const QColor a = Color::accent();
    row->setStyleSheet(QStringLiteral("QPushButton:checked { background: rgba(%1, %2, %3, 70); color: %4; }")
                           .arg(a.red()).arg(a.green()).arg(a.blue()).arg(Color::textPrimary().name()));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(mountCaption(name));
    auto* choices = new QWidget(row);
    auto* flow = new FlowLayout(4, choices);
    // The group is exclusive, so a click unchecks the previous choice. Button ids are the
    // positions in `titles`, and callers use the id to index the list they made the titles from.
    auto* group = new QButtonGroup(row);
    for (size_t i = 0; i < titles.size(); ++i) {
        auto* b = new QPushButton(titles[i], choices);
        b->setObjectName(QStringLiteral("choose:") + titles[i]);
        b->setCheckable(true);
        // With -1 for `chosen` no button matches and the row starts with none checked.
        b->setChecked(int(i) == chosen);
        b->setFont(Fonts::system(12.5));
        group->addButton(b, int(i));
        flow->addWidget(b);
    }
    // idClicked comes from a click and not from setChecked(), so building the row stores nothing.
    QObject::connect(group, &QButtonGroup::idClicked, row, std::move(choose));
    column->addWidget(choices);
    return row;
}

// "Rotation 0°": a caption and a typed number, the whole row carrying the tooltip.
QWidget* mountNumberRow(const QString& label, double value, const QString& unit, const QString& tip,
                        std::function<void(double)> set) {
    auto* row = new QWidget;
    row->setToolTip(tip);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(mountCaption(label));
    auto* field = new NumberField(value, unit, 0, std::move(set), row);
    field->setObjectName(QStringLiteral("number:") + label);
    field->setFixedWidth(60);
    line->addWidget(field);
    line->addStretch(1);
    return row;
}

// Every fixture of the card edited, then stored in one call.
void editMountFixtures(ShowStore& store, const std::set<QUuid>& ids, const std::function<void(PatchedFixture&)>& edit) {
    std::vector<PatchedFixture> changed;
    // Works from the store's fixtures as they are now, not from the copies the card was built
    // with, so changes made since then survive; an id no longer in the show is passed over.
    for (const PatchedFixture& f : store.show().fixtures) {
        if (!ids.contains(f.id)) continue;
        PatchedFixture copy = f;
        edit(copy);
        changed.push_back(std::move(copy));
    }
    store.updateFixtures(changed);
}

bool isFixedLight(const ShowStore& store, const PatchedFixture& f) {
    const FixtureProfile* p = store.profile(f);
    // Any movement in the profile rules a fixture out, as do a missing profile and the practical
    // and house style marks.
    if (!p || p->physical.panRange > 0 || p->physical.tiltRange > 0 || f.practical || f.houseStyle) return false;
    if (p->kind == FixtureKind::haze) return false;
    const std::set<ChannelFunction> functions = p->functions(f.mode);
    // Catches fixtures whose kind is not haze but whose mode has a haze or fan channel.
    return !functions.contains(ChannelFunction::haze) && !functions.contains(ChannelFunction::fan);
}

// Where the fixtures sit on their one shared mount: up to three typed coordinates and Spread Evenly.
void addPlaceFields(QVBoxLayout* body, ShowStore* store, const std::vector<PatchedFixture>& fixtures,
                    const std::vector<FixtureMount>& mounts, const std::set<QUuid>& ids, LengthUnit unit) {
    // Coordinates are measured from the mount, so one set of fields cannot serve fixtures on
    // different mounts; then no field is shown.
    if (mounts.size() != 1 || fixtures.empty()) return;
    const FixtureMount& mount = mounts.front();
    // One frame serves all the fixtures, since they share the mount.
    const MountFrame frame = store->mountFrame(fixtures.front());
    const MountPlace first = frame.place(fixtures.front().position);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    const auto field = [&](const QString& name, const QString& label, double value, MountCoordinate coordinate, const QString& tip) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("place:") + name);
        box->setToolTip(tip);
        box->setFixedWidth(92);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(mountCaption(label));
        // The lambda takes its own copies of the ids and the coordinate, because the field
        // outlives this function's locals.
        column->addWidget(new LengthField(value, 2, unit, [store, ids, coordinate](double v) { store->setMountPlace(ids, coordinate, v); }, box));
        fields->addWidget(box);
    };
    // On a mount with a range, several fixtures get no along field, as one number would put them
    // all at the same spot. Three fixtures on a ranged mount see out, across and Spread Evenly; on
    // a mount without a range they see all three fields and no button.
    if (fixtures.size() == 1 || !frame.range)
        field(QStringLiteral("along"), frame.alongLabel, first.along, MountCoordinate::along, mounting::alongTip(unit, mount, frame));
    field(QStringLiteral("out"), frame.outLabel, first.out, MountCoordinate::out, mounting::outTip(unit, mount));
    field(QStringLiteral("across"), frame.acrossLabel, first.across, MountCoordinate::across, mounting::acrossTip(unit, mount, frame));
    fields->addStretch(1);
    body->addLayout(fields);
    if (fixtures.size() < 2) return;
    std::vector<MountPlace> places;
    for (const PatchedFixture& f : fixtures) places.push_back(frame.place(f.position));
    auto* spread = new QHBoxLayout;
    spread->setSpacing(8);
    // The label is added even when its text is empty: its stretch keeps the button, when there is
    // one, at the right edge.
    auto* note = mountCaption(mounting::placesDiffer(places, frame.range.has_value())
                                  ? QStringLiteral("Not all the same: typing one sets them all.")
                                  : QString());
    note->setObjectName(QStringLiteral("placesNote"));
    note->setWordWrap(true);
    spread->addWidget(note, 1);
    if (frame.range) {
        auto* even = new QPushButton(QStringLiteral("Spread Evenly"));
        even->setObjectName(QStringLiteral("spreadEvenly"));
        even->setFont(Fonts::system(12.5));
        even->setToolTip(QStringLiteral("Space them evenly along it, in the order they’re in"));
        QObject::connect(even, &QPushButton::clicked, even, [store, ids] { store->spreadEvenly(ids); });
        spread->addWidget(even);
    }
    body->addLayout(spread);
}

void addArrangeRows(QVBoxLayout* body, ShowStore* store, const std::set<QUuid>& ids, bool frontView) {
    // Counted by distinct id. Aligning needs two fixtures, distributing three, as with two there
    // is nothing between the ends to move.
    if (ids.size() >= 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(mountCaption(QStringLiteral("Align")));
        for (const auto& group : mounting::alignGroups(frontView)) {
            auto* buttons = new QHBoxLayout;
            buttons->setSpacing(2);
            for (const mounting::AlignChoice& c : group) {
                auto* b = new QToolButton;
                b->setObjectName(QStringLiteral("align:") + c.title);
                b->setIcon(QIcon(Icons::pixmap(c.symbol, Color::textPrimary(), 32)));
                b->setIconSize(QSize(16, 16));
                b->setToolTip(mounting::alignTip(c.axis, c.edge));
                // Asked for by axis alone, so the buttons for one axis are enabled or disabled
                // together, as of when the card was built.
                b->setEnabled(store->alignOptions(ids, c.axis));
                QObject::connect(b, &QToolButton::clicked, b, [store, ids, c] { store->align(ids, c.axis, c.edge); });
                buttons->addWidget(b);
            }
            row->addLayout(buttons);
        }
        row->addStretch(1);
        body->addLayout(row);
    }
    if (ids.size() >= 3) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(mountCaption(QStringLiteral("Distribute")));
        // "Vertically" stands for whichever axis verticalAxis() gives for the current view, so the
        // title stays the same while the tooltip and the axis handed to the store follow the
        // camera.
        for (const StageAxis axis : {StageAxis::across, mounting::verticalAxis(frontView)}) {
            const bool across = axis == StageAxis::across;
            auto* b = new QPushButton(across ? QStringLiteral("Horizontally") : QStringLiteral("Vertically"));
            b->setObjectName(QStringLiteral("distribute:") + b->text());
            b->setFont(Fonts::system(12.5));
            b->setIcon(QIcon(Icons::pixmap(across ? QStringLiteral("distribute.horizontal.center")
                                                  : QStringLiteral("distribute.vertical.center"),
                                           Color::textPrimary(), 32)));
            b->setToolTip(mounting::distributeTip(axis));
            QObject::connect(b, &QPushButton::clicked, b, [store, ids, axis] { store->distribute(ids, axis); });
            row->addWidget(b);
        }
        row->addStretch(1);
        body->addLayout(row);
    }
}

}  // namespace

QWidget* InspectorCards::mounting(InspectorContext& context, const std::vector<PatchedFixture>& selected, QWidget* parent) {
    // The builder reads selected.front() and tests with all_of, so it relies on at least one
    // fixture.
    if (selected.empty()) return nullptr;
    InspectorCard::Spec spec{QStringLiteral("Mounting"), QStringLiteral("square.split.diagonal.2x2"), std::nullopt,
                             QStringLiteral("mounting")};
    return new InspectorCard(context, spec, [&context, &selected](QVBoxLayout* body) {
        ShowStore* store = &context.store;
        const ShowFile& show = store->show();
        std::set<QUuid> ids;
        std::vector<FixtureMount> all;
        // `all` keeps one mount per fixture, repeats included, for choosing a side on a move;
        // `mounts` keeps the distinct ones, whose count tells whether they share a mount.
        for (const PatchedFixture& f : selected) {
            ids.insert(f.id);
            all.push_back(store->effectiveMount(f, show.trusses));
        }
        const std::vector<FixtureMount> mounts = mounting::distinct(all);
        const mounting::CardPlace place = mounting::cardPlace(mounts);
        const LengthUnit unit = currentLengthUnit(store->settings());

        // What they are on.
        auto* target = new QComboBox;
        target->setObjectName(QStringLiteral("mountTarget"));
        target->setToolTip(QStringLiteral("What they’re mounted on. They move with it, and their numbers are measured from it."));
        using Case = mounting::CardPlace::Case;
        // Entry i describes row i of the combo box, so each row added needs its entry in the same
        // order, the separator included. With trusses in the show a mixed selection has rows 0
        // Several places, 1 Nothing, 2 The ground, 3 the separator and 4 the first truss; without
        // the mixed row each moves up by one.
        std::vector<mounting::CardPlace> entries;
        if (place.kind == Case::mixed) {
            target->addItem(QStringLiteral("Several places"));
            entries.push_back(place);
        }
        target->addItem(QStringLiteral("Nothing"));
        entries.push_back({Case::free, {}});
        target->addItem(QStringLiteral("The ground"));
        entries.push_back({Case::ground, {}});
        if (!show.trusses.empty()) {
            target->insertSeparator(target->count());
            entries.push_back({Case::mixed, {}});  // the separator's row
        }
        for (const Truss& t : show.trusses) {
            target->addItem(t.displayName());
            entries.push_back({Case::truss, t.id});
        }
        // The separator's entry can equal a mixed place too, so for a mixed selection only row 0
        // may be made current.
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == place && !(place.kind == Case::mixed && i > 0)) target->setCurrentIndex(int(i));
        // activated comes from the operator's choice and not from setCurrentIndex() above, so
        // building the card mounts nothing. The entries are copied because the handler outlives
        // the builder.
        QObject::connect(target, &QComboBox::activated, target, [store, ids, entries, all](int index) {
            if (index < 0 || size_t(index) >= entries.size()) return;
            const mounting::CardPlace chosen = entries[size_t(index)];
            switch (chosen.kind) {
            // Picking Several places changes nothing; there is no single mount to apply.
            case Case::mixed: return;
            case Case::free: store->mount(ids, FixtureMount::freeInSpace()); return;
            case Case::ground: store->mount(ids, FixtureMount::onGround()); return;
            case Case::truss:
                // The truss is looked up again by id at the time of the choice; if it has gone
                // from the show, nothing happens. The mounts from before the move go to
                // sideOnMove(), which picks the side on the new truss.
                if (const Truss* t = store->truss(chosen.truss))
                    store->mount(ids, FixtureMount::onTruss(t->id, mounting::sideOnMove(all, *t)));
                return;
            }
        });
        auto* on = new QHBoxLayout;
        on->setSpacing(6);
        on->addWidget(mountCaption(QStringLiteral("On")));
        on->addWidget(target, 1);
        body->addLayout(on);

        // Which side of the member.
        const Truss* member = place.kind == Case::truss ? store->truss(place.truss) : nullptr;
        // `member` is null for a mixed, free or ground place, so the Side row appears just for
        // fixtures that share one truss.
        if (member) {
            const std::vector<MountSide> sides = member->allowedSides();
            std::vector<QString> titles;
            // Stays -1 unless they all share one mount whose side is among those allowed, so
            // fixtures that differ show no side as picked.
            int chosen = -1;
            for (size_t i = 0; i < sides.size(); ++i) {
                titles.push_back(label(sides[i]));
                if (mounts.size() == 1 && mounts.front().on == FixtureMount::On::truss && mounts.front().side == sides[i])
                    chosen = int(i);
            }
            const QUuid trussID = member->id;
            body->addWidget(mountChoiceRow(QStringLiteral("Side"), titles, chosen,
                                           QStringLiteral("Which side of it they’re on. They turn to suit: hung under it, stood on "
                                                          "top, or against its side."),
                                           [store, ids, sides, trussID](int i) {
                                               store->mount(ids, FixtureMount::onTruss(trussID, sides[size_t(i)]));
                                           }));
        } else if (show.trusses.empty()) {
            auto* note = mountCaption(QStringLiteral("Add trusses, beams, pipes or unistrut to mount on from the toolbar."));
            note->setWordWrap(true);
            body->addWidget(note);
        }

        addPlaceFields(body, store, selected, mounts, ids, unit);

        // How they sit on it.
        const std::vector<Orientation> choices = store->orientationChoices(selected);
        if (!choices.empty()) {
            // Gathers the orientations in use; a button is checked only when there is exactly one.
            // Two fixtures that read one way and a third that reads another give a size of 2, and
            // `chosen` stays -1.
            std::set<Orientation> read;
            for (const PatchedFixture& f : selected) read.insert(store->orientation(f));
            std::vector<QString> titles;
            int chosen = -1;
            for (size_t i = 0; i < choices.size(); ++i) {
                titles.push_back(mounting::orientationLabel(choices[i]));
                if (read.size() == 1 && *read.begin() == choices[i]) chosen = int(i);
            }
            body->addWidget(mountChoiceRow(
                QStringLiteral("Orientation"), titles, chosen,
                QStringLiteral("Hanging: its base is above it. Standing: below it. Sideways: against the side it’s mounted on. "
                               "On the side of a post, a bar runs up it, or is yoked out: held off it on its yoke, lying across it."),
                [store, ids, choices](int i) { store->setOrientation(ids, choices[size_t(i)]); }));
        }

        // Its angles.
        const PatchedFixture& first = selected.front();
        auto* angles = new QHBoxLayout;
        angles->setSpacing(8);
        angles->addWidget(mountNumberRow(QStringLiteral("Rotation"), first.yaw, QStringLiteral("°"),
                                         QStringLiteral("Which way it faces: 0° the audience, 90° stage left, 180° upstage, 270° stage right"),
                                         [store, ids](double v) {
                                             editMountFixtures(*store, ids, [&](PatchedFixture& f) { f.yaw = mounting::storedRotation(v); });
                                         }));
        angles->addWidget(mountNumberRow(QStringLiteral("Roll"), first.roll, QStringLiteral("°"),
                                         QStringLiteral("Turned about the way it faces, clockwise as seen from in front"),
                                         [store, ids](double v) {
                                             // foldedRoll() can refuse a number; then no fixture
                                             // is written.
                                             const std::optional<double> r = inspector::foldedRoll(v);
                                             if (r) editMountFixtures(*store, ids, [&](PatchedFixture& f) { f.roll = *r; });
                                         }));
        angles->addStretch(1);
        body->addLayout(angles);
        // isFixedLight() turns practicals away, so the two tests cannot both hold. A selection
        // that mixes the two kinds gets neither Tilt nor Size.
        const bool fixed = std::all_of(selected.begin(), selected.end(), [store](const PatchedFixture& f) { return isFixedLight(*store, f); });
        const bool practicals = std::all_of(selected.begin(), selected.end(), [](const PatchedFixture& f) { return f.practical.has_value(); });
        if (fixed)
            body->addWidget(mountNumberRow(QStringLiteral("Tilt"), mounting::restingTilt(first), QStringLiteral("°"),
                                           QStringLiteral("Where it’s pointed on its yoke or bracket: up (+) or down (−) from level. "
                                                          "Its amber knob in Edit Layout tips it too."),
                                           [store, ids](double v) {
                                               // The turn is worked out for each fixture from its
                                               // own state, so lights that start at different tilts
                                               // each get their own.
                                               editMountFixtures(*store, ids, [&](PatchedFixture& f) { f = turnRestAim(f, mounting::tiltTurn(f, v)); });
                                           }));
        else if (practicals)
            body->addWidget(mountNumberRow(QStringLiteral("Size"), mounting::shownSize(first.practicalSize), QStringLiteral("%"),
                                           QStringLiteral("How big it’s drawn against its usual: a 2.1 m tree, a 60 cm wreath, a lamp. "
                                                          "50% is half as big."),
                                           [store, ids](double v) {
                                               // shownSize() and storedSize() stand between the
                                               // percentage typed here and the size kept in the
                                               // fixture.
                                               editMountFixtures(*store, ids, [&](PatchedFixture& f) { f.practicalSize = mounting::storedSize(v); });
                                           }));

        // Read while the card is built; InspectorView::setCameraMode() schedules a rebuild during
        // layout editing, which keeps these rows in step with the camera.
        addArrangeRows(body, store, ids, context.cameraMode == CameraMode::front);
    }, parent);
}

}  // namespace lumora
