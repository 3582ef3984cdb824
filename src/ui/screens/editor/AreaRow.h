#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QFrame>
#include <QString>
#include <QStringList>

#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenProblems.h"
#include "ui/screens/editor/EditorParts.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace lumora {

class AreaPlacementRow;
class CommitField;
class NumberField;
class ShowStore;

// The area card's rules: its id, uses and texts.
namespace AreaRowRules {
// The id a typed text becomes among the canvas's other area ids: made unique, never refused.
QString newID(const QString& typed, const ScreenCanvas& canvas, const QString& ownID);
// The use choices not yet among the uses, by key, in the choices' order.
QStringList offeredUses(const QStringList& uses);
// The uses with a typed one of one's own: trimmed, and only when not blank and not there yet.
QStringList withOwnUse(QStringList uses, const QString& typed);
QString fitTip(ScreenFit fit);
inline const QString kKeptOut = QStringLiteral("Kestrune keeps out of it. The backdrop still draws here.");
inline const QString kRemoveStep = QStringLiteral("Remove Area");
}  // namespace AreaRowRules

// One area of a canvas: name, id, content allowed or kept out, fit, rectangle and uses, and its
// problems. A click on the card selects the area, on the picture too.
class AreaRow : public CardFrame {
    Q_OBJECT
public:
    AreaRow(ShowStore& store, const ScreenCanvas& canvas, const ScreenArea& area, bool selected,
            std::vector<ScreenProblem> problems, std::function<void()> select, QWidget* parent = nullptr);

    void rename(const QString& name);
    void changeID(const QString& typed);
    void setContent(ScreenArea::Content content);
    void setFit(ScreenFit fit);
    void setCoordinate(int which, double typed);  // 0 x, 1 y, 2 width, 3 height
    void addUse(const QString& use);
    void removeUse(const QString& use);
    void addOwnUse();
    // No question: one click, one undo step that puts the area back.
    void remove();

    CommitField* nameField() const { return name_; }
    CommitField* idField() const { return id_; }
    QAbstractButton* contentButton(ScreenArea::Content content) const;
    QComboBox* fitMenu() const { return fit_; }
    const std::vector<NumberField*>& rectFields() const { return rect_; }
    QToolButton* usesButton() const { return uses_; }
    QLineEdit* ownUseField() const { return own_; }
    QAbstractButton* removeButton() const { return remove_; }
    AreaPlacementRow* placementRow() const { return placement_; }
    bool isSelected() const { return selected_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void replace(const std::function<void(ScreenArea&)>& change);

    ShowStore& store;
    ScreenCanvas canvas;
    ScreenArea area;
    bool selected_;
    std::function<void()> select;
    CommitField* name_;
    CommitField* id_;
    std::vector<std::pair<ScreenArea::Content, QAbstractButton*>> content_;
    QComboBox* fit_ = nullptr;
    std::vector<NumberField*> rect_;
    QToolButton* uses_ = nullptr;
    QLineEdit* own_ = nullptr;
    QAbstractButton* remove_;
    AreaPlacementRow* placement_ = nullptr;
};

}  // namespace lumora
