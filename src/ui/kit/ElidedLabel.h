#pragma once

#include <QLabel>

namespace lumora {

// One line of plain text that ends in "…" where the room runs out, never cut through a letter;
// the whole text is its tooltip while it is shortened.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // True while the text shown is shorter than the whole.
    bool isElided() const { return text() != full_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void refit();

    QString full_;
    bool sized_ = false;
};

}  // namespace lumora
