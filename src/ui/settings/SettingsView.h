#pragma once

#include <QTabWidget>

#include "ui/settings/SettingsEnvironment.h"

namespace lumora {

// The settings window's tabs, opening on "Output". Each tab reads the show or a service and writes
// through it, so closing the window loses nothing.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(SettingsEnvironment env, QWidget* parent = nullptr);
    QTabWidget* tabs() const { return tabs_; }
    // The tab of that title, or none.
    QWidget* tab(const QString& title) const;

private:
    QTabWidget* tabs_ = nullptr;
};

}  // namespace lumora
