#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QFrame>

#include "model/rig/FixtureAttribute.h"
#include "model/rig/PatchedFixture.h"

class QVBoxLayout;
class QMenu;
class QToolButton;

namespace lumora {

class InspectorContext;

// The folding card of the inspector: a title row with its chevron and defaults pin, and a body
// built only while the card is open.
class InspectorCard : public QFrame {
public:
    struct Spec {
        QString title;
        QString symbol;
        std::optional<std::vector<FixtureAttribute>> defaults;
        QString foldKey;  // empty: the card does not fold
    };
    InspectorCard(InspectorContext& context, Spec spec, const std::function<void(QVBoxLayout*)>& content,
                  QWidget* parent = nullptr);

    bool isFolded() const { return folded; }
    QToolButton* foldButton() const { return fold; }
    QToolButton* defaultsPin() const { return pin; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool folded = false;
    QToolButton* fold = nullptr;
    QToolButton* pin = nullptr;
};

// Opens the menu under the button when it is clicked: a menu button without the drawn indicator
// (and without a style sheet to hide one, which every rebuild would parse again).
void popUpOnClick(QToolButton* button, QMenu* menu);

// The defaults pin: filled when a selected fixture has its own default for these groups.
bool hasOwnDefault(const std::vector<PatchedFixture>& selected, const std::vector<FixtureAttribute>& groups);

}  // namespace lumora
