#pragma once

#include <QFrame>
#include <QPushButton>

namespace lumora {

class ShowStore;

// Names how a fixture type's cells lie and opens the popover that changes it for every fixture of
// that type in the show. Not shown for a profile the show does not hold.
class CellLayoutButton : public QPushButton {
public:
    CellLayoutButton(ShowStore& store, QString profileID, int count, QWidget* parent = nullptr);
    // Opens the popover under the button; the popover outlives the inspector's rebuilds.
    QFrame* openPopover();

private:
    ShowStore& store;
    QString profileID;
    int count;
};

// The popover: row, grid or shape, the row's length or the grid's columns and width, LEDs a cell.
// Every change goes to the store at once.
class CellLayoutPopover : public QFrame {
public:
    CellLayoutPopover(ShowStore& store, QString profileID, int count, QWidget* parent = nullptr);
    void rebuild();

private:
    ShowStore& store;
    QString profileID;
    int count;
    QWidget* body = nullptr;
    bool pending = false;
};

}  // namespace lumora
