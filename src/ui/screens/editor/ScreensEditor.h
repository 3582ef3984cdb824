#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QDialog>

#include "model/screens/ScreenTemplate.h"
#include "ui/screens/editor/ScreensEditorRules.h"

class QAbstractButton;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace lumora {

class ShowStore;
class VistrelLink;

// The sheet that edits the show's screens layout. It keeps no copy: each action calls the store at
// once and the sheet redraws from the store's show, so there is nothing to cancel.
class ScreensEditor : public QDialog {
    Q_OBJECT
public:
    // `link`: the screens app, for each output's state and live picture; none: the drawn ones only.
    ScreensEditor(ShowStore& store, std::optional<ScreensItem> selection, QWidget* parent = nullptr,
                  VistrelLink* link = nullptr);

    const std::optional<ScreensItem>& selection() const { return selection_; }
    void setSelection(std::optional<ScreensItem> item);
    bool started() const { return started_; }

    // Asks before a template replaces the layout; true goes ahead. A question box unless replaced.
    std::function<bool(ScreenTemplate)> confirmReplacing;

    // The start picker's pick and the confirmed "Start Over".
    void startFrom(ScreenTemplate which);
    void replaceWith(ScreenTemplate which);
    void addCanvas();
    void addOutput();
    void addInput();

    // What the sheet shows now, for tests and the snapshot renderer.
    QWidget* startPicker() const { return startPicker_; }
    QToolButton* startOverButton() const { return startOver_; }
    QPushButton* doneButton() const { return done_; }
    QAbstractButton* addButton(ScreensItem::Kind kind) const;
    // The sidebar's rows in layout order, with their items.
    const std::vector<std::pair<ScreensItem, QAbstractButton*>>& rows() const { return rows_; }
    QAbstractButton* row(const ScreensItem& item) const;
    const std::vector<QAbstractButton*>& problemRows() const { return problemRows_; }
    // The detail pane's content: the shown record's detail, or the empty-state text.
    QWidget* detail() const { return detail_; }

    // Builds the middle and the footer again from the store's show.
    void rebuild();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSidebar(QWidget* sidebar, const ScreenLayout& layout, const std::vector<ScreenProblem>& problems);
    QWidget* buildDetail(const ScreenLayout& layout, const std::vector<ScreenProblem>& problems);
    void buildFooter(QWidget* footer, const ScreenLayout& layout, const std::vector<ScreenProblem>& problems);

    ShowStore& store;
    VistrelLink* link_;
    std::optional<ScreensItem> selection_;
    bool started_ = false;
    QToolButton* startOver_ = nullptr;
    QPushButton* done_ = nullptr;
    QVBoxLayout* middleHolder = nullptr;
    QVBoxLayout* footerHolder = nullptr;
    QWidget* middle = nullptr;
    QWidget* footer = nullptr;
    QWidget* startPicker_ = nullptr;
    QWidget* detail_ = nullptr;
    std::vector<std::pair<ScreensItem::Kind, QAbstractButton*>> addButtons_;
    std::vector<std::pair<ScreensItem, QAbstractButton*>> rows_;
    std::vector<QAbstractButton*> problemRows_;
    // The key on its way up was a Return typed into one of the sheet's fields: the field's commit may
    // have redrawn the detail and taken the field (and the focus) away before the key got here.
    bool returnFromField_ = false;
    // The canvas detail's selected area, kept while its canvas stays shown.
    std::optional<QString> selectedArea_;
};

}  // namespace lumora
