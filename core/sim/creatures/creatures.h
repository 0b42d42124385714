#pragma once
// The creature model: animal traits, species facts derived from a species
// id, wild individuals (rarity, traits, taming chance, bestiary line),
// genes, powers and inheritance, and the owned-animal record.
//
// Every derived fact hashes a key text with key_hash, so the same id (and
// seed or uid) yields the same facts on every run and machine.
//
// Sections: [SECTION] Traits, [SECTION] Species, [SECTION] Wild individuals,
// [SECTION] Genes and powers, [SECTION] Owned animals.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace mirt::core::sim {

// 32-bit FNV-1a over the Unicode scalar values of a text (equal to FNV-1a
// over the bytes for ASCII).
std::uint32_t key_hash(std::string_view text);

// [SECTION] Traits

enum class TraitFactor : std::uint8_t { Work, Appetite, Attack, Health, Flee, Tameness, Breeding, Herding };

struct AnimalTrait {
    std::string_view id;  // the lookup key and the stored form
    std::string_view name;
    std::string_view description;
    std::array<double, 8> factors;  // by TraitFactor; 1 = no effect
};

inline constexpr std::size_t TRAIT_COUNT = 12;
extern const std::array<AnimalTrait, TRAIT_COUNT> ANIMAL_TRAITS;

const AnimalTrait* trait_by_id(std::string_view id);
// Product of one factor over the listed traits; unknown ids count 1.
double traits_factor(std::span<const std::string> ids, TraitFactor factor);

// [SECTION] Species

enum class Diet : std::uint8_t { Plants, Meat, Anything };
enum class Temperament : std::uint8_t { Skittish, Calm, Curious, Aggressive };

std::string_view diet_name(Diet d);
std::string_view temperament_name(Temperament t);

struct SpeciesProfile {
    double speed_factor = 1.0;
    Diet diet = Diet::Plants;
    std::uint8_t nature = 0;    // 0 calm, 1 aggressive, 2 skittish
    std::uint8_t grouping = 2;  // 1 loner, 2 herd
    bool predator = false;
};

std::optional<SpeciesProfile> species_profile(std::string_view id);
Diet species_diet(std::string_view id);
// The seed is the individual's index within its herd.
Temperament species_temperament(std::string_view id, std::uint64_t seed);
bool species_is_herd(std::string_view id);
std::string_view species_display_name(std::string_view id);
// The profile's speed factor, else 0.85 .. 1.54 from the id.
double species_speed_factor(std::string_view id);
// The profile's flag, else meat eaters and aggressive omnivores.
bool species_is_predator(std::string_view id, std::uint64_t seed);
// key_hash of "a|b" / (2^32 - 1), in [0, 1].
double hash_unit(std::string_view a, std::string_view b);

// [SECTION] Wild individuals

enum class Rarity : std::uint8_t { Common, Uncommon, Rare, Epic, Legendary };

std::string_view rarity_name(Rarity r);
// floor(score x 5), at most Legendary.
Rarity rarity_tier(double score);

double rarity_base(std::string_view id);
double rarity_score(std::string_view id, std::uint64_t seed);
std::vector<std::string> wild_animal_traits(std::string_view id, std::uint64_t seed);
double tame_chance(std::string_view id, std::uint64_t seed, bool bonus, double approach);
// "Uncommon · calm · eats plants · herd".
std::string species_summary_line(std::string_view id, std::uint64_t seed);

// [SECTION] Genes and powers

// The next uniform number in [0, 1) of a caller's random source.
class UniformSource {
  public:
    virtual ~UniformSource() = default;
    virtual double next() = 0;
};

// The ranch's source: the 64-bit MMIX linear congruential generator,
// (state >> 11) x 2^-53 after each step.
class Lcg64Source final : public UniformSource {
  public:
    explicit Lcg64Source(std::uint64_t seed) : state_(seed) {}
    double next() override;
    std::uint64_t state() const { return state_; }

  private:
    std::uint64_t state_;
};

enum class GeneStat : std::uint8_t { Size, Speed, Carry, Power, Stamina };

inline constexpr double GENE_MIN = 0.5;
inline constexpr double GENE_MAX = 1.9;

// Five gene values, each kept within GENE_MIN .. GENE_MAX; 1 is average.
struct Genes {
    std::array<double, 5> values{1.0, 1.0, 1.0, 1.0, 1.0};  // by GeneStat

    double& operator[](GeneStat s) { return values[static_cast<std::size_t>(s)]; }
    double operator[](GeneStat s) const { return values[static_cast<std::size_t>(s)]; }

    // "size", "speed", "carry", "power", "stamina".
    static std::optional<GeneStat> stat_index(std::string_view key);
    static Genes random(UniformSource& rng);
    static Genes breed(const Genes& a, const Genes& b, bool hybrid, UniformSource& rng);
    static Genes blend(const Genes& a, const Genes& b, bool hybrid);

    friend bool operator==(const Genes&, const Genes&) = default;
};

struct AnimalPower {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    std::string_view colour;  // "#rrggbb"
    GeneStat gene;            // the linked gene
};

extern const std::array<AnimalPower, 6> ANIMAL_POWERS;

const AnimalPower* power_by_id(std::string_view id);
std::string_view power_for_genes(const Genes& g);
std::vector<std::string> breed_goal_options();
std::string breed_goal_label(std::string_view key);
std::optional<std::string> inherit_power(const std::optional<std::string>& a, const std::optional<std::string>& b,
                                         UniformSource& rng);
std::vector<std::string> inherit_traits(std::span<const std::string> a, std::span<const std::string> b,
                                        UniformSource& rng);

// [SECTION] Owned animals

enum class TameCommand : std::uint8_t { Follow, Stay, Work };
enum class TameTask : std::uint8_t { None, WaterDepot, WoodDepot, Field };

inline constexpr double ADULT_AGE = 40.0;

// One owned animal; its species is the species of the herd its map key
// names. The companions code's own orders and timers are kept elsewhere.
struct TamedAnimal {
    std::optional<glm::dvec3> home;
    std::string name;
    std::vector<std::string> traits;
    std::optional<std::string> power;
    std::int64_t uid = 0;
    double rarity = 0.0;  // the score when it was tamed
    double bond = 0.0;
    std::int64_t sire = 0;
    std::int64_t dam = 0;
    Genes genes;
    double age = 0.0;
    bool adult = false;  // age >= ADULT_AGE
    double health = 0.0;
    double melk = 0.0;    // milk
    double honger = 0.0;  // hunger
    std::uint32_t level = 1;
    double hp_factor = 0.0;  // the herd's combat hit points; 0 counts as 1
    bool in_team = false;
    bool hybrid = false;
    bool companion = false;
    Temperament temperament = Temperament::Skittish;
    TameCommand command = TameCommand::Follow;
    TameTask task = TameTask::None;

    double max_health() const;
};

std::string pet_name_from_uid(std::int64_t uid);
std::string_view trait_from_uid(std::int64_t uid);
Temperament temperament_from_uid(std::int64_t uid);

}  // namespace mirt::core::sim
