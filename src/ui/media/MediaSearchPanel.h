#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "media/search/BackdropSearch.h"
#include "model/media/IndexedMedia.h"
#include "model/media/MediaSearch.h"
#include "model/screens/Backdrop.h"
#include "ui/media/BrowseWidgets.h"
#include "ui/media/SearchPanelSearch.h"

class QAbstractButton;
class QCheckBox;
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
class Spinner;
class ShowStore;

// What the host of a search panel gives it.
struct MediaSearchPanelSetup {
    std::optional<BackdropTarget> target;  // the screen a picked result goes on
    bool choosesTarget = false;            // the panel shows its own screen picker
    int columns = 3;
    bool scrolls = true;  // false: the host scrolls the results
    bool takesKeyboard = false;
    std::function<void()> picked;  // after an action on a result has worked
    QString text;
    BackdropSearch::Filters filters;
};

// The larger media search that other windows embed: a search box for words or a sentence, the
// filter controls, result tiles, keyboard picking, and the actions that put a result on a
// screen, set it in Blind or copy it into the show. Searches run on a worker, keyed by what is
// searched for; its state goes with it.
class MediaSearchPanel : public QWidget {
    Q_OBJECT

public:
    // `tasks` and `worker`: the typing wait's clock and where searches run; none: the store's
    // timers and a worker thread of the panel's own.
    MediaSearchPanel(ShowStore& store, std::shared_ptr<LumoraMediaSearch> search, MediaSearchPanelSetup setup,
                     QWidget* parent = nullptr, TaskScheduler* tasks = nullptr, SearchRunner::Worker worker = {});
    ~MediaSearchPanel() override;

    const QString& text() const { return text_; }
    const BackdropSearch::Filters& filters() const { return filters_; }
    const std::optional<BackdropTarget>& target() const { return target_; }
    const std::optional<IndexedMedia>& like() const { return like_; }
    const std::vector<MediaSearchResult>& results() const { return answer.found; }
    const QStringList& understood() const { return answer.understood; }
    const MediaSearchFilters& used() const { return answer.used; }
    const std::optional<QString>& lit() const { return lit_; }
    const std::optional<QString>& picking() const { return picking_; }
    const std::optional<QString>& problem() const { return problem_; }

    void setText(const QString& text);
    void setFilters(const BackdropSearch::Filters& filters);
    void setTarget(const std::optional<BackdropTarget>& target);
    void moreLike(const IndexedMedia& item);
    void clearLike();

    // Worked out from the show on every change.
    std::optional<double> targetAspect() const;
    std::vector<RGB> lookColors() const;
    SearchPanelKey searchKey() const;

    bool handleKey(const BrowseKey& key);
    // The menu of a result's tile as it would open; the caller owns it.
    QMenu* tileMenu(const QString& sha256);
    // Shows a file in the desktop's file manager; the session's file manager by default.
    void setReveal(std::function<void(const QString& path)> show) { reveal = std::move(show); }
    // Puts the result on the target when the show knows it, else copies it into the show.
    void use(const QString& sha256);
    void putUp(const QString& sha256, const BackdropTarget& target);
    void putUpInBlind(const QString& sha256, const BackdropTarget& target);
    void copyIntoShow(const QString& sha256);

    BrowseSearchField* searchField() const { return field; }
    BrowseTileView* tile(const QString& sha256) const;
    QScrollArea* scrollArea() const { return scroll; }
    // The texts shown above and under the results: the reading line, the empty text, the problem.
    QStringList messages() const;
    // How long the main thread took to put the last answer on screen.
    double lastAnswerSeconds() const { return answerSeconds; }

signals:
    // A search's answer is on screen.
    void searched();
    // A tile asked for its menu; the panel opens it.
    void menuAsked(const lumora::MediaSearchResult& result, const QPoint& globalPos);
    // The screen results go on was changed, by the picker or the host.
    void targetChanged();
    // The words or the filters were changed.
    void askChanged();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    enum class Action { putUp, blind, copy };
    LumoraMediaSearch* mediaSearch() const { return search.get(); }
    void requestSearch(bool force = false);
    void takeAnswer(const SearchPanelKey& key, DrawerSearchAnswer found);
    void rebuildResults();
    void refreshControls();
    void refreshPicked();
    void refreshFooter();
    void scrollToLit();
    void run(const QString& sha256, Action action, std::optional<BackdropTarget> target);
    std::optional<QString> targetTitle() const;
    const MediaSearchResult* result(const QString& sha256) const;
    BrowseTileView* tileView(const MediaSearchResult& result);
    void placeThirdRow();

    ShowStore& store;
    std::shared_ptr<LumoraMediaSearch> search;
    MediaSearchPanelSetup setup;
    std::unique_ptr<SearchRunner> runner;
    std::optional<SearchPanelKey> asked;
    bool appeared = false;

    QString text_;
    BackdropSearch::Filters filters_;
    std::optional<BackdropTarget> target_;
    std::optional<IndexedMedia> like_;
    DrawerSearchAnswer answer;
    std::optional<QString> lit_;
    std::optional<QString> picking_;
    std::optional<QString> problem_;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    double answerSeconds = 0;

    QToolButton* targetMenu = nullptr;
    BrowseSearchField* field = nullptr;
    std::vector<QPushButton*> kindButtons;
    QCheckBox* loops = nullptr;
    QCheckBox* suits = nullptr;
    QToolButton* lengthMenu = nullptr;
    QToolButton* colourMenu = nullptr;
    QPushButton* lookButton = nullptr;
    QToolButton* sourceMenu = nullptr;
    QWidget* thirdRow = nullptr;
    QLabel* readAs = nullptr;
    QWidget* likeRow = nullptr;
    QLabel* likeTitle = nullptr;
    QScrollArea* scroll = nullptr;
    ScrollEase* scrollEase = nullptr;
    QWidget* results_ = nullptr;
    QVBoxLayout* resultsLayout = nullptr;
    QLabel* emptyLabel = nullptr;
    QWidget* problemRow = nullptr;
    QLabel* problemText = nullptr;
    Spinner* spinner = nullptr;
    QLabel* statusLine = nullptr;
    std::map<QString, QPointer<BrowseTileView>> tiles;
    std::function<void(const QString&)> reveal;
};

}  // namespace lumora
