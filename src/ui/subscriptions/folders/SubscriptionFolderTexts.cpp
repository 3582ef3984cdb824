/*
 * Words the download-folder menu, its help and the settings line from the browser's present state.
 * Two facts drive the wording: the folder downloads go into now, and the path the operator set.
 * Either can be missing, and while the set folder is away both may need naming. Nothing is kept
 * between calls, so a caller has to ask again after a change.
 */
#include "ui/subscriptions/folders/SubscriptionFolderTexts.h"

#include <QFileInfo>
#include <QStringList>

#include "media/sites/MediaDownloadFiling.h"
#include "media/subscriptions/SubscriptionBrowser.h"

namespace lumora::SubscriptionViewTexts {

namespace {

QString quotedFolder(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

// fileName() is empty for a path that ends in a slash, such as "/", so the whole path is shown
// instead.
QString lastFolderName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QString providerFolderName(const SubscriptionBrowser& b) { return mediaSiteFolderName(b.selectedSite()); }

}  // namespace

// With Archive set but away and Media used meanwhile, this reads: Into Media (“Archive” is away).
// With no folder to use, it says that “Archive” isn’t there.
QString folderMenuTitle(const SubscriptionBrowser& b) {
    const auto folder = b.destinationFolder();
    const auto& chosen = b.settings().destinationPath;
    const QString q = chosen ? quotedFolder(lastFolderName(*chosen)) : QString();
    if (!folder) return b.destinationIsAway() ? q + QStringLiteral(" isn’t there") : QStringLiteral("Choose where downloads go");
    if (b.destinationIsAway()) return QStringLiteral("Into ") + folder->name + QStringLiteral(" (") + q + QStringLiteral(" is away)");
    return QStringLiteral("Into ") + folder->name;
}

// A destination note warns by itself; a scope note warns only when the search can be narrowed, and
// is otherwise mere information.
bool folderMenuWarns(const SubscriptionBrowser& b) {
    if (b.destinationNote()) return true;
    const auto scope = b.searchScopeNote();
    return scope && scope->canNarrow;
}

QString filingSentence(const SubscriptionBrowser& b) {
    const auto folder = b.destinationFolder();
    const QString place = folder ? quotedFolder(folder->name) + QStringLiteral(" ▸ ") + providerFolderName(b) + QStringLiteral(" ▸ the pack or title")
                                 : QStringLiteral("the folder for downloads (choose one)");
    return QStringLiteral("Sign in on the site and download as you would in a browser. Each file is filed under ") + place +
           QStringLiteral(" with its title, description and tags, so media search finds it.");
}

// Builds paragraphs separated by blank lines: where downloads go, then whichever notes exist, then
// the filing sentence, which is present even without a folder.
QString folderMenuHelp(const SubscriptionBrowser& b) {
    QStringList parts;
    const auto folder = b.destinationFolder();
    if (!folder) {
        parts.append(QStringLiteral("There's no folder for downloads yet: choose one. Each provider’s folder in it becomes a media folder."));
    } else {
        QString first = QStringLiteral("Downloads go into ") + folder->path + QStringLiteral(", by provider and pack. ");
        if (b.library().isInMediaFolders(folder->path))
            first += QStringLiteral("It’s in the media folders, so they're indexed.");
        else
            first += QStringLiteral("Each provider’s folder there (") + folder->name + QStringLiteral(" ▸ ") + providerFolderName(b) +
                     QStringLiteral(") is made a media folder, so they're indexed, and nothing else in ") + folder->name +
                     QStringLiteral(" is.");
        parts.append(first);
    }
    if (auto away = b.destinationNote()) parts.append(*away);
    if (auto scope = b.searchScopeNote()) parts.append(scope->text);
    parts.append(filingSentence(b));
    return parts.join(QStringLiteral("\n\n"));
}

// The order of the tests matters. A missing folder comes first because the later lines read its
// path, and being away is tested before being in use. What passes them all is labelled as the
// first media folder.
QString placeText(const SubscriptionBrowser& b) {
    const auto folder = b.destinationFolder();
    const auto& chosen = b.settings().destinationPath;
    if (!folder) return chosen ? *chosen : QStringLiteral("Nowhere yet: choose a folder");
    if (b.destinationIsAway())
        return folder->path + QStringLiteral(" (while “") + lastFolderName(chosen.value_or(QString())) + QStringLiteral("” is away)");
    if (b.destinationIsInUse()) return folder->path;
    return folder->path + QStringLiteral(" (the first media folder)");
}

}  // namespace lumora::SubscriptionViewTexts
