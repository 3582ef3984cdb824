#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "model/look/CellState.h"

namespace lumora {

// A fixture state's cells by cell number, ascending, with the part of std::map's interface the
// console uses. The entries lie in one block: the engine copies, blends and walks every pixel
// fixture's cells several times a frame, and a tree's scattered nodes cost it a cache miss each.
// Inserting or erasing moves the entries after it, so iterators past that point go stale.
class CellMap {
public:
    using key_type = int;
    using mapped_type = CellState;
    using value_type = std::pair<int, CellState>;
    using Entries = std::vector<value_type>;
    using iterator = Entries::iterator;
    using const_iterator = Entries::const_iterator;
    using size_type = size_t;

    CellMap() = default;
    // Like std::map: the first of two entries with one key counts.
    CellMap(std::initializer_list<value_type> entries) : CellMap(entries.begin(), entries.end()) {}
    template <class It>
    CellMap(It first, It last) : entries(first, last) {
        const auto byKey = [](const value_type& a, const value_type& b) { return a.first < b.first; };
        std::stable_sort(entries.begin(), entries.end(), byKey);
        const auto sameKey = [](const value_type& a, const value_type& b) { return a.first == b.first; };
        entries.erase(std::unique(entries.begin(), entries.end(), sameKey), entries.end());
    }
    explicit CellMap(const std::map<int, CellState>& m) : entries(m.begin(), m.end()) {}

    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    std::reverse_iterator<const_iterator> rbegin() const { return entries.rbegin(); }
    std::reverse_iterator<const_iterator> rend() const { return entries.rend(); }
    const_iterator cbegin() const { return entries.begin(); }
    const_iterator cend() const { return entries.end(); }
    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    void clear() { entries.clear(); }
    void reserve(size_t n) { entries.reserve(n); }

    iterator lower_bound(int key) { return std::lower_bound(begin(), end(), key, keyBelow); }
    const_iterator lower_bound(int key) const { return std::lower_bound(begin(), end(), key, keyBelow); }
    iterator find(int key) {
        const auto it = lower_bound(key);
        return it != end() && it->first == key ? it : end();
    }
    const_iterator find(int key) const {
        const auto it = lower_bound(key);
        return it != end() && it->first == key ? it : end();
    }
    bool contains(int key) const { return find(key) != end(); }
    size_t count(int key) const { return contains(key) ? 1 : 0; }

    CellState& operator[](int key) { return try_emplace(key).first->second; }
    const CellState& at(int key) const {
        const auto it = find(key);
        if (it == end()) throw std::out_of_range("no such cell");
        return it->second;
    }

    template <class... Args>
    std::pair<iterator, bool> try_emplace(int key, Args&&... args) {
        const auto it = lower_bound(key);
        if (it != end() && it->first == key) return {it, false};
        return {entries.emplace(it, std::piecewise_construct, std::forward_as_tuple(key),
                                std::forward_as_tuple(std::forward<Args>(args)...)),
                true};
    }
    std::pair<iterator, bool> emplace(int key, CellState cell) { return try_emplace(key, std::move(cell)); }
    std::pair<iterator, bool> insert_or_assign(int key, CellState cell) {
        auto [it, made] = try_emplace(key);
        it->second = std::move(cell);
        return {it, made};
    }
    // Inserts before `hint` when the key belongs there, as a walk in key order does; else as
    // emplace. Gives the entry with the key.
    iterator emplace_hint(const_iterator hint, int key, CellState cell) {
        const bool fits = (hint == end() || key < hint->first) && (hint == begin() || std::prev(hint)->first < key);
        if (!fits) return emplace(key, std::move(cell)).first;
        return entries.emplace(hint, key, std::move(cell));
    }

    // Gives each key of the ascending `keys` (repeats allowed) a cell, empty where it had none.
    // One merge from the back: inserting them one by one would move every cell after each
    // insert, quadratic on a large matrix. Once warm it allocates nothing, as the block keeps its
    // capacity.
    template <class Keys>
    void addKeys(const Keys& keys) {
        addWalked([&](auto f) { for (auto it = keys.begin(); it != keys.end(); ++it) f(int(*it)); },
                  [&](auto f) { for (auto it = keys.rbegin(); it != keys.rend(); ++it) f(int(*it)); });
    }
    // addKeys() of the keys of `cells` (any map by cell number) whose entry `wanted` holds true of.
    template <class Map, class Wanted>
    void addKeysOf(const Map& cells, Wanted wanted) {
        addWalked([&](auto f) { for (auto it = cells.begin(); it != cells.end(); ++it) if (wanted(*it)) f(it->first); },
                  [&](auto f) { for (auto it = cells.rbegin(); it != cells.rend(); ++it) if (wanted(*it)) f(it->first); });
    }
    template <class Map>
    void addKeysOf(const Map& cells) {
        addKeysOf(cells, [](const auto&) { return true; });
    }
    // addKeys() of first...last, with no walk when the map holds exactly those cells already.
    void addRange(int first, int last) {
        if (first > last) return;
        if (!entries.empty() && entries.front().first == first && entries.back().first == last &&
            entries.size() == size_t(int64_t(last) - first + 1))
            return;
        addWalked([&](auto f) { for (int64_t key = first; key <= last; ++key) f(int(key)); },
                  [&](auto f) { for (int64_t key = last; key >= first; --key) f(int(key)); });
    }

    iterator erase(const_iterator it) { return entries.erase(it); }
    size_t erase(int key) {
        const auto it = find(key);
        if (it == end()) return 0;
        entries.erase(it);
        return 1;
    }

    // Erases every entry `pred` holds true of, in one pass.
    template <class Pred>
    size_t eraseIf(Pred pred) {
        return std::erase_if(entries, pred);
    }

    bool operator==(const CellMap&) const = default;

private:
    static bool keyBelow(const value_type& entry, int key) { return entry.first < key; }

    // `forward(f)` calls f with each key to add, ascending; `backward(f)` with the same, descending.
    template <class Forward, class Backward>
    void addWalked(Forward forward, Backward backward) {
        size_t missing = 0;
        {
            auto at = entries.cbegin();
            std::optional<int> last;
            forward([&](int key) {
                if (last == key) return;
                last = key;
                while (at != entries.cend() && at->first < key) ++at;
                if (at == entries.cend() || at->first != key) ++missing;
            });
        }
        if (missing == 0) return;
        const size_t old = entries.size();
        entries.resize(old + missing);
        // `write` stays above `read` by the cells still to add, so no cell is overwritten unmoved.
        auto read = entries.begin() + std::ptrdiff_t(old);
        auto write = entries.end();
        std::optional<int> last;
        backward([&](int key) {
            if (last == key) return;
            last = key;
            while (read != entries.begin() && std::prev(read)->first > key) *--write = std::move(*--read);
            if (read != entries.begin() && std::prev(read)->first == key) *--write = std::move(*--read);
            else *--write = value_type{key, CellState{}};
        });
    }

    Entries entries;
};

}  // namespace lumora
