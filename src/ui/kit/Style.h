#pragma once

#include <QProxyStyle>

namespace lumora {

// Fusion with what its dark drawing lacks, so every view gains alike: check boxes and radio buttons
// that stand out on the dark panels and tables, menu dividers that show, and the console's own
// symbols in message boxes in place of the stock ones (their buttons carry words alone), and tabs
// narrow enough that the settings window's strip holds all of its tabs.
class LumoraStyle : public QProxyStyle {
    Q_OBJECT
public:
    LumoraStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // The symbol and its colour a message box shows for a standard pixmap; none for the others.
    struct MessageSymbol {
        QString symbol;
        QColor color;
    };
    static std::optional<MessageSymbol> messageSymbol(StandardPixmap pixmap);
};

}  // namespace lumora
