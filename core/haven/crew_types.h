#pragma once
// The Haven crew's enumerations (bemanning = crew): a resident's activity, a
// resident's mess activity and the crew shuttle's phase. Light enough for the
// save spellings to name.

#include <cstdint>

namespace mirt::core::haven {

// What a resident is doing.
enum class BewonerBezig : std::uint8_t { Uitstappen, Slapen, Eten, Werken, Vrij, Buiten, NaarHuis };

// What a resident does in the mess.
enum class MessActiviteit : std::uint8_t {
    Geen,
    Rij,       // queuing
    Dienblad,  // carrying a tray
    Eet,
    Praat,
    Spel,
    Raam,
    Poetst,
    Leest,
    Console,
    GroteRaam,
};

// The phase of the crew shuttle's trip.
enum class ShuttleFase : std::uint8_t { Planeet, Instappen, Heen, OpPad, Terug };

}  // namespace mirt::core::haven
