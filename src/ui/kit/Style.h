#pragma once

#include <QProxyStyle>

namespace lumora {

// Fusion with what its dark drawing lacks, so every view gains alike: check boxes and radio buttons
// that stand out on the dark panels and tables, and the console's own symbols in message boxes in
// place of the stock ones.
class LumoraStyle : public QProxyStyle {
    Q_OBJECT
public:
    LumoraStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // The symbol and its colour a message box shows for a standard pixmap; none for the others.
    struct MessageSymbol {
        QString symbol;
        QColor color;
    };
    static std::optional<MessageSymbol> messageSymbol(StandardPixmap pixmap);
};

}  // namespace lumora
