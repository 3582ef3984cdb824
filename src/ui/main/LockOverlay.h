#pragma once

#include <QWidget>

namespace lumora {

class ShowStore;

// The settings window's content under the operator lock: while the store is locked the content is
// disabled and a label over it says how to change settings again.
class LockOverlay : public QWidget {
    Q_OBJECT
public:
    LockOverlay(ShowStore* store, QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    QWidget* label() const { return label_; }
    static QString text();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();

    ShowStore* store_;
    QWidget* content_;
    QWidget* label_;
};

}  // namespace lumora
