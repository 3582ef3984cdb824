/*
 * Runs a modal folder dialog and works out which folder the operator meant. While the dialog is
 * open, choose() remembers the last folder entered or path highlighted; after it is accepted,
 * finalChoice() weighs that memory against the dialog's own selection.
 */
#include "ui/subscriptions/folders/SubscriptionFolderPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

namespace lumora::SubscriptionFolderPanel {

namespace {

// Absolute, through its links, without a final "/".
QString comparableFolder(const QString& path) {
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // canonicalFilePath() is empty for a path that doesn't exist; the cleaned absolute path then
    // stands.
    const QString real = QFileInfo(p).canonicalFilePath();
    if (!real.isEmpty()) p = real;
    if (p.size() >= 2 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

}  // namespace

// Each failed test falls back to the dialog's answer. Only the comparison uses resolved paths:
// what is returned keeps the spelling it came with.
QString finalChoice(const QString& chosen, const std::optional<QString>& lastSeen, const QDateTime& openedAt) {
    if (!lastSeen || lastSeen->isEmpty()) return chosen;
    const QString c = comparableFolder(chosen);
    const QString seen = comparableFolder(*lastSeen);
    if (c == seen) return chosen;
    // The closing slash makes whole names match: /a/b contains /a/b/c but not /a/bc. The root
    // already ends in one.
    const QString prefix = c == QStringLiteral("/") ? c : c + QLatin1Char('/');
    if (!seen.startsWith(prefix)) return chosen;
    const QFileInfo info(*lastSeen);
    if (!info.exists()) return chosen;
    // Not every file system records a creation time; without a valid one the folder can't be shown
    // to be new.
    const QDateTime born = info.birthTime();
    if (info.isDir() && born.isValid() && born >= openedAt.addMSecs(-1000)) return *lastSeen;
    return chosen;
}

std::optional<QString> choose(QWidget* parent, const QString& message, const std::optional<QString>& start) {
    QFileDialog panel(parent, QStringLiteral("Choose a Folder for Downloads"));
    // The message below needs Qt's own dialog, whose grid layout can take another row.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setFileMode(QFileDialog::Directory);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Use for Downloads"));
    if (start) panel.setDirectory(*start);
    if (auto* grid = qobject_cast<QGridLayout*>(panel.layout())) {
        auto* note = new QLabel(message, &panel);
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setObjectName(QStringLiteral("panelMessage"));
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    }
    std::optional<QString> lastSeen;
    QObject::connect(&panel, &QFileDialog::directoryEntered, &panel, [&lastSeen](const QString& folder) {
        if (!folder.isEmpty()) lastSeen = folder;
    });
    QObject::connect(&panel, &QFileDialog::currentChanged, &panel, [&lastSeen](const QString& path) {
        if (!path.isEmpty()) lastSeen = path;
    });
    // Taken before exec(), so a folder made in the dialog is born after it.
    const QDateTime openedAt = QDateTime::currentDateTime();
    const bool confirmed = panel.exec() == QDialog::Accepted;
    if (!confirmed || panel.selectedFiles().isEmpty()) return std::nullopt;
    return finalChoice(panel.selectedFiles().first(), lastSeen, openedAt);
}

}  // namespace lumora::SubscriptionFolderPanel
