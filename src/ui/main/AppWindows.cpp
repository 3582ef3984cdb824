#include "ui/main/AppWindows.h"

#include "ui/main/LockOverlay.h"
#include "ui/kit/Palette.h"

namespace lumora {

std::optional<AppWindows::Scene> AppWindows::scene(const QString& id) {
    if (id == QLatin1String("busking")) return Scene{QStringLiteral("Busking"), {720, 760}, {620, 520}};
    if (id == QLatin1String("draw-room")) return Scene{QStringLiteral("Draw the Room"), {980, 720}, {760, 560}};
    if (id == QLatin1String("subscriptions")) return Scene{QStringLiteral("Subscriptions"), {1280, 900}, {900, 620}};
    return std::nullopt;
}

AppWindows::~AppWindows() {
    for (auto& [id, w] : windows) delete w.data();
}

QWidget* AppWindows::bringUp(const QString& key, const std::function<QWidget*()>& make) {
    QPointer<QWidget>& slot = windows[key];
    if (!slot) slot = make();
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

QWidget* AppWindows::open(const QString& id) {
    const std::optional<Scene> s = scene(id);
    if (!s) return nullptr;
    return bringUp(id, [&] {
        auto* w = new QWidget(nullptr, Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(s->title);
        w->setMinimumSize(s->minimum);
        w->resize(s->size);
        w->setPalette(darkPalette());
        return w;
    });
}

QWidget* AppWindows::openSettings() {
    return bringUp(QStringLiteral("settings"), [&] {
        auto* w = new LockOverlay(store, new QWidget);
        w->setWindowFlag(Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(QStringLiteral("Settings"));
        w->setFixedSize(kSettingsSize);
        return w;
    });
}

QWidget* AppWindows::window(const QString& id) const {
    const auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second.data();
}

}  // namespace lumora
