#pragma once

#include <QWidget>

namespace lumora {

// Over the add-fixture sheet while files are dragged over it: a dashed outline and what it takes.
class FixtureDropOverlay : public QWidget {
public:
    explicit FixtureDropOverlay(QWidget* parent);
    static QString caption() { return QStringLiteral("Drop a DMX chart PDF, an OFL .json or a QLC+ .qxf"); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// Whether sheets made from now on reach the online sources by themselves.
bool onlineSourcesForNewSheets();

}  // namespace lumora
