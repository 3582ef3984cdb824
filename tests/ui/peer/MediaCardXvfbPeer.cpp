// The inspector's Screens and Media cards on a real X server (Xvfb with openbox), dragged on with
// real pointer events (xdotool) as a person drags (media_card_xvfb_peer_test.sh):
//   console: the inspector over a show with one screen of two areas and two media items. It prints
//     "tile X Y" (the first tile) and "line X Y" (the screen's Left line) in screen coordinates,
//     "dropped-tile" once the live look shows the first item on Left, then "card X Y" (the Media
//     card), and "imported NAME" for each item a drop of files adds.
//   source FILE...: a small window that drags the files' URLs; it prints "source X Y".
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include "media/show/MediaImportService.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/inspector/ScreensSection.h"
#include "ui/inspector/InspectorView.h"
#include "ui/media/MediaPanel.h"

namespace lumora::mediacardpeer {

void say(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString at(const QWidget* w, QPoint local) {
    const QPoint global = w->mapToGlobal(local);
    return QStringLiteral("%1 %2").arg(global.x()).arg(global.y());
}

// Drags the files' URLs, as a file manager would.
class DragSource : public QLabel {
public:
    explicit DragSource(QStringList files) : QLabel(QStringLiteral("Drag me")), files(std::move(files)) {
        setWindowTitle(QStringLiteral("Drag Source"));
        setAlignment(Qt::AlignCenter);
        resize(160, 100);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { pressAt = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton) || (e->position().toPoint() - pressAt).manhattanLength() < 8) return;
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        mime->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

private:
    QStringList files;
    QPoint pressAt;
};

int runSource(const QStringList& files) {
    DragSource source(files);
    source.move(1300, 100);
    source.show();
    QTimer::singleShot(500, &source, [&] { say(QStringLiteral("source ") + at(&source, source.rect().center())); });
    return QApplication::exec();
}

int runConsole() {
    StoreServices services;
    services.media = std::make_shared<MediaImportService>();
    test::QuietStore quiet(std::nullopt, services);
    ShowStore& store = *quiet.store;
    ShowFile show = store.show();
    ScreenCanvas canvas;
    canvas.id = QStringLiteral("main");
    canvas.name = QStringLiteral("Main Screen");
    for (const char* id : {"left", "right"}) {
        ScreenArea area;
        area.id = QString::fromLatin1(id);
        area.name = area.id == QStringLiteral("left") ? QStringLiteral("Left") : QStringLiteral("Right");
        canvas.areas.push_back(area);
    }
    show.screens.canvases.push_back(canvas);
    for (const auto& [digit, name] : {std::pair{'a', "Cross"}, std::pair{'b', "Waves"}}) {
        MediaItem item;
        item.sha256 = QString(64, QLatin1Char(digit));
        item.name = QString::fromLatin1(name);
        item.fileName = item.sha256 + QStringLiteral(".png");
        show.media.push_back(item);
    }
    const QString first = show.media.front().sha256;
    const size_t before = show.media.size();
    store.setShow(std::move(show));

    InspectorView view(store, nullptr, nullptr);
    view.setWindowTitle(QStringLiteral("Lumora Media Peer"));
    view.resize(360, 900);
    view.move(100, 40);
    view.show();
    const auto panel = [&view] { return view.widget()->findChild<MediaPanel*>(); };

    QTimer::singleShot(800, &view, [&] {
        MediaPanel* p = panel();
        BackdropTargetRow* left = nullptr;
        for (auto* row : view.widget()->findChildren<BackdropTargetRow*>())
            if (row->target().area == QStringLiteral("left")) left = row;
        if (!p || !left) {
            say(QStringLiteral("FAIL: no media card or no Left line"));
            QApplication::exit(1);
            return;
        }
        MediaTileGrid* grid = p->grid();
        say(QStringLiteral("tile ") + at(grid, grid->tileRect(0).topLeft() + QPoint(grid->tileRect(0).width() / 2, 25)));
        say(QStringLiteral("line ") + at(left, left->rect().center()));
    });
    bool dropped = false;
    size_t known = before;
    QObject::connect(&store, &ShowStore::fieldChanged, &view, [&](ShowStore::Field f) {
        if (f != ShowStore::Field::show) return;
        for (const Backdrop& b : store.show().live.backdrops)
            if (!dropped && b.canvas == QStringLiteral("main") && b.area == QStringLiteral("left") && b.media.asset == first) {
                dropped = true;
                say(QStringLiteral("dropped-tile"));
                // The column is built afresh after the drop: the card's place is told once it stands.
                QTimer::singleShot(800, &view, [&] {
                    if (MediaPanel* p = panel()) say(QStringLiteral("card ") + at(p, p->rect().center()));
                });
            }
        while (known < store.show().media.size()) say(QStringLiteral("imported ") + store.show().media[known++].name);
    });
    return QApplication::exec();
}

}  // namespace lumora::mediacardpeer

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() >= 2 && args.at(1) == QStringLiteral("source")) return lumora::mediacardpeer::runSource(args.mid(2));
    return lumora::mediacardpeer::runConsole();
}
