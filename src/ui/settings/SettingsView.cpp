/*
 * Fills a tab widget with the settings pages whose services are present in the environment. The
 * constructor adds the tabs in the order they are shown and hands each page its services as it is
 * made; tab() finds a page again by its plain title. Without a store, a pairing or the keys, the
 * tabs that need them are left out.
 */
#include "ui/settings/SettingsView.h"

#include <QTabBar>
#include <QVBoxLayout>

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/settings/ControlSettingsView.h"
#include "ui/settings/KeyShortcutsSettings.h"
#include "ui/settings/MediaSettingsView.h"
#include "ui/settings/OutputSettingsView.h"
#include "ui/settings/StageSettingsView.h"
#include "ui/settings/TempoSettingsView.h"
#include "ui/settings/VistrelSettingsView.h"
#include "store/ShowStore.h"

namespace lumora {

SettingsView::SettingsView(SettingsEnvironment env, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    // The window has one size: a longer name or a larger font cuts the labels short rather than
    // hiding the last tabs behind arrows.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideRight);
    layout->addWidget(tabs_);
    const auto addTab = [this](QWidget* view, const QString& title, const QString& symbol) {
        // "&" would mark a shortcut letter in a tab's text.
        const int index = tabs_->addTab(view, QIcon(Icons::pixmap(symbol, Color::textPrimary(), 32)),
                                        QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // tab() compares this plain title, because the tab's text has its ampersands doubled:
        // "Tempo && MIDI" there, "Tempo & MIDI" here.
        tabs_->tabBar()->setTabData(index, title);
    };
    if (env.store) addTab(new OutputSettingsView(env.store), QStringLiteral("Output"), QStringLiteral("dot.radiowaves.right"));
    if (env.store) {
        addTab(new TempoSettingsView(env), QStringLiteral("Tempo & MIDI"), QStringLiteral("metronome"));
        addTab(new StageSettingsView(&env.store->settings(), env.store, env.openWindow, env.undo), QStringLiteral("Stage"), QStringLiteral("square.3.layers.3d"));
    }
    // Added without a check, so the page may be given a null link.
    addTab(new VistrelSettingsView(env.screens), QStringLiteral("Screens"), QStringLiteral("rectangle.on.rectangle"));
    // The subscription browser is asked for here, as the tabs are built; with no function set the
    // page gets null.
    if (env.store)
        addTab(new MediaSettingsView(env.store, env.chooseFolders, nullptr, env.subscriptions ? env.subscriptions() : nullptr, {},
                                     env.openWindow),
               QStringLiteral("Media"), QStringLiteral("photo"));
    // NetworkInterface::all is handed over as a function and not called here.
    if (env.pairing) addTab(new ControlSettingsView(env.pairing, env.now, &NetworkInterface::all, env.announced, env.listening), QStringLiteral("Orvane"), QStringLiteral("link"));
    if (env.keys) addTab(new KeyboardSettingsView(env.keys), QStringLiteral("Keyboard"), QStringLiteral("keyboard"));
    // This is Output when there is a store, otherwise Screens.
    tabs_->setCurrentIndex(0);
}

// The title must match exactly, case included.
QWidget* SettingsView::tab(const QString& title) const {
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabBar()->tabData(i).toString() == title) return tabs_->widget(i);
    return nullptr;
}

}  // namespace lumora
