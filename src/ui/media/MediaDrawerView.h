#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "model/media/IndexedMedia.h"
#include "model/media/MediaItem.h"
#include "model/media/MediaSearch.h"
#include "model/screens/Backdrop.h"
#include "ui/media/BrowseWidgets.h"
#include "ui/media/DrawerSearch.h"
#include "ui/media/MediaTileMenus.h"

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace lumora {

class BrowseTileView;
class LumoraMediaSearch;
class ScrollEase;
class ShowStore;
class Spinner;

// The library drawer under the stage: a search field with kind chips and the screen it puts media
// on, the show's media and the media folders' newest (or what a search found) as tiles, and a
// footer with the last problem or the keys. Its lasting state is the store's MediaDrawer; what it
// holds itself starts afresh each time it is made.
class MediaDrawerView : public QWidget {
    Q_OBJECT

public:
    static constexpr double minHeight = 160;
    static constexpr double maxHeight = 560;

    // `tasks` and `worker`: the typing wait's clock and where searches run; none: the store's
    // timers and a worker thread of the drawer's own.
    explicit MediaDrawerView(ShowStore& store, QWidget* parent = nullptr, TaskScheduler* tasks = nullptr,
                             DrawerSearcher::Worker worker = {});
    ~MediaDrawerView() override;

    const std::vector<MediaSearchResult>& found() const { return answer.found; }
    const MediaSearchFilters& used() const { return answer.used; }
    const QStringList& understood() const { return answer.understood; }
    const std::optional<IndexedMedia>& like() const { return like_; }
    const std::optional<QString>& picking() const { return picking_; }
    const std::optional<QString>& problem() const { return problem_; }
    bool isSearching() const;
    QStringList tileIDs() const;
    std::vector<MediaItem> showMedia(MediaDrawerKind kind) const;
    std::optional<BackdropTarget> putUpTarget() const;

    bool handleKey(const BrowseKey& key);
    void putUp(const QString& sha256);
    void putUpInBlind(const QString& sha256);
    void copyIntoShow(const QString& sha256);
    void moreLike(const IndexedMedia& item);
    void clearLike();
    void dismissProblem();

    // Asks for pictures and videos to import; empty when the operator cancelled.
    void setFileChooser(std::function<QStringList(QWidget* parent)> choose) { chooseFiles = std::move(choose); }
    void importFiles(const QStringList& files);
    bool importing() const { return importing_; }

    // Shows a file in the desktop's file manager (the desktop's own by default); none: the menus
    // offer no such entry.
    void setReveal(std::function<void(const QString& path)> show) { reveal = std::move(show); }
    // Opens a window by its id: the footer's Subscriptions button; none: no button.
    void setOpenWindow(std::function<void(const QString& id)> open);
    // What a show item's menu opens: the trim-and-crop sheet, the rename sheet, the in-use alert.
    void setItemHooks(MediaItemMenuHooks hooks) { itemHooks = std::move(hooks); }

    BrowseSearchField* searchField() const { return field; }
    // The tile menu as it would open; the caller owns it.
    QMenu* tileMenu(const QString& sha256);
    BrowseTileView* tile(const QString& sha256) const;
    QStringList footerTexts() const;
    // How long the main thread took to put the last answer on screen.
    double lastAnswerSeconds() const { return answerSeconds; }
    QStringList messages() const;

signals:
    // A search's answer is on screen.
    void searched();

protected:
    // Return and Enter on a tile that has the keyboard, as in the search field.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    LumoraMediaSearch* mediaSearch() const;
    DrawerSearchKey searchKey() const;
    void requestSearch();
    void takeAnswer(const DrawerSearchKey& key, const DrawerSearchAnswer& found);
    void rebuildResults();
    void refreshBar();
    void refreshFooter();
    void refreshPicked();
    void scrollToLit();
    void copyFound(const QString& sha256, bool blind, bool putOn);
    std::optional<QString> targetTitle(const std::optional<BackdropTarget>& target) const;
    BrowseTileView* showTileView(const MediaItem& item, const QStringList& reasons);
    BrowseTileView* folderTileView(const MediaSearchResult& result, const QStringList& reasons);
    QWidget* message(const QString& text);
    QWidget* sectionHeader(const QString& title, std::optional<int> count);
    void showMenu(const QString& sha256, const QPoint& at);

    ShowStore& store;
    std::unique_ptr<DrawerSearcher> searcher;
    DrawerSearchAnswer answer;
    std::optional<IndexedMedia> like_;
    std::optional<QString> picking_;
    std::optional<QString> problem_;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    BrowseSearchField* field = nullptr;
    std::vector<QPushButton*> chips;
    QWidget* targetRow = nullptr;
    QToolButton* targetMenu = nullptr;
    QScrollArea* scroll = nullptr;
    ScrollEase* scrollEase = nullptr;
    QWidget* column = nullptr;
    QVBoxLayout* columnLayout = nullptr;
    QWidget* footerLeft = nullptr;
    MiddleElidedLabel* statusLine = nullptr;
    QToolButton* subscriptions = nullptr;
    std::function<void(const QString&)> openWindow;
    std::map<QString, QPointer<BrowseTileView>> tiles;
    QStringList shownMessages;
    std::function<void(const QString&)> reveal;
    MediaItemMenuHooks itemHooks;
    double answerSeconds = 0;
    std::function<QStringList(QWidget*)> chooseFiles;
    bool importing_ = false;
    QWidget* importSpinner = nullptr;  // a spinner and "Importing…"
    Spinner* indexingSpinner = nullptr;
};

}  // namespace lumora
