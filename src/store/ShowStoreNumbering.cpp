/*
 * Sorts the patched fixtures for display and changes their numbers. The sort returns copies and
 * leaves the show's own order alone. Moving fixtures in the numbering takes the list sorted by
 * number, rearranges it and deals the same numbers out again from the top. Only the differences go
 * to renumberFixtures, which checks them, applies them, logs them and registers the undo.
 */
#include "store/ShowStore.h"

#include <algorithm>
#include <cmath>

#include <QCollator>
#include <QLocale>
#include <QPointer>

#include "model/rig/FixtureNumber.h"
#include "store/StoreLog.h"
#include "store/UndoRegistrar.h"

namespace lumora {

// patchSortFromRaw compares against these strings, so text produced earlier is no longer
// recognised if one of them changes.
QString rawValue(PatchSort sort) {
    switch (sort) {
    case PatchSort::number: return QStringLiteral("number");
    case PatchSort::name: return QStringLiteral("name");
    case PatchSort::address: return QStringLiteral("address");
    case PatchSort::type: return QStringLiteral("type");
    case PatchSort::position: return QStringLiteral("position");
    }
    return {};
}

QString label(PatchSort sort) {
    switch (sort) {
    case PatchSort::number: return QStringLiteral("Number");
    case PatchSort::name: return QStringLiteral("Name");
    case PatchSort::address: return QStringLiteral("Address");
    case PatchSort::type: return QStringLiteral("Type");
    case PatchSort::position: return QStringLiteral("Position");
    }
    return {};
}

std::optional<PatchSort> patchSortFromRaw(const QString& raw) {
    // A new sort must be added to this list as well, or its text can't be read back. Matching is
    // exact, including case.
    for (PatchSort s : {PatchSort::number, PatchSort::name, PatchSort::address, PatchSort::type, PatchSort::position})
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

std::vector<PatchedFixture> ShowStore::fixtures(PatchSort sort) const {
    const std::vector<PatchedFixture>& all = show().fixtures;
    // The C locale compares code points whatever the settings: fall back to English there.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    // Digits compare as numbers, so "Spot 2" comes before "Spot 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Worked out once per fixture, at the same index as in the show, to spare the comparisons
    // repeated profile lookups. A fixture without a known profile sorts by its profile ID.
    std::vector<QString> types;
    if (sort == PatchSort::type) {
        types.reserve(all.size());
        for (const PatchedFixture& f : all) {
            const FixtureProfile* p = profile(f);
            types.push_back(p ? p->manufacturer + QLatin1Char(' ') + p->model : f.profileID);
        }
    }
    // Rounding makes fixtures that are almost in line tie, so that their numbers decide: x 1.231
    // and 1.234 both give 123.
    const auto centimetres = [](double x) { return std::llround(x * 100); };  // halves away from zero
    // -1: a goes first, 1: b goes first, 0: the key does not tell them apart.
    const auto byKeys = [&](size_t a, size_t b) -> int {
        const PatchedFixture& fa = all[a];
        const PatchedFixture& fb = all[b];
        switch (sort) {
        case PatchSort::number: return 0;
        case PatchSort::name: return collator.compare(fa.name, fb.name);
        case PatchSort::address:
            if (fa.universe != fb.universe) return fa.universe < fb.universe ? -1 : 1;
            if (fa.address != fb.address) return fa.address < fb.address ? -1 : 1;
            return 0;
        case PatchSort::type:
            if (const int c = collator.compare(types[a], types[b])) return c;
            return collator.compare(fa.mode, fb.mode);
        case PatchSort::position: {
            const long long xa = centimetres(fa.position.x), xb = centimetres(fb.position.x);
            // The larger x goes first.
            return xa == xb ? 0 : (xa > xb ? -1 : 1);
        }
        }
        return 0;
    };
    std::vector<size_t> order(all.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Ties fall back to the fixture number, then to the place in the show. No two entries are ever
    // equal, so the result is the same each time although std::sort isn't stable.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (const int c = byKeys(a, b)) return c < 0;
        if (all[a].number != all[b].number) return all[a].number < all[b].number;
        return a < b;
    });
    std::vector<PatchedFixture> sorted;
    sorted.reserve(all.size());
    for (size_t i : order) sorted.push_back(all[i]);
    return sorted;
}

// The index counts positions in the list before the move. With A, B, C, D numbered 1, 2, 5, 9,
// moving D to index 1 gives the order A, D, B, C: D gets 2, B gets 5, C gets 9 and A keeps 1. Gaps
// in the numbering survive. Returns false if nothing would change.
bool ShowStore::moveInNumbering(const std::vector<QUuid>& ids, int index, const std::shared_ptr<UndoRegistrar>& undo) {
    const std::vector<PatchedFixture> old = fixtures(PatchSort::number);
    const std::set<QUuid> moving(ids.begin(), ids.end());
    // These point into old, which must stay untouched until the numbers are dealt.
    std::vector<const PatchedFixture*> movers, before, after;
    const size_t at = size_t(std::clamp<qint64>(index, 0, qint64(old.size())));
    for (size_t i = 0; i < old.size(); ++i) {
        // Movers are collected in number order, whatever order the ids came in; ids the show lacks
        // are ignored.
        if (moving.contains(old[i].id))
            movers.push_back(&old[i]);
        else
            (i < at ? before : after).push_back(&old[i]);
    }
    if (movers.empty()) return false;
    std::vector<const PatchedFixture*> order = before;
    order.insert(order.end(), movers.begin(), movers.end());
    order.insert(order.end(), after.begin(), after.end());
    std::map<QUuid, int> numbers;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i]->number != old[i].number) numbers[order[i]->id] = old[i].number;
    if (numbers.empty()) return false;
    renumberFixtures(numbers, undo);
    return true;
}

void ShowStore::renumberFixtures(const std::map<QUuid, int>& numbers, const std::shared_ptr<UndoRegistrar>& undo) {
    // Checked in full before anything changes, so one bad number refuses the whole request.
    for (const auto& [id, number] : numbers)
        if (!isFixtureNumber(number)) throw RigEditRefused(fixtureNumberRule().toStdString());
    std::vector<PatchedFixture> changed;
    std::map<QUuid, int> oldNumbers;
    for (const PatchedFixture& f : show().fixtures) {
        const auto found = numbers.find(f.id);
        // Fixtures that already have the requested number are left out, of the undo as well.
        if (found == numbers.end() || found->second == f.number) continue;
        oldNumbers.try_emplace(f.id, f.number);
        changed.push_back(f);
        changed.back().number = found->second;
    }
    if (changed.empty()) return;
    std::vector<std::pair<int, int>> moves;
    for (const PatchedFixture& f : changed) moves.emplace_back(oldNumbers[f.id], f.number);
    updateFixtures(changed);
    std::sort(moves.begin(), moves.end());
    QStringList entries;
    for (const auto& [from, to] : moves) entries << QStringLiteral("%1→%2").arg(from).arg(to);
    qCInfo(lcStoreShow).noquote() << "renumbered fixtures" << entries.join(QStringLiteral(", "));
    if (!undo) return;
    // The registrar keeps this closure, so a shared pointer inside it would keep the registrar
    // alive through itself.
    std::weak_ptr<UndoRegistrar> weakUndo = undo;
    QPointer<ShowStore> store(this);
    undo->registerUndo(tr("Renumber"), [store, weakUndo, oldNumbers] {
        // Passing the registrar on makes the undo register its own reverse, which serves as redo.
        if (store) store->renumberFixtures(oldNumbers, weakUndo.lock());
    });
}

void ShowStore::refuseNumber(const PatchedFixture& stored, const PatchedFixture& edited) {
    // A stored number that breaks the rule doesn't block other edits; only changing to such a
    // number is refused.
    if (edited.number != stored.number && !isFixtureNumber(edited.number))
        throw RigEditRefused(fixtureNumberRule().toStdString());
}

}  // namespace lumora
