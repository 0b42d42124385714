#pragma once
// The person (persoon) behind a colonist or clone: sex, genome, origin, day
// of birth, parents, clone line and family; the person generator that draws
// sex, genome and hairstyle from one seed, the genetic copy for a clone and
// the hairstyle read back from a genome.
//
// Sections: [SECTION] Records, [SECTION] Hairstyles, [SECTION] Generator

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirt::core::sim {

// [SECTION] Records

// Sex, saved as "man" / "vrouw".
enum class Geslacht : std::uint8_t { Man, Vrouw };
inline constexpr std::array<std::string_view, 2> GESLACHT_NAMES{"man", "vrouw"};

// Origin, saved as "kloon" (grown as a clone) / "geboren" (born).
enum class Oorsprong : std::uint8_t { Kloon, Geboren };
inline constexpr std::array<std::string_view, 2> OORSPRONG_NAMES{"kloon", "geboren"};

// One gene: its two alleles, each in 0..1.
using AllelePair = std::array<float, 2>;

// The genome (genoom). Generated genomes hold GENE_COUNT genes: 0 skin tone,
// 1 hair colour, 2 body width, 3 body height, 4..12 free, 13 the hairstyle.
// Genomes of older saves may hold fewer.
struct Genoom {
    std::vector<AllelePair> allelen;

    friend bool operator==(const Genoom&, const Genoom&) = default;
};

inline constexpr std::size_t GENE_COUNT = 14;
inline constexpr std::size_t HAIRSTYLE_GENE = 13;

struct Persoon {
    Geslacht geslacht = Geslacht::Man;
    Genoom genoom;
    Oorsprong oorsprong = Oorsprong::Kloon;
    std::int64_t geborenDag = 0;  // game day of birth (of a clone: the day it was made)
    std::optional<std::array<std::int64_t, 2>> ouders;  // the two parents' colonist ids
    std::optional<std::int64_t> lijn;  // clone line: the colonist id of its founder
    std::optional<std::string> familie;  // family name

    // Draws a person from `seed`: sex (`sex` 2 draws it; otherwise its lowest
    // bit: 0 man, 1 vrouw), 14
    // genes and a hairstyle; a clone born on `day` with no parents, line or
    // family. The same arguments always give the same person.
    static Persoon random(std::uint64_t seed, std::uint64_t day, std::uint8_t sex);
    // The genetic copy of `source` made on `day`: same genome and sex, a
    // clone, no parents; line `source`'s or else `source_id`; same family.
    static Persoon kloon_van(const Persoon& source, std::uint64_t source_id, std::uint64_t day);
    // The hairstyle index, 0..HAIRSTYLE_COUNT-1, of any genome.
    std::uint8_t kapsel_index() const;

    friend bool operator==(const Persoon&, const Persoon&) = default;
};

// [SECTION] Hairstyles

struct Hairstyle {
    std::string_view name;  // as the clone lab shows it
    std::uint8_t weight_man;
    std::uint8_t weight_vrouw;
};

inline constexpr std::size_t HAIRSTYLE_COUNT = 12;
inline constexpr std::array<Hairstyle, HAIRSTYLE_COUNT> HAIRSTYLES{{
    {"Bald", 1, 0},
    {"Short", 3, 1},
    {"Quiff", 3, 0},
    {"Spikes", 2, 0},
    {"Afro", 2, 1},
    {"Bob", 0, 2},
    {"Long", 0, 2},
    {"Ponytail", 0, 2},
    {"Pigtails", 0, 1},
    {"Bun", 1, 2},
    {"Curls", 2, 2},
    {"Braid", 0, 2},
}};

// [SECTION] Generator

// The seed a colonist's person is generated from (with birth day 0), so that
// it can be made again from the id alone.
std::uint64_t colonist_person_seed(std::uint64_t colonist_id);

// The person a colonist without one is given: born on day 0, drawn from
// colonist_person_seed(id), with the sex its name gives (drawn when the name
// tells none). The same id and name always give the same person.
Persoon colonist_person(std::int64_t colonist_id, std::string_view name);

}  // namespace mirt::core::sim
