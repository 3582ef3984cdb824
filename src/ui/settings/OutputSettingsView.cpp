/*
 * Holds the output settings form and the list of network nodes inside it. A control on the form
 * copies the show's current output settings, changes its own part and gives the result to write,
 * which passes real changes to the store. Drawing goes the other way: refresh runs when the store
 * reports a show whose output settings differ from those last drawn. Network interfaces don't come
 * from the store, so a repeating look checks them while the tab is visible. The node list stands
 * apart, reading the engine's latest status on its own one-second timer.
 */
#include "ui/settings/OutputSettingsView.h"

#include <mutex>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/LightingEngine.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/settings/OutputTexts.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/UniverseRow.h"

namespace lumora {

using namespace settings_form;

// The top row with the button is built once; everything refresh replaces lives in the separate
// list layout, so the button survives each redraw.
NodesView::NodesView(ShowStore* store, QWidget* parent) : QWidget(parent), store(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    find = new QPushButton(QStringLiteral("Find Art-Net nodes"), this);
    top->addWidget(find, 0, Qt::AlignTop);
    top->addWidget(helpText(output_texts::findNodesHelp), 1);
    column->addLayout(top);
    list = new QVBoxLayout;
    list->setSpacing(6);
    column->addLayout(list);
    // Only enqueues the poll; the answers show at a later refresh.
    connect(find, &QPushButton::clicked, this, [this] { this->store->engine().pollNow(); });
    timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &NodesView::refresh);
    timer->start();
    // Fills the list now, as the timer's first tick comes a second later.
    refresh();
}

// Takes a copy of the engine's output status and rebuilds the whole list from it. The order is
// fixed: nodes or the note that there are none, then warnings, then the last error, then the port
// line, which is there in any state.
void NodesView::refresh() {
    DMXOutput::Status status;
    {
        // The lock only for the copy: the frame changes at the frame rate.
        LightingEngine& engine = store->engine();
        std::lock_guard guard(engine.lock);
        // A full copy, so that the slow work of building widgets below happens after the lock is
        // released and does not hold up the engine.
        status = engine.latest().output;
    }
    // Painting is off while the list is emptied and refilled, so the half-built state is not drawn
    // every second. It must be turned on again at the end, so an early return in between would
    // leave the widget frozen.
    setUpdatesEnabled(false);
    removeAll(list);
    if (status.nodes.empty()) list->addWidget(noteText(output_texts::noNodes, dim()));
    for (const ArtNet::Node& node : status.nodes) {
        // Made without a parent; adding the row to the list gives it one, and its labels follow
        // through the row's layout.
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel;
        icon->setPixmap(Icons::pixmap(QStringLiteral("network"), Color::textPrimary(), 18));
        line->addWidget(icon);
        auto* words = new QVBoxLayout;
        words->setSpacing(1);
        QLabel* title = noteText(output_texts::nodeTitle(node), Color::textPrimary());
        title->setFont(Fonts::system(15, QFont::DemiBold));
        words->addWidget(title);
        words->addWidget(helpText(output_texts::nodeDetail(node)));
        line->addLayout(words, 1);
        list->addWidget(row);
    }
    const auto warning = [&](const QString& text) {
        list->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), text, Color::warning(), 13.75));
    };
    // The search and listening are said here alone: the output pill speaks of sending.
    if (status.searchError) warning(*status.searchError);
    for (const QString& conflict : status.conflicts) warning(conflict);
    if (status.listenError) warning(*status.listenError);
    if (status.lastError)
        list->addWidget(symbolLabel(QStringLiteral("xmark.octagon.fill"), *status.lastError, Color::alert(), 13.75));
    list->addWidget(helpText(output_texts::portLine(status)));
    setUpdatesEnabled(true);
}

// Reads every label below this widget that has text, not just those in the rebuilt list.
QStringList NodesView::lines() const {
    QStringList out;
    for (QLabel* label : findChildren<QLabel*>())
        if (!label->text().isEmpty()) out << label->text();
    return out;
}

OutputSettingsView::OutputSettingsView(ShowStore* store, InterfaceList interfaces, Scheduler* watchWith, QWidget* parent)
    : QWidget(parent), store(store), interfaces(std::move(interfaces)), watch(watchWith) {
    // A scheduler passed in is borrowed and must stay valid as long as the view may call it;
    // without one the view makes and owns its own. Either way watch is set before the first look
    // is asked for.
    if (!watch) {
        ownWatch = std::make_unique<QtScheduler>(this);
        watch = ownWatch.get();
    }
    const Form form = makeForm(this);

    QVBoxLayout* first = addSection(form);
    auto* sendRow = new QHBoxLayout;
    auto* sendWords = new QVBoxLayout;
    sendWords->setSpacing(2);
    QLabel* sendTitle = noteText(QStringLiteral("Send DMX"), Color::textPrimary());
    sendTitle->setFont(Fonts::system(16.25, QFont::DemiBold));
    sendWords->addWidget(sendTitle);
    sendWords->addWidget(helpText(output_texts::sendDMXHelp));
    sendRow->addLayout(sendWords, 1);
    send = new QCheckBox(this);
    send->setAccessibleName(QStringLiteral("Send DMX"));
    sendRow->addWidget(send, 0, Qt::AlignVCenter);
    first->addLayout(sendRow);

    auto* networkRow = new QHBoxLayout;
    networkRow->addWidget(new QLabel(QStringLiteral("Network")));
    network = new QComboBox(this);
    network->setMinimumWidth(260);
    networkRow->addStretch(1);
    networkRow->addWidget(network);
    first->addLayout(networkRow);

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(new QLabel(QStringLiteral("Frame rate")));
    rate = new QSlider(Qt::Horizontal, this);
    // The slider cannot stand outside 20 to 44, whatever rate the show holds. The label beside it
    // is written from the show's own value, not from the slider.
    rate->setRange(20, 44);
    rate->setSingleStep(1);
    rate->setPageStep(1);
    rateRow->addWidget(rate, 1);
    rateLabel = new QLabel(this);
    rateLabel->setFont(Fonts::monospacedDigits(13));
    rateLabel->setFixedWidth(50);
    rateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rateRow->addWidget(rateLabel);
    first->addLayout(rateRow);

    QVBoxLayout* universes = addSection(form, QStringLiteral("Universes"));
    rowsLayout = new QVBoxLayout;
    rowsLayout->setSpacing(4);
    universes->addLayout(rowsLayout);
    auto* addRow = new QHBoxLayout;
    add = new QPushButton(QStringLiteral("Add universe"), this);
    addRow->addWidget(add);
    addRow->addStretch(1);
    universes->addLayout(addRow);
    // Made empty and hidden; addUniverse fills and shows it when an addition is refused.
    addRefused = noteText(QString(), Color::alert());
    addRefused->hide();
    universes->addWidget(addRefused);

    QVBoxLayout* nodes = addSection(form, QStringLiteral("Nodes"));
    nodesView = new NodesView(store, this);
    nodes->addWidget(nodesView);
    finish(form);

    // The handlers are tied after the controls are built and read the show anew at each change, so
    // an edit made elsewhere in the meantime is kept. They write this->store because plain store
    // would name the constructor's parameter, which the lambdas don't capture.
    connect(send, &QCheckBox::toggled, this, [this](bool on) {
        OutputSettings s = this->store->show().output;
        s.enabled = on;
        write(s);
    });
    // The activated signal comes from the operator's choice, not from setCurrentIndex, so
    // refilling the menu doesn't save anything.
    connect(network, &QComboBox::activated, this, [this](int index) {
        OutputSettings s = this->store->show().output;
        const QVariant name = network->itemData(index);
        // "Automatic" was added without item data, so its variant is invalid and the saved
        // interface becomes empty. Other entries carry the interface's name, without the address
        // that may stand in their text.
        s.interface = name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt;
        write(s);
    });
    // Comes for each step while the slider is dragged, so one drag can save several rates.
    connect(rate, &QSlider::valueChanged, this, [this](int hz) {
        OutputSettings s = this->store->show().output;
        s.frameRate = hz;
        write(s);
    });
    connect(add, &QPushButton::clicked, this, &OutputSettingsView::addUniverse);
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        // Every look edit changes the show; only a change of the output settings redraws the tab.
        if (f == ShowStore::Field::show && this->store->show().output != shown) refresh();
    });
    // The first drawing, which also fills the network menu and the universe rows.
    refresh();
}

OutputSettingsView::~OutputSettingsView() = default;

// Looks at once, since the interfaces may have changed while the tab was hidden, and then starts
// the repeated look.
void OutputSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    lookAtInterfaces();
    watchInterfaces();
}

// One look pending at a time, and none once the tab is hidden: a shown tab starts them again.
void OutputSettingsView::watchInterfaces() {
    // Hiding and showing the tab within one interval finds the earlier look still pending. It is
    // left to carry on, and no second chain is started beside it.
    if (watching) return;
    watching = true;
    // The scheduler may outlive the view, so the callback holds a guarded pointer and does nothing
    // once the view is gone.
    watch->after(kInterfaceWatch, [view = QPointer<OutputSettingsView>(this)] {
        if (!view) return;
        // Cleared before anything else: a hidden tab must leave it false so that showing it can
        // start again, and the watchInterfaces call below would return at once if it were still
        // true.
        view->watching = false;
        if (!view->isVisible()) return;
        view->lookAtInterfaces();
        view->watchInterfaces();
    });
}

void OutputSettingsView::lookAtInterfaces() {
    // A menu being read is not changed under the operator's pointer; the next look catches up.
    if (network->view() && network->view()->isVisible()) return;
    auto list = interfaces ? interfaces() : std::vector<NetworkInterface>{};
    // The menu is refilled only when the list differs from the last one, not at every look.
    if (list != listed) listInterfaces(std::move(list));
}

// Refills the menu and selects the show's saved interface by name. The list is remembered first,
// as it is what later looks compare with.
void OutputSettingsView::listInterfaces(std::vector<NetworkInterface> list) {
    listed = std::move(list);
    const OutputSettings& output = store->show().output;
    const QSignalBlocker quiet(network);
    network->clear();
    network->addItem(QStringLiteral("Automatic"));
    // Zero is "Automatic"; -1 means a saved interface not found yet. If it is missing from the
    // list, -1 stays and the menu shows no choice, rather than claiming "Automatic" while the show
    // still names an interface.
    int current = output.interface ? -1 : 0;
    for (const NetworkInterface& i : listed) {
        network->addItem(output_texts::interfaceEntry(i.name, i.address), i.name);
        // Entry 0 is "Automatic", so with eth0 and eth1 listed and eth1 saved, current becomes 2.
        // The test for a negative value keeps the first match when one name is listed twice.
        if (output.interface && *output.interface == i.name && current < 0) current = network->count() - 1;
    }
    network->setCurrentIndex(current);
}

std::vector<UniverseRow*> OutputSettingsView::rows() const {
    std::vector<UniverseRow*> out;
    for (const auto& row : rows_)
        if (row) out.push_back(row);
    return out;
}

void OutputSettingsView::write(const OutputSettings& settings) {
    // The store hands every call to the engine; an edit that changes nothing is not one.
    if (settings == store->show().output) return;
    store->setOutputSettings(settings);
}

// Adding can be refused by an exception, in which case write is not reached and the show stays as
// it was. The sentence stays visible until a later addition succeeds.
void OutputSettingsView::addUniverse() {
    try {
        write(withAddedUniverse(store->show().output));
        addRefused->hide();
    } catch (const OutputSettingsRefusal& refusal) {
        addRefused->setText(refusal.sentence());
        addRefused->show();
    }
}

// Brings the controls in line with the show without saving anything. Signals are blocked around
// the check box and the slider because setting them would otherwise run their handlers and write
// to the store.
void OutputSettingsView::refresh() {
    const OutputSettings& output = store->show().output;
    // Kept for the store's change handler, which compares the show with it to skip edits that
    // leave the output settings alone.
    shown = output;
    {
        const QSignalBlocker quiet(send);
        send->setChecked(output.enabled);
    }
    listInterfaces(interfaces ? interfaces() : std::vector<NetworkInterface>{});
    {
        // The block matters most here: a show with a rate above 44 can put the slider no higher
        // than 44, and the handler would save that over the real rate.
        const QSignalBlocker quiet(rate);
        rate->setValue(output_texts::frameRateSliderValue(output.frameRate));
    }
    rateLabel->setText(output_texts::frameRate(output.frameRate));

    std::vector<int> universes;
    for (const UniverseRoute& r : output.universes) universes.push_back(r.universe);
    // Rows are rebuilt only when the universe numbers or their order change, as from 1, 2 to 1, 2,
    // 3. Another change to a route goes through setRoute below, so a row whose edit led here is
    // not destroyed in the middle of its own callback.
    if (universes != rowUniverses) {
        rowUniverses = universes;
        rebuildRows();
    }
    // Routes of one number: each row shows the first, which is the one its edits replace.
    for (UniverseRow* row : rows()) {
        for (const UniverseRoute& r : output.universes)
            if (r.universe == row->route().universe) {
                row->setRoute(r);
                break;
            }
    }
}

// Makes one row per route in the show's order. The row callbacks read the show's settings when
// they run, not when the row is made, so an edit in one row doesn't undo a later one in another.
void OutputSettingsView::rebuildRows() {
    removeAll(rowsLayout);
    rows_.clear();
    for (const UniverseRoute& route : store->show().output.universes) {
        // Copied as a number for the remove callback, since the route reference ends with this
        // loop.
        const int universe = route.universe;
        auto* row = new UniverseRow(
            route,
            [this](const UniverseRoute& edited) { write(withRoute(store->show().output, edited)); },
            [this, universe] {
                // The row goes with its route: remove after this click has returned.
                QTimer::singleShot(0, this, [this, universe] { write(withoutUniverse(store->show().output, universe)); });
            });
        rowsLayout->addWidget(row);
        rows_.push_back(row);
    }
}

}  // namespace lumora
