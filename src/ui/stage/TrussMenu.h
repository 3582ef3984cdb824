#pragma once

#include <functional>
#include <memory>

#include <QMenu>

namespace lumora {

class ShowStore;
class UndoRegistrar;

// The "Trusses & Beams" menu: add a member of any kind at any place, pick one, open the sheet.
// Built afresh each time it opens, so it always lists the show's members.
class TrussMenu : public QMenu {
public:
    TrussMenu(ShowStore& store, std::shared_ptr<UndoRegistrar> undo, std::function<void()> edit, QWidget* parent = nullptr);
    void rebuild();

private:
    ShowStore& store;
    std::shared_ptr<UndoRegistrar> undo;
    std::function<void()> edit;
};

}  // namespace lumora
