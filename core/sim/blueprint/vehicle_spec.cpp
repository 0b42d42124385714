// Vehicle specification of a design.
#include "core/sim/blueprint/vehicle_spec.h"

#include <algorithm>
#include <cmath>

#include "core/base/text.h"
#include "core/sim/blueprint/assembly.h"
#include "core/sim/blueprint/materials.h"

namespace mirt::core::sim {

namespace {

// Defaults of a value a part leaves unset.
constexpr double MOTOR_POWER = 70000.0;
constexpr double MOTOR_TORQUE = 750.0;
constexpr double GEAR_RATIO = 6.0;
constexpr double HUB_POWER_KW = 6.0;
constexpr double WHEEL_RADIUS = 0.5;
constexpr double SPRING = 60000.0;
constexpr double DAMPING = 3500.0;
constexpr double TIRE_TRAVEL = 0.08;        // a wheel without suspension
constexpr double SUSPENSION_TRAVEL = 0.4;
constexpr double GRIP = 1.05;
constexpr double BRAKE_TORQUE = 3200.0;
constexpr double FRONT_STEER = 0.5;
constexpr double MIN_PART_MASS = 0.01;
constexpr double MIN_INERTIA = 0.001;
constexpr const char* JOIN = " \u00b7 ";

struct Range {
    const char* key;
    std::optional<double> PartPhysics::*field;
    double lo;
    double hi;
    bool symmetric;  // the absolute value is checked
};

constexpr std::array<Range, 9> RANGES{{
    {"motorPower", &PartPhysics::motorPower, 0.0, 2000000.0, false},
    {"motorTorque", &PartPhysics::motorTorque, 0.0, 20000.0, false},
    {"gearRatio", &PartPhysics::gearRatio, 0.1, 30.0, false},
    {"spring", &PartPhysics::spring, 100.0, 1000000.0, false},
    {"damping", &PartPhysics::damping, 0.0, 50000.0, false},
    {"travel", &PartPhysics::travel, 0.02, 2.0, false},
    {"grip", &PartPhysics::grip, 0.05, 3.0, false},
    {"brakeTorque", &PartPhysics::brakeTorque, 0.0, 20000.0, false},
    {"steer", &PartPhysics::steer, 0.0, 1.2, true},
}};

BpVec3 add(const BpVec3& a, const BpVec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

std::string shown_name(const PartPlacement& p, const std::string& fallback) {
    if (p.label) return *p.label;
    if (p.id) return *p.id;
    return fallback;
}

bool is_rolling(const PartDef& d) { return d.drive && d.drive->kind == DriveKind::Rolling; }

// Box of the rotated non-wheel parts (names in `excluded` left out); false
// when none remains.
bool parts_box(const std::vector<SpecPart>& parts, const std::vector<std::string>* excluded, BpVec3& lo,
               BpVec3& hi) {
    bool any = false;
    for (const SpecPart& p : parts) {
        if (p.is_wheel) continue;
        if (excluded && std::find(excluded->begin(), excluded->end(), p.name) != excluded->end()) continue;
        const PartRotation r = part_rotation(p.rot);
        for (int i = 0; i < 3; ++i) {
            double half = 0.0;
            for (int j = 0; j < 3; ++j) half += std::fabs(r[i][j]) * p.size[j] / 2.0;
            const double a = p.centre[i] - half, b = p.centre[i] + half;
            lo[i] = any ? std::fmin(lo[i], a) : a;
            hi[i] = any ? std::fmax(hi[i], b) : b;
        }
        any = true;
    }
    return any;
}

// Solves m x = rhs by elimination with partial pivoting; zeros when a pivot
// is (nearly) zero.
std::array<double, 3> solve3(std::array<std::array<double, 3>, 3> m, std::array<double, 3> rhs) {
    for (int c = 0; c < 3; ++c) {
        int best = c;
        for (int r = c + 1; r < 3; ++r) {
            if (std::fabs(m[r][c]) > std::fabs(m[best][c])) best = r;
        }
        std::swap(m[c], m[best]);
        std::swap(rhs[c], rhs[best]);
        if (std::fabs(m[c][c]) < 1e-10) return {0.0, 0.0, 0.0};
        for (int r = c + 1; r < 3; ++r) {
            const double k = m[r][c] / m[c][c];
            for (int j = c; j < 3; ++j) m[r][j] -= k * m[c][j];
            rhs[r] -= k * rhs[c];
        }
    }
    std::array<double, 3> x{};
    for (int c = 2; c >= 0; --c) {
        double s = rhs[c];
        for (int j = c + 1; j < 3; ++j) s -= m[c][j] * x[j];
        x[c] = s / m[c][c];
    }
    return x;
}

// Shares of the weight per wheel with zero moment about the centre of mass
// and the smallest sum of squares, none negative.
std::vector<double> load_fractions(const std::vector<SpecWheel>& wheels, const BpVec3& com) {
    const std::size_t n = wheels.size();
    std::vector<double> dx(n), dz(n), f(n, 0.0);
    std::vector<bool> active(n, true);
    for (std::size_t i = 0; i < n; ++i) {
        dx[i] = wheels[i].position[0] - com[0];
        dz[i] = wheels[i].position[2] - com[2];
    }
    std::size_t remaining = n;
    while (remaining > 0) {
        double cnt = 0.0, sx = 0.0, sz = 0.0, sxx = 0.0, sxz = 0.0, szz = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!active[i]) continue;
            cnt += 1.0;
            sx += dx[i];
            sz += dz[i];
            sxx += dx[i] * dx[i];
            sxz += dx[i] * dz[i];
            szz += dz[i] * dz[i];
        }
        const auto l = solve3({{{cnt + 1e-8, sx, sz}, {sx, sxx + 1e-8, sxz}, {sz, sxz, szz + 1e-8}}}, {1.0, 0.0, 0.0});
        std::optional<std::size_t> worst;
        for (std::size_t i = 0; i < n; ++i) {
            if (!active[i]) continue;
            f[i] = l[0] + l[1] * dx[i] + l[2] * dz[i];
            if (f[i] < -1e-7 && (!worst || f[i] < f[*worst])) worst = i;
        }
        if (!worst) break;
        f[*worst] = 0.0;
        active[*worst] = false;
        --remaining;
    }
    double sum = 0.0;
    for (double& v : f) {
        v = std::fmax(v, 0.0);
        sum += v;
    }
    for (double& v : f) v = sum > 0.0 ? v / sum : 0.0;
    return f;
}

}  // namespace

std::vector<std::string> physics_problems(const PartPlacement& placement) {
    std::vector<std::string> out;
    if (!placement.physics) return out;
    const PartPhysics& ph = *placement.physics;
    const std::string name = shown_name(placement, placement.part);
    for (const Range& r : RANGES) {
        const std::optional<double>& v = ph.*(r.field);
        if (!v) continue;
        const double x = r.symmetric ? std::fabs(*v) : *v;
        if (!std::isfinite(x) || x < r.lo || x > r.hi) out.push_back(name + ": " + r.key + " out of range");
    }
    if (ph.center) {
        for (double c : *ph.center) {
            if (!std::isfinite(c) || std::fabs(c) > 1000.0) {
                out.emplace_back("Invalid physical center of mass.");
                break;
            }
        }
    }
    return out;
}

PartPhysics effective_physics(const std::optional<PartPhysics>& defined, const PartPlacement& placement) {
    PartPhysics out = defined.value_or(PartPhysics{});
    if (!placement.physics) return out;
    const PartPhysics& p = *placement.physics;
    if (p.center) out.center = p.center;
    for (const Range& r : RANGES) {
        if (p.*(r.field)) out.*(r.field) = p.*(r.field);
    }
    if (p.driven) out.driven = p.driven;
    return out;
}

std::vector<BpVec3> hull_probe_points(const std::vector<SpecPart>& parts) {
    BpVec3 lo{}, hi{};
    if (!parts_box(parts, nullptr, lo, hi)) return {};
    std::vector<BpVec3> out;
    for (double y : {lo[1], hi[1]}) {
        for (double x : {lo[0], hi[0]}) {
            for (double z : {lo[2], hi[2]}) out.push_back({x, y, z});
        }
    }
    out.push_back({(lo[0] + hi[0]) / 2.0, lo[1], (lo[2] + hi[2]) / 2.0});
    return out;
}

double frontal_area(const std::vector<SpecPart>& parts, const std::vector<std::string>& excluded) {
    BpVec3 lo{}, hi{};
    if (!parts_box(parts, &excluded, lo, hi)) return 1.0;
    return std::fmax((hi[0] - lo[0]) * (hi[1] - lo[1]), 0.3);
}

Result<VehicleSpec> VehicleSpec::from_blueprint(const Blueprint& bp, const PartLookup& lookup, double gravity) {
    std::string problems;
    for (const PartPlacement& p : bp.parts) {
        for (const std::string& t : physics_problems(p)) {
            if (!problems.empty()) problems += JOIN;
            problems += t;
        }
    }
    if (!problems.empty()) return Err(std::move(problems));

    VehicleSpec spec;
    const std::vector<PartPlacement> parts = connected_parts(bp);
    std::vector<std::optional<PartDef>> defs;
    defs.reserve(parts.size());
    for (const PartPlacement& p : parts) defs.push_back(lookup(p.part));

    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (defs[i] && defs[i]->category == PartCategory::Controls) {
            spec.forward = rotate(part_rotation(parts[i].rot), {0.0, 0.0, 1.0});
            break;
        }
    }

    double front_sum = 0.0;
    std::size_t wheel_count = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!defs[i] || !is_rolling(*defs[i])) continue;
        front_sum += dot(spec.forward, parts[i].at.value_or(BpVec3{}));
        ++wheel_count;
    }
    const double front_threshold = (wheel_count > 0 ? front_sum / static_cast<double>(wheel_count) : 0.0) + 0.05;

    // Parts, masses and the motors.
    std::vector<double> masses;
    double total = 0.0;
    BpVec3 weighted{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!defs[i]) continue;
        const PartPlacement& p = parts[i];
        const PartDef& d = *defs[i];
        const PartPhysics ph = effective_physics(d.physics, p);
        double m = part_mass(p, lookup);
        if (!(m > MIN_PART_MASS)) m = MIN_PART_MASS;
        SpecPart sp;
        sp.centre = add(p.at.value_or(BpVec3{}), rotate(part_rotation(p.rot), ph.center.value_or(BpVec3{})));
        sp.name = p.id ? *p.id : "part-" + std::to_string(spec.parts.size());
        sp.size = p.size ? *p.size : d.size.value_or(BpVec3{0.5, 0.5, 0.5});
        sp.rot = p.rot.value_or(BpVec3{});
        sp.is_wheel = is_rolling(d);
        for (int k = 0; k < 3; ++k) weighted[k] += m * sp.centre[k];
        spec.parts.push_back(std::move(sp));
        masses.push_back(m);
        total += m;
        if (d.is_motor.value_or(false)) {
            spec.motor_power += ph.motorPower.value_or(MOTOR_POWER);
            spec.drive_torque += ph.motorTorque.value_or(MOTOR_TORQUE) * ph.gearRatio.value_or(GEAR_RATIO);
        }
    }
    spec.mass = std::fmax(total, 0.01);
    for (int k = 0; k < 3; ++k) spec.center_of_mass[k] = weighted[k] / spec.mass;

    // Inertia about the centre of mass.
    std::array<double, 9> I{};
    for (std::size_t n = 0; n < spec.parts.size(); ++n) {
        const SpecPart& sp = spec.parts[n];
        const double m = masses[n];
        const double sx = sp.size[0], sy = sp.size[1], sz = sp.size[2];
        BpVec3 diag;
        if (sp.is_wheel) {
            const double side = m * (sx * sx + 0.75 * sy * sy) / 12.0;
            diag = {m * sy * sy / 8.0, side, side};
        } else {
            diag = {m * (sy * sy + sz * sz) / 12.0, m * (sx * sx + sz * sz) / 12.0, m * (sx * sx + sy * sy) / 12.0};
        }
        const PartRotation r = part_rotation(sp.rot);
        BpVec3 d{};
        for (int k = 0; k < 3; ++k) d[k] = sp.centre[k] - spec.center_of_mass[k];
        const double d2 = dot(d, d);
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                double rot_part = 0.0;
                for (int k = 0; k < 3; ++k) rot_part += r[a][k] * diag[k] * r[b][k];
                I[a * 3 + b] += rot_part + m * ((a == b ? d2 : 0.0) - d[a] * d[b]);
            }
        }
    }
    for (int k = 0; k < 3; ++k) I[k * 4] = std::fmax(I[k * 4], MIN_INERTIA);
    spec.inertia = I;
    const bool has_drive = spec.motor_power > 0.0 && spec.drive_torque > 0.0;

    // Wheels.
    const bool has_joints = bp.assembly && !bp.assembly->joints.empty();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!defs[i] || !is_rolling(*defs[i])) continue;
        const PartPlacement& p = parts[i];
        const PartDef& d = *defs[i];
        const PartPhysics ph = effective_physics(d.physics, p);

        bool attached = false;
        std::optional<std::string> suspension_id;
        std::optional<PartPhysics> susp;
        if (has_joints && p.id) {
            for (const AssemblyJoint& j : bp.assembly->joints) {
                if (j.kind != JointKind::Axle || (j.a != *p.id && j.b != *p.id)) continue;
                attached = true;
                const std::string& partner = j.a == *p.id ? j.b : j.a;
                for (std::size_t k = 0; k < parts.size(); ++k) {
                    if (!parts[k].id || *parts[k].id != partner) continue;
                    if (defs[k] && defs[k]->physics && defs[k]->physics->spring) {
                        suspension_id = parts[k].id;
                        susp = effective_physics(defs[k]->physics, parts[k]);
                    }
                    break;
                }
                break;
            }
        }

        const PartRotation r = part_rotation(p.rot);
        SpecWheel w;
        w.position = p.at.value_or(BpVec3{});
        w.rot = p.rot.value_or(BpVec3{});
        w.up = rotate(r, {0.0, 1.0, 0.0});
        w.roll = rotate(r, {0.0, 0.0, 1.0});
        if (dot(spec.forward, w.roll) < 0.0) w.roll = {-w.roll[0], -w.roll[1], -w.roll[2]};
        if (!d.needs_motor.value_or(false)) {
            const double v = d.drive->power_kw.value_or(HUB_POWER_KW);
            spec.motor_power += 1000.0 * v;
            spec.drive_torque += 50.0 * v;
        }
        w.radius = d.wheel_radius.value_or(WHEEL_RADIUS);
        w.mass = part_mass(p, lookup);
        if (susp) {
            w.spring = susp->spring.value_or(ph.spring.value_or(SPRING));
            w.damping = susp->damping.value_or(ph.damping.value_or(DAMPING));
            w.travel = susp->travel.value_or(ph.travel.value_or(SUSPENSION_TRAVEL));
        } else {
            w.spring = ph.spring.value_or(SPRING);
            w.damping = ph.damping.value_or(DAMPING);
            w.travel = ph.travel.value_or(TIRE_TRAVEL);
        }
        w.grip = ph.grip.value_or(GRIP);
        w.brake_torque = ph.brakeTorque.value_or(BRAKE_TORQUE);
        w.steer = ph.steer ? *ph.steer : (dot(spec.forward, w.position) > front_threshold ? FRONT_STEER : 0.0);
        w.connected = attached || !bp.assembly;
        w.driven = w.connected && ph.driven.value_or(true) && (!d.needs_motor.value_or(false) || has_drive);
        w.suspension = suspension_id;
        w.name = p.id.value_or("");

        const std::string shown = shown_name(p, "");
        if (!susp) spec.warnings.push_back(shown + ": no spring suspension; tire flex only.");
        if (std::fabs(w.up[1]) < 0.5) spec.warnings.push_back(shown + ": wheel is almost on its side.");
        spec.wheels.push_back(std::move(w));
    }

    if (!spec.wheels.empty()) {
        const std::vector<double> f = load_fractions(spec.wheels, spec.center_of_mass);
        double cx = 0.0, cz = 0.0;
        std::size_t bearing = 0;
        bool small_share = false;
        for (std::size_t i = 0; i < spec.wheels.size(); ++i) {
            SpecWheel& w = spec.wheels[i];
            w.static_load = f[i] * spec.mass * gravity;
            if (w.static_load > w.travel * w.spring * 0.9) {
                spec.warnings.push_back(w.name + ": spring bottoms out at rest (" +
                                        text::fixed(w.static_load / w.spring * 100.0, 0) + " cm needed).");
            }
            cx += f[i] * w.position[0];
            cz += f[i] * w.position[2];
            if (f[i] > 0.001) ++bearing;
            if (f[i] < 0.05) small_share = true;
        }
        const double off = std::hypot(cx - spec.center_of_mass[0], cz - spec.center_of_mass[2]);
        if (off > 0.05 || bearing < 3) {
            spec.warnings.emplace_back(
                "Center of gravity is on or outside the support base: this design can tip over.");
        } else if (small_share) {
            spec.warnings.emplace_back("Small stability margin: one wheel carries almost no weight.");
        }
        if (spec.motor_power == 0.0) spec.warnings.emplace_back("No drive motor connected.");
    }

    spec.forces = force_elements(parts, lookup);
    spec.hull_points = hull_probe_points(spec.parts);
    std::vector<std::string> lifting;
    for (const ForceElement& e : spec.forces) {
        if (e.kind == ForceKind::Wing || e.kind == ForceKind::Fin) lifting.push_back(e.name);
    }
    spec.drag = std::clamp(frontal_area(spec.parts, lifting) / 5.5, 0.05, 3.0) * 0.65;
    if (spec.wheels.empty() && spec.forces.empty()) {
        spec.warnings.emplace_back("No wheels, wings, floats or thrusters: this design won't move.");
    }
    return spec;
}

}  // namespace mirt::core::sim
