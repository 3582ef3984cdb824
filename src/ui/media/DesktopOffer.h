#pragma once

#include <QWidget>

class QPushButton;

namespace lumora {

class LumoraMediaSearch;

// While no media folder has been added and the Desktop is known: one button that adds the
// Desktop as the first media folder. Otherwise it is hidden and takes no room.
class DesktopOffer : public QWidget {
public:
    DesktopOffer(LumoraMediaSearch* search, bool compact, QWidget* parent = nullptr);
    QPushButton* button() const { return offer; }

private:
    void refresh();

    LumoraMediaSearch* search;
    QPushButton* offer = nullptr;
};

}  // namespace lumora
