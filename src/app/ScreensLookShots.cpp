/*
 * Puts a look on the video wall of a live show store and writes pictures of the stage, the
 * inspector and its cards on the way. Each picture shows the store as it stands at that moment, so
 * the order of the steps decides what is seen: gradient and columns first, then the wall's lights,
 * a change made in blind, and last an imported sunrise. The card writers build real widgets around
 * an inspector context and hand them to writeSnapshot.
 */
#include "app/ScreensLookShots.h"

#include <cmath>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

#include "app/BackdropMediaShots.h"
#include "app/SnapshotStore.h"
#include "app/ShotWriters.h"
#include "control/ControlPairing.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "store/ShowStore.h"
#include "ui/inspector/MediaSection.h"
#include "ui/inspector/ScreensSection.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/InspectorView.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/main/MainView.h"
#include "ui/media/MediaCardSearch.h"
#include "ui/media/MediaPanel.h"
#include "ui/stage/StageModes.h"
#include "ui/stage/view/StageView.h"

namespace lumora {

namespace {

// Look changes of the group land at once, whatever the live fade time.
template <typename Change>
void withoutFade(ShowStore& store, Change change) {
    // May be empty, for no override at all, and goes back just as it was, so the zero lasts only
    // for this change.
    const std::optional<double> kept = store.fadeOverride();
    store.setFadeOverride(0.0);
    change();
    store.setFadeOverride(kept);
}

struct LookShooter {
    ShowStore& store;
    QString folder;

    void stage(const QString& name, StageCamera::Mode mode) const { writeStageShot(store, folder, name, mode); }

    void screens(const QString& name, const BackdropTarget& initial, double height) const {
        writeScreensCard(store, folder, name, initial, height);
    }

    void inspector(const QString& name) const {
        // Declared before the view, which is given its address, so that it is destroyed after it.
        KeyShortcutStore keys(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
        auto view = std::make_unique<InspectorView>(store, &keys, nullptr);
        view->setEditingLayout(false);
        view->setCameraMode(CameraMode::front);
        view->rebuild();
        writeSnapshot(std::move(view), name, folder, 340, 760);
    }

    void window(const QString& name) const { writeWindowShot(store, folder, name); }
};

// The first group with exactly this name, as a copy that later changes to the show leave alone.
// Empty when there is none; the wall's gradient then follows without a group id.
std::optional<FixtureGroup> washesGroup(const ShowStore& store) {
    for (const FixtureGroup& g : store.show().groups)
        if (g.name == QStringLiteral("Washes")) return g;
    return std::nullopt;
}

}  // namespace

void writeScreensCard(ShowStore& store, const QString& folder, const QString& name, const BackdropTarget& initial,
                      double height) {
    // The pick goes into the store before the card is built, since `initial` reaches the card no
    // other way. It stays picked afterwards.
    store.setPickedScreen(initial);
    // The card reads the context while it lives: the picture is taken and the view gone before it goes.
    InspectorContext context(store, nullptr, nullptr);
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Shown whether or not the card overflows, so the width left for the card doesn't depend on
    // `height`.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent: setWidget() below gives it to the scroll area.
    auto* holder = new QWidget;
    holder->setAutoFillBackground(true);
    QPalette pal = holder->palette();
    pal.setColor(QPalette::Window, Color::panel());
    holder->setPalette(pal);
    scroll->setPalette(pal);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(12, 12, 12, 12);
    // With no section the picture is still written, as an empty panel.
    if (QWidget* section = screensSection(context, nullptr, holder)) column->addWidget(section);
    // Takes up the spare height, so a short card stays at the top instead of spreading.
    column->addStretch(1);
    scroll->setWidget(holder);
    writeSnapshot(std::move(scroll), name, folder, 340, height);
}

void writeMediaCard(ShowStore& store, const QString& folder, const QString& name, double height,
                    const std::optional<BackdropTarget>& searchOn) {
    // The card reads the context while it lives, as the inspector's column does.
    InspectorContext context(store, nullptr, nullptr);
    context.mediaPanel = std::make_shared<MediaPanelState>();
    context.mediaPanel->searching = searchOn.has_value();
    context.mediaPanel->searchTarget = searchOn;
    // The lambda holds its own share of the panel state, but the store only by reference, so the
    // store must outlive the context.
    context.mediaSearchPanel = [&store, state = context.mediaPanel](QWidget* parent) {
        return mediaCardSearchPanel(store, state, parent);
    };
    auto* holder = new QWidget;
    holder->setAutoFillBackground(true);
    QPalette pal = holder->palette();
    pal.setColor(QPalette::Window, Color::panel());
    holder->setPalette(pal);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(12, 12, 12, 12);
    if (QWidget* section = mediaSection(context, holder)) column->addWidget(section);
    column->addStretch(1);
    // Without a search the holder is itself the widget pictured, and the unique_ptr takes over the
    // bare pointer. With one, the scroll area below owns it.
    if (!searchOn) {
        holder->setFixedWidth(340);
        writeSnapshot(std::unique_ptr<QWidget>(holder), name, folder, 340, height);
        return;
    }
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setPalette(pal);
    scroll->setWidget(holder);
    writeSnapshot(std::move(scroll), name, folder, 340, height);
}

void setWallLookBackdrops(ShowStore& store, const BackdropTarget& target, const std::optional<FixtureGroup>& group) {
    Backdrop wall;
    wall.canvas = target.canvas;
    wall.area = target.area;
    wall.media = ScreenMedia::gradientMedia({ScreenColor{1, 0, 0.5, 1}, ScreenColor{0, 0.6, 1, 1}}, 0);
    wall.follow = BackdropFollow{BackdropFollow::Mode::gradient, group ? std::optional(group->id) : std::nullopt, 0.5};
    store.setBackdrop(wall, target);
    // The columns are looked up on this canvas even when `target` names another. A show without it
    // gets the gradient alone.
    const ScreenCanvas* canvas = store.show().screens.canvas(QStringLiteral("wall"));
    if (!canvas) return;
    // Held by value, so the loop doesn't read through `canvas` while setBackdrop() changes the
    // show.
    const std::vector<ScreenArea> columns = canvas->edgeColumnPieces();
    for (const ScreenArea& area : columns) {
        Backdrop column;
        column.canvas = QStringLiteral("wall");
        column.area = area.id;
        column.media = ScreenMedia::colorMedia(ScreenColor{0.1, 0.05, 0.6, 1});
        column.effects = {ScreenEffect{ScreenEffect::Kind::beatPulse, 0.35, std::nullopt, 1}};
        store.setBackdrop(column, column.target());
    }
}

std::optional<QString> writeSunrisePicture(const QString& path, int width, int height) {
    // An empty or negative size is refused here; a null image below means that QImage could not
    // make one of this size.
    if (width <= 0 || height <= 0) return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn with y up from the bottom edge, as the picture is described.
    p.translate(0, height);
    // After the translate, this turns y into height - y: in a picture 720 high, y 240 lands on row
    // 480.
    p.scale(1, -1);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromRgbF(0.98f, 0.62f, 0.25f));
    sky.setColorAt(1, QColor::fromRgbF(0.35f, 0.18f, 0.55f));
    p.fillRect(QRectF(0, 0, width, height), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 0.92f, 0.7f));
    // At 1280 by 720 the centre is at x 640, y 240. The sun is 140 across at any picture size.
    p.drawEllipse(QRectF(width / 2 - 70, height / 3 - 70, 140, 140));
    QPainterPath hills;
    hills.setFillRule(Qt::WindingFill);
    hills.moveTo(0, 0);
    // Nine ridge points from edge to edge, 160 apart at a width of 1280. The sine keeps them
    // between 0.18 and 0.38 of the height; the first, at 0.28, is 201.6 of 720.
    for (int i = 0; i <= 8; ++i) hills.lineTo(i * width / 8.0, (0.28 + 0.1 * std::sin(1.7 * i)) * height);
    hills.lineTo(width, 0);
    hills.closeSubpath();
    p.setBrush(QColor::fromRgbF(0.1f, 0.08f, 0.16f));
    // Drawn after the sun to hide its lower part: at x 640 the ridge of a 1280 by 720 picture is
    // near y 237, just below the sun's centre.
    p.drawPath(hills);
    // Painting has to end before the image is saved.
    p.end();
    if (!image.save(path, "PNG")) return std::nullopt;
    return path;
}

void shootScreensLook(ShowStore& store, const QString& folder) {
    const LookShooter shoot{store, folder};
    const BackdropTarget wall{QStringLiteral("wall"), std::nullopt};
    const std::optional<FixtureGroup> washes = washesGroup(store);
    withoutFade(store, [&] { setWallLookBackdrops(store, wall, washes); });

    std::set<QUuid> wallLights;
    // Matched by the start of the name, which is the label shootScreens() gives the lights it
    // adds.
    for (const PatchedFixture& f : store.show().fixtures)
        if (f.name.startsWith(QStringLiteral("Wall light"))) wallLights.insert(f.id);
    store.setColorFromScreen(true, wallLights);
    store.setSelection(wallLights);
    withoutFade(store, [&] {
        // With cells picked only those go to full, otherwise the whole fixtures do. Both calls
        // take the store's selection, so it has to be set first.
        const auto cells = store.pickedCells();
        if (!cells.empty())
            store.setCellIntensity(store.selection(), cells, 1);
        else
            store.setSelectionIntensity(store.selection(), 1);
    });
    shoot.inspector(QStringLiteral("inspector-wall-lights.png"));
    // Cleared once the inspector is pictured, so the stage pictures don't show the lights as
    // selected.
    store.setSelection({});

    shoot.stage(QStringLiteral("backdrop-stage-front.png"), StageCamera::Mode::front);
    shoot.stage(QStringLiteral("backdrop-stage-perspective.png"), StageCamera::Mode::perspective);
    shoot.stage(QStringLiteral("backdrop-stage-top.png"), StageCamera::Mode::top);
    shoot.screens(QStringLiteral("screens-look.png"), wall, 820);

    // The black between videos is wanted for one picture only: set in blind, it goes again with
    // discardBlind().
    store.enterBlind();
    store.setBlackBetweenVideos(true, QStringLiteral("clean-feed"));
    shoot.screens(QStringLiteral("screens-look-blind-between-videos.png"), wall, 900);
    store.discardBlind();

    // A new name for each run, so that two runs never share a folder.
    const QString temp = QDir::tempPath() + QStringLiteral("/Lumora-snapshot-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(temp);
    // Empty means that the import has not called back yet; an empty list means that it has, with
    // nothing imported.
    std::optional<std::vector<MediaItem>> imported;
    if (const std::optional<QString> sunrise =
            writeSunrisePicture(temp + QStringLiteral("/Sunrise over the hills.png"), 1280, 720)) {
        store.importMedia({*sunrise}, [&imported](std::vector<MediaItem> items, QStringList) { imported = std::move(items); });
        // The event loop is run in 50 ms slices until the callback has come or 10 s have passed.
        // After that the pictures that need the item are left out and the rest still follow.
        QElapsedTimer waited;
        waited.start();
        while (!imported && waited.elapsed() < 10'000) runLoopFor(50);
    }
    writeMediaCard(store, folder, QStringLiteral("media.png"), 260);

    if (imported && !imported->empty()) {
        const MediaItem item = imported->front();
        // Names the main area, where the gradient was set on the canvas with no area.
        const BackdropTarget main{QStringLiteral("wall"), QStringLiteral("main")};
        withoutFade(store, [&] { store.putMedia(item, main); });
        shoot.stage(QStringLiteral("backdrop-media-stage-front.png"), StageCamera::Mode::front);
        shoot.screens(QStringLiteral("screens-media.png"), main, 700);
        shootBackdropMedia(store, item, store.mediaFileURL(item), folder);
    }
    shoot.window(QStringLiteral("window-screens.png"));
    removeSnapshotFolder(temp);
}

}  // namespace lumora
