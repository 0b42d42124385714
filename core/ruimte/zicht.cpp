// The sky visibility of space from the ground.
#include "core/ruimte/zicht.h"

#include "core/base/num.h"

namespace mirt::core::ruimte {

namespace {

double smooth(double x) {
    const double c = num::clamp(x, 0.0, 1.0);
    return c * c * (3.0 - 2.0 * c);
}

}  // namespace

double sky_visibility(double e, double a, double w) {
    const double night = 0.22 + 0.68 * smooth((0.08 - e) / 0.16);
    const double base = (1.0 - 0.85 * num::clamp(w, 0.0, 1.0)) * night;
    return base + (1.0 - base) * smooth((a - 0.3) / 0.65);
}

}  // namespace mirt::core::ruimte
