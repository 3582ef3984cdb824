#include "ui/main/UpdateQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace lumora {

UpdateQuestion makeUpdateQuestion(QWidget* parent) {
    UpdateQuestion q;
    q.box = std::make_unique<QMessageBox>(parent);
    q.box->setIcon(QMessageBox::Question);
    q.box->setText(QStringLiteral("Install while the lights are running?"));
    q.box->setInformativeText(QStringLiteral("Lumora is sending DMX. While it restarts — a few seconds — the nodes "
                                             "hold the last look, or drop it, depending on the node."));
    // Not an accept button: the button box would make the first of those the default on show.
    auto* install = q.box->addButton(QStringLiteral("Install Now"), QMessageBox::ActionRole);
    auto* later = q.box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    // Return must not install: no button is the default one.
    install->setAutoDefault(false);
    later->setAutoDefault(false);
    q.box->setDefaultButton(static_cast<QPushButton*>(nullptr));
    q.box->setEscapeButton(later);
    q.installNow = install;
    q.later = later;
    return q;
}

void askToInstallUpdate(const std::function<void()>& install) {
    UpdateQuestion q = makeUpdateQuestion();
    q.box->raise();
    q.box->activateWindow();
    q.box->exec();
    if (q.box->clickedButton() == q.installNow) install();
}

}  // namespace lumora
