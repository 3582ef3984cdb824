/*
 * Renders a widget to a PNG by giving it a real but off-screen window, letting the event loop run
 * for the settle time and then grabbing the widget. onPanelBackground can wrap a view first, and
 * its result can be handed straight to writeSnapshot.
 */
#include "ui/kit/Snapshot.h"

#include <cmath>
#include <cstdio>

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QLayout>
#include <QPalette>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/kit/Palette.h"

namespace lumora {

void writeSnapshot(std::unique_ptr<QWidget> view, const QString& name, const QString& folder, double width,
                   double height, std::chrono::milliseconds settle) {
    if (!view) return;
    // Rounded to whole points and at least 1 each way, so 0.3 becomes 1 rather than an empty size.
    const QSize size(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setFocusPolicy(Qt::NoFocus);
    window.setPalette(darkPalette());
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = view.release();  // the window owns it from here
    layout->addWidget(content);
    window.resize(size);
    window.move(-10000, -10000);
    // Showing is still needed: it delivers the show events and the layout that the view would get
    // on screen.
    window.show();

    QEventLoop loop;
    QTimer::singleShot(settle, &loop, &QEventLoop::quit);
    loop.exec();
    // Applies any layout change still pending, so the grab sees final positions even after a short
    // settle.
    layout->activate();

    const QImage picture = content->grab(QRect(QPoint(0, 0), size)).toImage();
    const QString path = QDir(folder).filePath(name);
    if (!picture.isNull() && picture.save(path, "PNG")) {
        std::printf("wrote %s\n", QDir::toNativeSeparators(path).toLocal8Bit().constData());
        std::fflush(stdout);
    }
    window.hide();
}

// The returned widget becomes the view's parent and deletes it, so the caller must not delete the
// view as well. Without `fill`, the alignment keeps the layout from stretching the view.
std::unique_ptr<QWidget> onPanelBackground(QWidget* view, bool fill, int padding) {
    auto back = std::make_unique<QWidget>();
    back->setAutoFillBackground(true);
    QPalette pal = back->palette();
    pal.setColor(QPalette::Window, Color::panel());
    back->setPalette(pal);
    auto* layout = new QVBoxLayout(back.get());
    layout->setContentsMargins(padding, padding, padding, padding);
    view->setParent(back.get());
    if (fill) layout->addWidget(view);
    else layout->addWidget(view, 0, Qt::AlignHCenter | Qt::AlignTop);
    return back;
}

void removeSnapshotFolder(const QString& folder) {
    // A folder that is already gone or cannot be removed changes nothing for the caller.
    QDir(folder).removeRecursively();
}

}  // namespace lumora
