// Stations: placement rules over the module list, rock deliveries and
// processing jobs, the station step and the registry's queries.
#include "core/station/station.h"

#include <algorithm>
#include <cmath>

#include "core/base/num.h"
#include "core/base/vec.h"

namespace mirt::core::station {

namespace {

using glm::dvec3;

constexpr double DOCK_REACH = 25.0;
constexpr double PLACE_AHEAD = 76.0;
constexpr double MIN_ALTITUDE = 150.0;
constexpr double SOLAR_ENERGY_PER_SECOND = 2.0;

std::size_t index(ModuleKind k) { return static_cast<std::size_t>(k); }

// Job yield of a reference-sized rock, by rock kind: stone, ore, ice.
constexpr Yield ROCK_YIELD[3] = {{20.0, 8.0, 0.0}, {14.0, 30.0, 0.0}, {12.0, 0.0, 30.0}};

// Ice goes to the bioreactor, stone and ore to the smelter.
ModuleKind processor(std::uint8_t soort) { return soort == 2 ? ModuleKind::Bioreactor : ModuleKind::Smelter; }

bool processor_ready(const Station& s, ModuleKind p) {
    if (!s.module_working(p)) return false;
    const auto jobs = std::count_if(s.verwerking.begin(), s.verwerking.end(),
                                    [&](const Verwerking& v) { return v.module == p; });
    return static_cast<std::size_t>(jobs) < MAX_JOBS_PER_PROCESSOR;
}

void clean_up_jobs(std::vector<Verwerking>& jobs) {
    std::erase_if(jobs, [](const Verwerking& v) {
        return v.tRest <= 0.0 || (v.rest.energie <= 0.0 && v.rest.materiaal <= 0.0 && v.rest.water <= 0.0);
    });
}

double hunger_factor(double h) {
    if (h >= 1.0) return 0.4;
    if (h >= 0.8) return 0.7;
    if (h >= 0.5) return 0.9;
    return 1.0;
}

double fatigue_factor(double moe) {
    if (moe < 1.0) return 1.0;
    if (moe < 1.2) return 0.8;
    return 0.6;
}

}  // namespace

Staffing unstaffed() {
    Staffing m;
    m.fill(1.0);
    return m;
}

// [SECTION] Station

Station Station::create(std::uint32_t id, const dvec3& pos, const dvec3& up, const dvec3& fwd, double t) {
    Station s;
    s.id = id;
    s.pos = pos;
    s.up = up;
    s.fwd = fwd;
    s.modules.push_back({ModuleKind::Core, t, module_def(ModuleKind::Core).printTime, 0});
    return s;
}

dvec3 Station::to_world(const dvec3& l) const {
    const dvec3 right = vec::cross(up, fwd);
    return pos + l.x * right + l.y * up + l.z * fwd;
}

dvec3 Station::slot_position(ModuleKind kind, std::uint8_t port) const {
    return to_world(station_slot_offset(kind, port));
}

std::optional<std::pair<dvec3, dvec3>> Station::port_pose(std::uint8_t port) const {
    const std::optional<Port> p = station_port(port);
    if (!p) return std::nullopt;
    const dvec3 right = vec::cross(up, fwd);
    const dvec3 d = p->direction;
    return std::pair{to_world(p->position), right * d.x + up * d.y + fwd * d.z};
}

dvec3 Station::dock_ring_position() const { return slot_position(ModuleKind::DockRing, 0); }

dvec3 Station::yard_position() const {
    std::uint8_t port = 1;
    for (const Module& m : modules) {
        if (m.kind == ModuleKind::OrbitalYard) {
            port = m.slot;
            break;
        }
    }
    return slot_position(ModuleKind::OrbitalYard, port);
}

bool Station::has_finished(ModuleKind kind) const { return finished_count(kind) > 0; }

std::size_t Station::count(ModuleKind kind) const {
    return static_cast<std::size_t>(
        std::count_if(modules.begin(), modules.end(), [&](const Module& m) { return m.kind == kind; }));
}

std::size_t Station::finished_count(ModuleKind kind) const {
    return static_cast<std::size_t>(std::count_if(
        modules.begin(), modules.end(), [&](const Module& m) { return m.kind == kind && m.finished(); }));
}

bool Station::offline(ModuleKind kind) const {
    return std::any_of(schade.offline.begin(), schade.offline.end(), [&](const auto& e) { return e.first == kind; });
}

bool Station::module_working(ModuleKind kind) const {
    if (!has_finished(kind)) return false;
    if (kind == ModuleKind::Core) return true;
    return !schade.kreupel && !offline(kind);
}

bool Station::dock_ring_working() const { return module_working(ModuleKind::DockRing); }

bool Station::port_taken(std::uint8_t port) const {
    // The core's own slot 0 does not take port 0: the dock ring hangs there.
    return std::any_of(modules.begin(), modules.end(),
                       [&](const Module& m) { return m.kind != ModuleKind::Core && m.slot == port; });
}

std::vector<std::uint8_t> Station::free_slots(ModuleKind kind) const {
    std::vector<std::uint8_t> out;
    if (kind == ModuleKind::Core || count(kind) >= build_limit(kind)) return out;
    for (std::uint8_t p = 0; p < PORT_COUNT; ++p) {
        if (station_port(p)->slot_class == port_class(kind) && !port_taken(p)) out.push_back(p);
    }
    return out;
}

std::optional<PlacementRefusal> Station::check_placement(ModuleKind kind, std::uint8_t port, double funds) const {
    using K = PlacementRefusal::Kind;
    if (kind == ModuleKind::Core) return PlacementRefusal{K::CoreNotModule};
    if (count(kind) >= build_limit(kind)) return PlacementRefusal{K::NoFreePort};
    const std::optional<Port> p = station_port(port);
    if (!p || p->slot_class != port_class(kind)) return PlacementRefusal{K::WrongPort};
    if (port_taken(port)) return PlacementRefusal{K::PortTaken};
    // A dock ring still printing is enough.
    if (kind != ModuleKind::DockRing && kind != ModuleKind::LandingPad && count(ModuleKind::DockRing) == 0) {
        return PlacementRefusal{K::NeedsDockRing};
    }
    const double price = module_def(kind).price;
    if (price > funds) return PlacementRefusal{K::NotEnough, price, funds};
    return std::nullopt;
}

std::optional<PlacementRefusal> Station::check_placement_anywhere(ModuleKind kind, double funds) const {
    if (kind == ModuleKind::Core) return PlacementRefusal{PlacementRefusal::Kind::CoreNotModule};
    const std::vector<std::uint8_t> free = free_slots(kind);
    if (free.empty()) return PlacementRefusal{PlacementRefusal::Kind::NoFreePort};
    return check_placement(kind, free.front(), funds);
}

bool Station::add_module(ModuleKind kind, std::uint8_t port, double t) {
    const std::optional<Port> p = station_port(port);
    if (kind == ModuleKind::Core || !p || p->slot_class != port_class(kind) || port_taken(port) ||
        count(kind) >= build_limit(kind)) {
        return false;
    }
    modules.push_back({kind, t, module_def(kind).printTime, port});
    return true;
}

std::optional<std::uint8_t> Station::add_module_first_free(ModuleKind kind, double t) {
    const std::vector<std::uint8_t> free = free_slots(kind);
    if (free.empty() || !add_module(kind, free.front(), t)) return std::nullopt;
    return free.front();
}

bool Station::can_take_rock(std::uint8_t soort) const {
    if (processor_ready(*this, processor(soort))) return true;
    // Crippled, or the silos knocked out: every silo counts for nothing.
    const bool silos = !schade.kreupel && !offline(ModuleKind::CargoSilo);
    const std::size_t capacity = BUFFER_BASE + (silos ? BUFFER_PER_SILO * finished_count(ModuleKind::CargoSilo) : 0);
    return buffer.size() < capacity;
}

Yield Station::deliver_rock(std::uint8_t soort, double massa) {
    const double m = massa > 0.0 ? massa : 0.0;
    const ModuleKind p = processor(soort);
    if (!processor_ready(*this, p)) {
        buffer.push_back({soort, m});
        return {};
    }
    // The job grows with the rock's surface: mass to the power 2/3.
    double h = num::clamp(std::pow(m / REFERENCE_ROCK_MASS, 2.0 / 3.0), 0.25, 4.0);
    if (!std::isfinite(massa)) h = 1.0;
    const Yield& row = ROCK_YIELD[soort < 3 ? soort : 0];
    Verwerking job{p, {row.energie * h, row.materiaal * h, row.water * h}, 3.0 + 1.5 * h};
    verwerking.push_back(job);
    return job.rest;
}

Staffing Station::staffing() const {
    Staffing m = unstaffed();
    for (std::size_t k = 0; k < MODULE_KIND_COUNT; ++k) {
        const auto kind = static_cast<ModuleKind>(k);
        if (kind == ModuleKind::SentryTurret || kind == ModuleKind::LandingPad) continue;
        const bool double_posts =
            kind == ModuleKind::Smelter || kind == ModuleKind::Bioreactor || kind == ModuleKind::OrbitalYard;
        const double posts = static_cast<double>(finished_count(kind) * (double_posts ? 2 : 1));
        if (posts == 0.0) continue;
        double staffed = 0.0;
        for (const haven::Bewoner& b : crew.leden) {
            if (b.bezig != haven::WERKEN || !b.aan || !b.werk || b.werk->kind != kind) continue;
            staffed += hunger_factor(b.kolonist.maag.honger) * fatigue_factor(b.moe);
        }
        m[k] = 1.0 + 1.8 * std::fmin(staffed / posts, 1.0);
    }
    return m;
}

Yield Station::step(double dt, const Staffing& m) {
    if (!(std::isfinite(dt) && dt > 0.0)) dt = 0.0;
    for (Module& mod : modules) mod.printRest = std::fmax(mod.printRest - dt, 0.0);
    clean_up_jobs(verwerking);

    // Re-deliver the whole buffer, oldest first: each rock starts a job or
    // goes back to the end of the buffer.
    const std::vector<Brok> waiting = std::move(buffer);
    buffer.clear();
    for (const Brok& b : waiting) deliver_rock(b.soort, b.massa);

    Yield out;
    if (!schade.kreupel && !offline(ModuleKind::SolarArray)) {
        out.energie = SOLAR_ENERGY_PER_SECOND * static_cast<double>(finished_count(ModuleKind::SolarArray)) * dt *
                      m[index(ModuleKind::SolarArray)];
    }
    // Each job pays out what is left evenly over its time left.
    for (Verwerking& job : verwerking) {
        const double u = dt >= job.tRest ? 1.0 : dt / job.tRest;
        const double f = u * m[index(job.module)];
        out += {f * job.rest.energie, f * job.rest.materiaal, f * job.rest.water};
        job.rest = {job.rest.energie * (1.0 - u), job.rest.materiaal * (1.0 - u), job.rest.water * (1.0 - u)};
        job.tRest = std::fmax(job.tRest - dt, 0.0);
    }
    clean_up_jobs(verwerking);
    return out;
}

// [SECTION] Registry

std::size_t Orbitaal::add_station(const StationPose& pose, double t) {
    // Above every existing id, even when a loaded volgendId is too low.
    std::uint32_t id = volgendId;
    for (const Station& s : stations) id = std::max(id, s.id + 1);
    volgendId = id + 1;
    stations.push_back(Station::create(id, pose.pos, pose.up, pose.fwd, t));
    return stations.size() - 1;
}

Yield Orbitaal::step(double dt) {
    Yield total;
    for (Station& s : stations) {
        const Staffing m = s.staffing();
        total += s.step(dt, m);
    }
    return total;
}

std::optional<std::pair<std::size_t, double>> Orbitaal::nearest_station(const dvec3& point) const {
    std::optional<std::pair<std::size_t, double>> best;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const double d = vec::length(stations[i].pos - point);
        if (!best || d < best->second) best = std::pair{i, d};
    }
    return best;
}

std::optional<std::size_t> Orbitaal::dock_ring_near(const dvec3& point) const {
    std::optional<std::size_t> best;
    double best_d = 0.0;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        if (!stations[i].dock_ring_working()) continue;
        const double d = vec::length(stations[i].dock_ring_position() - point);
        if (d <= DOCK_REACH && (!best || d < best_d)) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

ModulePlacement Orbitaal::module_placement(ModuleKind kind, const dvec3& point, double funds) const {
    using K = PlacementRefusal::Kind;
    if (kind == ModuleKind::Core) return PlacementRefusal{K::CoreNotModule};
    const auto nearest = nearest_station(point);
    if (!nearest || nearest->second > PRINT_REACH) return PlacementRefusal{K::TooFar};
    const Station& s = stations[nearest->first];
    const std::vector<std::uint8_t> free = s.free_slots(kind);
    if (free.empty()) return PlacementRefusal{K::NoFreePort};
    if (const auto refusal = s.check_placement(kind, free.front(), funds)) return *refusal;
    return nearest->first;
}

NewStation Orbitaal::check_new_station(const dvec3& point, const dvec3& dir, double min_radius, double funds) const {
    const StationPose pose = station_placement_pose(point, dir, min_radius);
    for (const Station& s : stations) {
        if (vec::length(s.pos - pose.pos) < STATION_SPACING) return PlacementRefusal{PlacementRefusal::Kind::TooClose};
    }
    const double price = module_def(ModuleKind::Core).price;
    if (funds < price) return PlacementRefusal{PlacementRefusal::Kind::NotEnough, price, funds};
    return pose;
}

StationPose station_placement_pose(const dvec3& point, const dvec3& dir, double min_radius) {
    const double len = vec::length(dir);
    const dvec3 d = len <= 1e-9 ? dvec3(0.0, 0.0, 1.0) : dir / len;
    const dvec3 q = point + PLACE_AHEAD * d;
    const double r = min_radius + MIN_ALTITUDE;
    const double ql = vec::length(q);
    StationPose pose;
    if (ql >= r) {
        pose.pos = q;
    } else {
        pose.pos = ql <= 1e-9 ? dvec3(0.0, r, 0.0) : q / ql * r;
    }
    const auto [up, fwd] = orthonormal_pair(pose.pos, -d);
    pose.up = up;
    pose.fwd = fwd;
    return pose;
}

std::optional<std::size_t> find_delivery_station(std::span<const Station> stations, std::uint32_t id) {
    for (std::size_t i = 0; i < stations.size(); ++i) {
        if (stations[i].id == id && stations[i].dock_ring_working()) return i;
    }
    return std::nullopt;
}

std::pair<dvec3, dvec3> orthonormal_pair(const dvec3& a, const dvec3& b) {
    const double al = vec::length(a);
    const dvec3 a1 = al <= 1e-9 ? dvec3(0.0, 1.0, 0.0) : a / al;
    const dvec3 rest = b - vec::dot(b, a1) * a1;
    const double rl = vec::length(rest);
    if (rl > 1e-6) return {a1, rest / rl};
    return {a1, vec::dvec3_tangent_basis(a1).first};
}

}  // namespace mirt::core::station
