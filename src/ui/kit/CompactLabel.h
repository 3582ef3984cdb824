#pragma once

#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QStringList>

namespace lumora {

// A symbol and a title that falls back to shorter titles, and at last to the bare symbol, as the
// room it is given narrows. As a button it draws a quiet face, accent-filled while checked.
class CompactLabel : public QAbstractButton {
    Q_OBJECT
public:
    // `titles` holds at least one title, the fullest first.
    CompactLabel(QStringList titles, QString symbol, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setTitles(QStringList titles, QString symbol);
    // Filled with the accent, as the one button a face leads with.
    void setProminent(bool prominent);
    void setBordered(bool bordered) { bordered_ = bordered; update(); }
    // The title shown at the current width; empty for the bare symbol.
    QString shownTitle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The pick: the first title whose width fits, else none (the bare symbol).
    static std::optional<int> compactChoice(const std::vector<int>& idealWidths, int offered);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int widthFor(const QString& title) const;

    QStringList titles_;
    QString symbol_;
    QColor color_;
    bool bordered_ = false;
    bool prominent_ = false;
};

}  // namespace lumora
