#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

#include "model/screens/ScreenProblems.h"

class QLabel;
class QToolButton;

namespace lumora {
class ShowStore;
struct ScreenLayout;
}  // namespace lumora

namespace lumora {

// The screens editor's small pieces: texts, symbols, problem lines and faces that take clicks.
namespace EditorParts {
QLabel* text(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent);
QLabel* symbol(const QString& name, const QColor& color, double size, QWidget* parent);
// A legend entry: a small rounded outline in `color` (dashed or solid) and its label, 5 apart.
QWidget* legendSwatch(const QString& label, const QColor& color, bool dashed, QWidget* parent);
// The red bin that removes a record; `side` is the symbol's size in points.
QToolButton* removeButton(const QString& name, int side, QWidget* parent);
// The warning triangle and the problem's sentence, in the warning colour.
QWidget* problemLine(const ScreenProblem& problem, double size, QWidget* parent);
// The problems of one record on a faint warning card; null when there are none, so it takes no room.
QWidget* problemList(const std::vector<ScreenProblem>& problems, QWidget* parent);
// The backdrops of every look an edit of the layout may change: live, Blind, each scene and preset.
struct LooksBackdrops;
std::shared_ptr<const LooksBackdrops> looksBackdrops(const ShowStore& store);
// One undo step, named `step`, that puts the layout (and, when given, the looks' backdrops) back
// as they were; its redo puts back what stood when it ran.
void registerLayoutBack(ShowStore& store, const ScreenLayout& before, const QString& step,
                        std::shared_ptr<const LooksBackdrops> looksBefore = nullptr);
}  // namespace EditorParts

// A button whose whole rectangle takes clicks, drawn as a rounded face behind its child widgets.
class FaceButton : public QAbstractButton {
    Q_OBJECT
public:
    FaceButton(double radius, std::optional<QColor> fill, std::optional<QColor> outline, QWidget* parent = nullptr);
    void setFill(std::optional<QColor> fill);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void childEvent(QChildEvent* event) override;

private:
    double radius;
    std::optional<QColor> fill;
    std::optional<QColor> outline;
};

// A rounded card drawn behind its rows: painted rather than styled, as style sheets make every
// rebuild of the sheet slow.
class CardFrame : public QFrame {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr) : QFrame(parent) {}
    void setCard(QColor fill, std::optional<QColor> outline = std::nullopt);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor fill_;
    std::optional<QColor> outline_;
};

// One segment of a segmented choice: the chosen one filled in the accent colour.
class SegmentButton : public QAbstractButton {
    Q_OBJECT
public:
    SegmentButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace lumora
