#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace lumora::settings_form {

// The settings' grouped form: sections on raised panels, each with an optional heading above and
// an optional footer below, in a scrolling column.
struct Form {
    QScrollArea* scroll = nullptr;
    QVBoxLayout* column = nullptr;
};
Form makeForm(QWidget* owner);
// A section appended to the form's column; its rows go into the returned layout.
QVBoxLayout* addSection(const Form& form, const QString& heading = {}, QLabel** footer = nullptr,
                        const QString& footerText = {});
// Closes the column so sections keep to the top.
void finish(const Form& form);

// Help text: 12.5 points in the dim colour, wrapping.
QLabel* helpText(const QString& text, QWidget* parent = nullptr);
// Note text: 13.75 points in the given colour, wrapping.
QLabel* noteText(const QString& text, const QColor& color, QWidget* parent = nullptr);
// A label with a symbol before its text.
QWidget* symbolLabel(const QString& symbol, const QString& text, const QColor& color, double size, QWidget* parent = nullptr);
QColor dim();
void removeAll(QLayout* layout);
// As removeAll, but its widgets are deleted once the event loop has them back: a button may empty
// the layout from its own click.
void removeAllLater(QLayout* layout);

}  // namespace lumora::settings_form
