#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace lumora {

class SubscriptionBrowser;
class SubscriptionPlaceLabel;

// The search-scope note of the download folder, with its narrowing button when the folder can leave
// the media folders. Shows nothing without a note.
class SubscriptionDestinationNoteView : public QWidget {
    Q_OBJECT
public:
    explicit SubscriptionDestinationNoteView(SubscriptionBrowser& browser, QWidget* parent = nullptr);
    void refresh();
    QLabel* text() const { return note; }
    QPushButton* narrowButton() const { return narrow; }

private:
    SubscriptionBrowser& browser;
    QLabel* symbol = nullptr;
    QLabel* note = nullptr;
    QPushButton* narrow = nullptr;
};

// Settings ▸ Media's "Subscription downloads" block: where downloads go now, its notes, and the
// buttons that change it.
class SubscriptionDownloadFolderSetting : public QWidget {
    Q_OBJECT
public:
    using ChooseFolder = std::function<std::optional<QString>(QWidget* parent, const QString& message,
                                                              const std::optional<QString>& start)>;
    // `choose` stands in for the folder panel; none: the panel itself.
    explicit SubscriptionDownloadFolderSetting(SubscriptionBrowser& browser, ChooseFolder choose = {},
                                               QWidget* parent = nullptr);
    void refresh();

    static QString panelMessage();
    QLabel* placeLabel() const;
    // The whole folder line, before it is cut to fit.
    QString placeText() const;
    QLabel* awayLabel() const { return away; }
    QPushButton* chooseButton() const { return chooseIt; }
    QPushButton* firstMediaFolderButton() const { return useFirst; }
    SubscriptionDestinationNoteView* noteView() const { return notes; }

private:
    SubscriptionBrowser& browser;
    ChooseFolder choose;
    SubscriptionPlaceLabel* place = nullptr;
    QWidget* awayRow = nullptr;
    QLabel* away = nullptr;
    SubscriptionDestinationNoteView* notes = nullptr;
    QPushButton* chooseIt = nullptr;
    QPushButton* useFirst = nullptr;
};

}  // namespace lumora
