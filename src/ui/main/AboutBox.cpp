/*
 * Builds a plain-text message box around the caller's name and version, and opens it without
 * blocking the caller.
 */
#include "ui/main/AboutBox.h"

#include <QMessageBox>

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

QMessageBox* makeAboutBox(const QString& nameAndVersion, QWidget* parent) {
    // One text: an informative text beside it would be wrapped to a narrow column.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Lumora"),
                                nameAndVersion + QStringLiteral("\nLighting control over Art-Net and sACN."), QMessageBox::Ok,
                                parent);
    // Keeps the passed text from being read as markup, which would also swallow the line break.
    box->setTextFormat(Qt::PlainText);
    box->setIconPixmap(Icons::pixmap(QStringLiteral("light.overhead.right.fill"), Color::accent(), 64));
    return box;
}

void showAboutBox(const QString& nameAndVersion, QWidget* parent) {
    QMessageBox* box = makeAboutBox(nameAndVersion, parent);
    // open() returns at once, so the box has to delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace lumora
