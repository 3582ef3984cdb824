#pragma once

#include <vector>

#include <QPointer>
#include <QWidget>

#include "model/screens/ScreenLayout.h"
#include "model/screens/VistrelHealth.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace lumora {

class LiveOutputPicture;
class ShowStore;
class VistrelLink;

// "On the screens now": a live picture of each enabled output of the show's layout, 44 points high,
// with its state dot and name; shown only while the screens app is connected.
class OutputPicturesRow : public QWidget {
    Q_OBJECT
public:
    OutputPicturesRow(VistrelLink* link, ShowStore* store, QWidget* parent = nullptr);

    static constexpr int kPictureHeight = 44;
    static QString heading() { return QStringLiteral("On the screens now (live, never blind)"); }
    // The enabled outputs of a layout, in layout order.
    static std::vector<ScreenOutput> shownOutputs(const ScreenLayout& layout);

    // Whether the row draws anything now.
    bool isShowing() const { return showing_; }
    std::vector<LiveOutputPicture*> pictures() const;
    // The colour of each cell's dot; none where health does not report the output.
    std::vector<std::optional<QColor>> dotColors() const;

private:
    void refresh();
    void rebuild();
    void updateDots();
    const VistrelHealth::Output* reportedNow(const QString& id) const;

    QPointer<VistrelLink> link_;
    ShowStore* store_;
    bool showing_ = false;
    QWidget* body_;
    std::vector<ScreenOutput> built_;
    QScrollArea* scroll_;
    QHBoxLayout* cells_;
    struct Cell {
        LiveOutputPicture* picture;
        QLabel* dot;
        QString id;
    };
    std::vector<Cell> cellViews_;
};

}  // namespace lumora
