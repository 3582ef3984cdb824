#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace lumora {

// Help ▸ About Lumora: the program's name and version ("Lumora 1.2") and what it is, beside the
// console's own symbol. Made, not shown, so it can be drawn; showAboutBox opens it over `parent`.
QMessageBox* makeAboutBox(const QString& nameAndVersion, QWidget* parent = nullptr);
void showAboutBox(const QString& nameAndVersion, QWidget* parent);

}  // namespace lumora
