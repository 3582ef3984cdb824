/*
 * Reduces weighted swatches to a short palette and gives the palette source its default way of
 * running a job, on the shared thread pool. The palette is built in passes that depend on each
 * other: sort, scale and merge, drop near-whites, sort again, cut to length.
 */
#include "store/PaletteSource.h"

#include <algorithm>

#include <QThreadPool>

namespace lumora {

void PaletteSource::runInBackground(std::function<void()> job) const {
    QThreadPool::globalInstance()->start(std::move(job));
}

std::vector<RGB> paletteColors(std::vector<PaletteSwatch> swatches, int count) {
    // Heavier swatches come first and so become the colours that others merge into; equal weights
    // are settled by the hex text.
    std::stable_sort(swatches.begin(), swatches.end(), [](const PaletteSwatch& a, const PaletteSwatch& b) {
        if (a.weight != b.weight) return a.weight > b.weight;
        return a.color.hex() < b.color.hex();
    });
    struct Taken {
        RGB color;
        double weight;
    };
    std::vector<Taken> taken;
    for (const PaletteSwatch& s : swatches) {
        const double top = std::max({s.color.r, s.color.g, s.color.b});
        // Not above 0 also drops a weight that is not a number.
        if (!(top >= 0.12) || !(s.weight > 0)) continue;
        // Scaled by its strongest component, {0.4, 0.2, 0} becomes {1, 0.5, 0}. The check above
        // keeps the divisor at 0.12 or more.
        const RGB c{s.color.r / top, s.color.g / top, s.color.b / top};
        const auto near = std::find_if(taken.begin(), taken.end(), [&](const Taken& t) {
            const double dr = c.r - t.color.r, dg = c.g - t.color.g, db = c.b - t.color.b;
            // Against {1, 0, 0}, {1, 0.15, 0} differs by 0.59 * 0.0225 = 0.013 and merges; {1,
            // 0.2, 0} differs by 0.024 and stays apart.
            return 0.3 * dr * dr + 0.59 * dg * dg + 0.11 * db * db < 0.02;
        });
        if (near != taken.end())
            near->weight += s.weight;
        else
            taken.push_back({c, s.weight});
    }
    double total = 0, coloured = 0;
    for (const Taken& t : taken) {
        total += t.weight;
        // The strongest component is 1 by now, so the weakest tells how pale a colour is.
        if (std::min({t.color.r, t.color.g, t.color.b}) <= 0.8) coloured += t.weight;
    }
    // Of a total weight of 100, a coloured share of 6 drops the near-whites; a share of 4 keeps
    // them, so a grey picture still gives a palette.
    if (total > 0 && coloured >= 0.05 * total)
        std::erase_if(taken, [](const Taken& t) { return std::min({t.color.r, t.color.g, t.color.b}) > 0.8; });
    // Merged weight can lift a colour above one taken before it, so the order is made anew.
    std::stable_sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) { return a.weight > b.weight; });
    std::vector<RGB> out;
    for (const Taken& t : taken) {
        // A count of 0 or less gives an empty palette.
        if (int(out.size()) >= count) break;
        out.push_back(t.color);
    }
    return out;
}

}  // namespace lumora
