#pragma once

#include <memory>
#include <vector>

#include <QMessageBox>
#include <QPointer>
#include <QUuid>

#include "model/busking/BuskPaint.h"
#include "ui/busking/BuskCard.h"
#include "ui/busking/BuskPopover.h"
#include "ui/busking/MappingEditor.h"

class QLabel;

class QPushButton;
class QVBoxLayout;

namespace lumora {

class BuskPopover;
class MappingEditor;
class ShowStore;
class TargetPicker;
class UndoRegistrar;

// A dot of a colour or a white, or a bar of a gradient.
class PaintSwatch : public QWidget {
    Q_OBJECT
public:
    explicit PaintSwatch(BuskPaint paint, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BuskPaint paint;
};

// One stored mapping: its message, what it does, what on, and its buttons.
struct MappingRowParts {
    QUuid id;
    QLabel* message = nullptr;
    QLabel* action = nullptr;
    PaintSwatch* swatch = nullptr;
    TargetPicker* target = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* learn = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* remove = nullptr;
};

// "Mappings": every busking mapping of the show in stored order. Removing one can be undone;
// removing them all asks first.
class MappingsCard : public BuskCard {
    Q_OBJECT
public:
    explicit MappingsCard(ShowStore* store, QWidget* parent = nullptr);
    ~MappingsCard() override;

    const std::vector<MappingRowParts>& rows() const { return rows_; }
    int dividers() const { return dividers_; }
    QLabel* emptyText() const { return empty; }
    QPushButton* removeAllButton() const { return removeAll; }
    QPushButton* undoButton() const { return undo_; }
    QString undoLine() const;
    // The confirmation, while it shows.
    QMessageBox* confirmation() const { return confirm; }
    MappingEditor* openEditor() const { return editor; }

    void askRemoveAll();
    void removeAllConfirmed();
    void removeOne(const QUuid& id);
    // The show's last step, whichever window made it (the card's Undo is offered only while it is
    // a removal of the card's); a refusal is said on the card's foot.
    void undoLast();
    static constexpr QLatin1StringView kRemovals{"busking mappings"};
    void openEditorFor(const QUuid& id, QWidget* anchor);

private:
    void rebuild();
    void scheduleRebuild();

    ShowStore* store;
    std::shared_ptr<UndoRegistrar> undo;
    QVBoxLayout* list;
    std::vector<MappingRowParts> rows_;
    int dividers_ = 0;
    QLabel* empty = nullptr;
    QPushButton* removeAll = nullptr;
    QPushButton* undo_ = nullptr;
    QLabel* undoText = nullptr;
    QString problem;  // why the last undo was refused
    bool rebuildPending = false;
    QPointer<QMessageBox> confirm;
    QPointer<BuskPopover> popover;
    QPointer<MappingEditor> editor;
};

}  // namespace lumora
