#pragma once

#include <vector>

#include <QColor>
#include <QWidget>

namespace lumora {

// A look's colours as a small gradient: a capsule across (own scene rows) or a bar down (scene rows).
class LookSwatchView : public QWidget {
public:
    enum class Shape { capsule, bar };
    LookSwatchView(std::vector<QColor> colours, Shape shape, QSize size, QWidget* parent = nullptr);
    const std::vector<QColor>& colours() const { return colours_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<QColor> colours_;
    Shape shape_;
};

}  // namespace lumora
