// The decay score of a city building and its reasons.
#include "core/sim/urban/achterbuurt.h"

#include "core/base/num.h"

namespace mirt::core::sim {

namespace {

double unit(double x) { return num::clamp(x, 0.0, 1.0); }

void add(DecayScore& s, const char* text, double c) {
    s.value += c;
    if (c >= 0.01) s.reasons.push_back({text, c});
}

}  // namespace

DecayScore decay_score(const DecayInputs& in, double age) {
    DecayScore s;
    add(s, "low land value", unit((0.45 - in.land_value) / 0.35) * 0.3);
    add(s, "nuisance nearby", unit(in.nuisance) * 0.25);
    add(s, "unemployment", unit(2.0 * in.unemployment) * 0.2);
    add(s, "homelessness", unit(2.0 * in.homelessness) * 0.1);
    add(s, "no amenities within walking distance", unit(1.0 - in.amenities) * 0.15);
    add(s, "poor access (no street at the lot)", unit(1.0 - in.access) * 0.1);
    add(s, "vacancy", in.occupancy ? unit(1.0 - *in.occupancy) * 0.2 : 0.0);
    add(s, "no power", in.powered ? 0.0 : 0.5);
    add(s, "tremors from the mine", unit(in.mine_tremors) * 0.15);
    add(s, "derelict buildings next door", unit(in.derelict_neighbours) * 0.15);
    add(s, "age", unit(age / 3600.0) * 0.1);
    s.value = unit(s.value);
    return s;
}

double decay_base_value(const DecayInputs& in, double age) {
    DecayInputs base = in;
    base.occupancy.reset();
    base.unemployment = 0.0;
    base.homelessness = 0.0;
    return decay_score(base, age).value;
}

DecayScore decay_score_with_damage(const DecayInputs& in, const Verval& v) {
    DecayScore s = decay_score(in, v.leeftijd);
    const double fire = unit(v.brandschade) * 0.45;
    const double storm = unit(v.stormschade) * 0.3;
    if (fire >= 0.01) add(s, "fire damage", fire);
    if (storm >= 0.01) add(s, "storm damage", storm);
    s.value = unit(s.value);
    return s;
}

}  // namespace mirt::core::sim
