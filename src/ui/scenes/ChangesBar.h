#pragma once

#include <QWidget>

#include "ui/scenes/model/ChangesBarModel.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace lumora {

class ShowStore;

// The bar of changes made since the last recall: save them where they came from, throw them
// away, or save them somewhere else from its menu.
class ChangesBar : public QWidget {
public:
    ChangesBar(ShowStore* store, ChangesBarModel::SaveAs saveAs, ChangesBarModel::SaveAs savePresetAs,
               QWidget* parent = nullptr);
    void refresh();
    const ChangesBarModel& model() const { return model_; }
    QLabel* title() const { return title_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* discardButton() const { return discard_; }
    QToolButton* menuButton() const { return menu_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ShowStore* store_;
    ChangesBarModel::SaveAs saveAs_;
    ChangesBarModel::SaveAs savePresetAs_;
    ChangesBarModel model_;
    QLabel* title_;
    QPushButton* save_;
    QPushButton* discard_;
    QToolButton* menu_;
};

}  // namespace lumora
