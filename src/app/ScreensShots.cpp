/*
 * Takes one show store through setting up its screens and writes a picture at each step. It starts
 * from the show as given, applies the saved stage and the video wall template, hangs a light at
 * each edge column, and passes the same store on for the look, search and settings pictures. Then
 * it angles the columns anew for the last ones. Every step builds on what the earlier ones left in
 * the store, so moving one changes the pictures after it.
 */
#include "app/ScreensShots.h"

#include <map>
#include <memory>

#include <QPalette>
#include <QVBoxLayout>

#include "app/ScreensLookShots.h"
#include "app/SearchShots.h"
#include "app/SettingsShots.h"
#include "app/ShotWriters.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/screens/ScreenTemplate.h"
#include "store/ShowStore.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/screens/editor/AngleColumnsForm.h"
#include "ui/screens/editor/PlacementSection.h"
#include "ui/screens/editor/ScreensEditor.h"
#include "ui/stage/view/StageView.h"

namespace lumora {

namespace {

struct ScreensShooter {
    ShowStore& store;
    QString folder;

    void editor(const QString& name, std::optional<ScreensItem> selection, double height = 720) const {
        auto sheet = std::make_unique<ScreensEditor>(store, std::move(selection));
        // Drops the window type, so the editor is drawn as a plain widget and not as a window of
        // its own.
        sheet->setWindowFlags(Qt::Widget);
        writeSnapshot(std::move(sheet), name, folder, 1040, height);
    }

    void stage(const QString& name, StageCamera::Mode mode) const { writeStageShot(store, folder, name, mode); }

    void form(const QString& name, const ScreenCanvas& canvas, double height) const {
        auto back = std::make_unique<QWidget>();
        back->setAutoFillBackground(true);
        QPalette pal = back->palette();
        pal.setColor(QPalette::Window, Color::panel());
        back->setPalette(pal);
        auto* column = new QVBoxLayout(back.get());
        column->setContentsMargins(0, 0, 0, 0);
        // The callback is empty because the form is only drawn. The alignment keeps it at its own
        // size instead of filling the picture.
        column->addWidget(new AngleColumnsForm(store, canvas, [] {}, back.get()), 0, Qt::AlignLeft | Qt::AlignTop);
        column->addStretch(1);
        writeSnapshot(std::move(back), name, folder, 380, height);
    }

    void placement(const ScreenCanvas& canvas) const {
        auto back = std::make_unique<QWidget>();
        back->setAutoFillBackground(true);
        QPalette pal = back->palette();
        pal.setColor(QPalette::Window, Color::panel());
        back->setPalette(pal);
        auto* column = new QVBoxLayout(back.get());
        column->setContentsMargins(12, 12, 12, 12);
        auto* section = new PlacementSection(store, canvas, back.get());
        // The picture's 780 less the two margins of 12.
        section->setFixedWidth(756);
        column->addWidget(section, 0, Qt::AlignLeft | Qt::AlignTop);
        column->addStretch(1);
        writeSnapshot(std::move(back), QStringLiteral("screens-wall-placement.png"), folder, 780, 190);
    }
};

// Each light 0.05 m in front of its column, on its vertical centre line, at canvas pixel row 256.
std::map<QUuid, Vec3> wallLightSpots(const ScreenCanvas& wall, const std::vector<PatchedFixture>& lights) {
    std::map<QUuid, Vec3> spots;
    const std::vector<ScreenArea> columns = wall.edgeColumnPieces();
    // Ends with the shorter list: six columns and four lights fill the first four columns.
    for (size_t i = 0; i < columns.size() && i < lights.size(); ++i) {
        const std::optional<ScreenPlane> plane = wall.plane(columns[i]);
        // The light of a column without a plane gets no spot, and later lights still match their
        // own columns, as both lists share the index.
        if (!plane) continue;
        const ScreenRect& r = columns[i].rect;
        // A column at x 100 and 40 wide gives x 120. The row counts from the top of the canvas,
        // not of the column.
        spots[lights[i].id] = plane->point(r.x + r.width / 2, 256) + plane->facing() * 0.05;
    }
    return spots;
}

}  // namespace

void shootScreens(ShowStore& store, const QString& folder, const std::optional<Stage>& saved) {
    const ScreensShooter shoot{store, folder};
    shoot.editor(QStringLiteral("screens-start.png"), std::nullopt);
    // After the start picture, but before the template, whose layout is worked out from the
    // store's stage.
    if (saved) {
        store.updateStage(*saved);
        store.scheduleSave();
    }

    const ScreenLayout wallLayout = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
    store.setScreens(wallLayout.canvases, wallLayout.outputs, wallLayout.inputs);
    if (const ScreenCanvas* wall = store.show().screens.canvas(QStringLiteral("wall"))) {
        // A copy, because `wall` points into the show, which adding and moving fixtures changes.
        const ScreenCanvas placed = *wall;
        // One light for each column piece; with none, no fixture is added and the map of spots is
        // empty.
        const int count = int(placed.edgeColumnPieces().size());
        std::vector<PatchedFixture> lights;
        if (count > 0)
            lights = store.addFixtures(builtInRGBWPar(), QStringLiteral("5ch D RGBW"), count, 2, 1,
                                       QStringLiteral("Wall light"))
                         .fixtures;
        store.moveFixtures(wallLightSpots(placed, lights));
    }
    shoot.editor(QStringLiteral("screens-wall.png"), ScreensItem::ofCanvas(QStringLiteral("wall")));
    // Looked up again, since the show has changed since the last lookup.
    if (const ScreenCanvas* wall = store.show().screens.canvas(QStringLiteral("wall"))) shoot.placement(*wall);
    shoot.editor(QStringLiteral("screens-lower-thirds.png"), ScreensItem::ofCanvas(QStringLiteral("lower-thirds")), 900);
    shoot.editor(QStringLiteral("screens-clean-feed.png"), ScreensItem::ofOutput(QStringLiteral("clean-feed")));
    shoot.stage(QStringLiteral("screens-stage-front.png"), StageCamera::Mode::front);
    shoot.stage(QStringLiteral("screens-stage-perspective.png"), StageCamera::Mode::perspective);
    shoot.stage(QStringLiteral("screens-stage-top.png"), StageCamera::Mode::top);
    // The look stays in the show, so the pictures after this one are taken with it.
    shootScreensLook(store, folder);
    shootMediaSearch(store, folder);
    shootScreensSettings(store, folder);

    // The columns flattened and angled in again, with the template's own angling.
    store.flattenEdgeColumns(QStringLiteral("wall"), true);
    EdgeColumnAngling angling;
    angling.perSide = 3;
    angling.gap = 1.22;
    angling.spacing = 1.22;
    angling.angle = 30;
    angling.turn = EdgeColumnAngling::Turn::inward;
    // A result that tests true ends the run here, without the angled pictures.
    if (store.placeEdgeColumns(QStringLiteral("wall"), angling, true)) return;
    const ScreenCanvas* angled = store.show().screens.canvas(QStringLiteral("wall"));
    if (!angled) return;
    // Copied, so that the form's canvas doesn't hang on a pointer into the show while the pictures
    // are made.
    const ScreenCanvas kept = *angled;
    shoot.stage(QStringLiteral("screens-angled-perspective.png"), StageCamera::Mode::perspective);
    shoot.stage(QStringLiteral("screens-angled-top.png"), StageCamera::Mode::top);
    shoot.editor(QStringLiteral("screens-wall-angled.png"), ScreensItem::ofCanvas(QStringLiteral("wall")));
    shoot.form(QStringLiteral("screens-angle-columns.png"), kept, 470);
    // Built by hand and never put in the store: one area covers the whole 1920 by 640, so the form
    // is shown a canvas with no separate column areas.
    ScreenCanvas side;
    side.id = QStringLiteral("side");
    side.name = QStringLiteral("Side wall");
    side.size = {1920, 640};
    ScreenArea whole;
    whole.id = QStringLiteral("main");
    whole.name = QStringLiteral("Main screen");
    whole.rect = {0, 0, 1920, 640};
    side.areas = {whole};
    side.placement = ScreenPlacement{{0, 2, -3}, 6, 0};
    shoot.form(QStringLiteral("screens-angle-columns-needs.png"), side, 540);
}

}  // namespace lumora
