// Hunger, feeding order and starvation counts.
#include "core/sim/honger.h"

#include <algorithm>
#include <cmath>

#include "core/base/num.h"

namespace mirt::core::sim {

namespace {

bool is_meal_time(double hour) {
    double h = std::fmod(hour, 24.0);
    if (h < 0.0) h += 24.0;
    return (h >= 6.5 && h < 7.5) || (h >= 19.5 && h < 21.0);
}

}  // namespace

HungerOutcome hunger_step(std::span<const HungerEntry> people, double& food, double elapsed,
                          double day_length, double hour) {
    HungerOutcome out;
    const double d = elapsed / num::max(day_length, 1.0);

    std::vector<const HungerEntry*> order;
    for (const HungerEntry& p : people) {
        if (!p.present || p.maag == nullptr) continue;
        p.maag->honger = num::min(p.maag->honger + d, 1.0);
        order.push_back(&p);
    }
    // Hungriest first (a total order on the numbers), then by id.
    std::stable_sort(order.begin(), order.end(), [](const HungerEntry* a, const HungerEntry* b) {
        const auto c = num::total_cmp(b->maag->honger, a->maag->honger);
        if (c != 0) return c < 0;
        return a->id < b->id;
    });

    const bool meal = is_meal_time(hour);
    for (const HungerEntry* p : order) {
        Maag& m = *p->maag;
        const bool wants = m.honger >= 0.8 || (meal && m.honger >= 0.3);
        if (wants && food > 0.05) {
            const double portion = num::min(m.honger * 10.0, food);
            food -= portion;
            out.food_eaten += portion;
            m.honger = num::max(m.honger - portion / 10.0, 0.0);
        }
        if (m.honger < 1.0) {
            m.leegDagen = 0.0;
        } else {
            if (m.leegDagen == 0.0) out.emptied_ids.push_back(p->id);
            m.leegDagen += d;
            if (m.leegDagen >= 1.0) out.starved_ids.push_back(p->id);
        }
    }
    return out;
}

}  // namespace mirt::core::sim
