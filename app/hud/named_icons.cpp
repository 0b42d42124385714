// The icon table and the badge glyphs.
#include "app/hud/named_icons.h"

#include <vector>

#include "app/hud/hud.h"

namespace mirt::app::hud {

namespace {

struct NamedIcon {
    std::string_view name;
    std::vector<IconBlock> blocks;
};

const std::vector<NamedIcon>& icon_table() {
    static const std::vector<NamedIcon> table = {
        {"paw", {{0, 1, 2, 2}, {3, 0, 2, 2}, {6, 1, 2, 2}, {2, 4, 4, 3}}},
        {"eye", {{2, 2, 4, 1}, {1, 3, 6, 2}, {2, 5, 4, 1}, {3, 3, 2, 2}}},
        {"sun",
         {{2, 2, 4, 4}, {3, 0, 2, 1}, {3, 7, 2, 1}, {0, 3, 1, 2}, {7, 3, 1, 2}, {1, 1, 1, 1}, {6, 1, 1, 1},
          {1, 6, 1, 1}, {6, 6, 1, 1}}},
        {"team", {{1, 1, 2, 2}, {5, 1, 2, 2}, {0, 4, 4, 3}, {4, 4, 4, 3}}},
        {"tree", {{3, 0, 2, 1}, {2, 1, 4, 2}, {1, 3, 6, 2}, {3, 5, 2, 3}}},
        {"home", {{3, 0, 2, 1}, {2, 1, 4, 1}, {1, 2, 6, 1}, {1, 3, 6, 4}}},
        {"leaf", {{3, 1, 2, 1}, {2, 2, 4, 2}, {2, 4, 4, 1}, {3, 5, 1, 3}}},
        {"bolt", {{4, 0, 2, 3}, {3, 3, 3, 1}, {2, 4, 2, 3}}},
        {"drop", {{3, 0, 2, 1}, {2, 1, 4, 1}, {1, 2, 6, 2}, {1, 4, 6, 2}, {2, 6, 4, 1}, {3, 7, 2, 1}}},
        {"gear", {{2, 2, 4, 4}, {3, 0, 2, 1}, {3, 7, 2, 1}, {0, 3, 1, 2}, {7, 3, 1, 2}}},
        {"road", {{0, 0, 2, 8}, {6, 0, 2, 8}, {3, 1, 2, 1}, {3, 3, 2, 1}, {3, 5, 2, 1}}},
        {"cone", {{3, 0, 2, 2}, {2, 2, 4, 2}, {1, 4, 6, 2}, {0, 6, 8, 2}}},
        {"snow", {{3, 0, 2, 8}, {0, 3, 8, 2}, {1, 1, 1, 1}, {6, 1, 1, 1}, {1, 6, 1, 1}, {6, 6, 1, 1}}},
        {"rock", {{3, 1, 3, 1}, {2, 2, 5, 2}, {1, 4, 7, 2}, {0, 6, 8, 1}}},
        {"wind", {{0, 1, 5, 1}, {5, 0, 2, 1}, {7, 1, 1, 1}, {1, 4, 7, 1}, {0, 6, 4, 1}, {4, 7, 2, 1}}},
        {"moon", {{2, 0, 4, 1}, {1, 1, 2, 1}, {0, 2, 2, 4}, {1, 6, 2, 1}, {2, 7, 4, 1}, {6, 6, 1, 1}}},
        {"lock", {{2, 3, 4, 4}, {3, 1, 2, 2}, {2, 1, 1, 3}, {5, 1, 1, 3}}},
        {"store", {{0, 2, 8, 1}, {1, 3, 6, 4}, {3, 5, 2, 2}}},
        {"brush", {{3, 0, 2, 5}, {1, 5, 6, 3}}},
        {"flame", {{4, 0, 1, 2}, {3, 1, 3, 3}, {2, 3, 5, 2}, {1, 4, 6, 2}, {2, 6, 4, 1}, {3, 7, 2, 1}}},
        {"wheat", {{3, 6, 2, 2}, {2, 4, 1, 2}, {5, 4, 1, 2}, {1, 2, 1, 2}, {6, 2, 1, 2}, {3, 0, 2, 3}}},
        {"blade", {{3, 0, 2, 5}, {1, 5, 6, 1}, {3, 6, 2, 2}}},
        {"brute", {{0, 0, 1, 3}, {7, 0, 1, 3}, {1, 2, 6, 1}, {1, 3, 6, 3}, {2, 6, 1, 2}, {5, 6, 1, 2}}},
        {"person", {{3, 0, 2, 2}, {2, 3, 4, 3}, {2, 6, 1, 2}, {5, 6, 1, 2}}},
        {"shield", {{2, 0, 4, 1}, {1, 1, 6, 2}, {1, 3, 6, 2}, {2, 5, 4, 2}, {3, 7, 2, 1}}},
        {"eraser", {{2, 2, 5, 1}, {1, 3, 6, 3}, {1, 6, 6, 1}}},
        {"factory", {{1, 4, 6, 3}, {1, 1, 1, 4}, {4, 2, 1, 3}}},
        {"crosshair", {{3, 0, 2, 2}, {3, 6, 2, 2}, {0, 3, 2, 2}, {6, 3, 2, 2}, {3, 3, 2, 2}}},
    };
    return table;
}

constexpr IconBlock PLUS[] = {{3, 1, 2, 6}, {1, 3, 6, 2}};

}  // namespace

std::span<const IconBlock> icon_blocks(std::string_view name) {
    for (const NamedIcon& icon : icon_table()) {
        if (icon.name == name) return icon.blocks;
    }
    return PLUS;
}

void named_icon(Hud& hud, std::string_view name, float x, float y, float size, Color color) {
    const float u = size / 8.0f;
    for (const IconBlock& b : icon_blocks(name)) {
        const float x0 = x + b.x * u;
        const float y0 = y + b.y * u;
        const float w = b.w * u;
        const float h = b.h * u;
        hud.shape_quad(x0, y0, x0 + w, y0 + h, x0 + w / 2.0f, y0 + h / 2.0f, w / 2.0f, h / 2.0f, 0.0f, 0.5f, 0.0f,
                       color);
    }
}

void bolt_glyph(Hud& hud, float cx, float cy, float s, Color color) {
    hud.triangle({cx + 0.25f * s, cy - 0.85f * s}, {cx - 0.45f * s, cy + 0.12f * s}, {cx + 0.08f * s, cy + 0.12f * s},
                 color);
    hud.triangle({cx - 0.08f * s, cy - 0.12f * s}, {cx + 0.45f * s, cy - 0.12f * s}, {cx - 0.25f * s, cy + 0.85f * s},
                 color);
}

void drop_glyph(Hud& hud, float cx, float cy, float s, Color color) {
    const float r = 0.48f * s;
    const float dy = cy + 0.22f * s;
    hud.shape_quad(cx - r, dy - r, cx + r, dy + r, cx, dy, r, r, r, 0.75f, 0.0f, color);
    hud.triangle({cx, cy - 0.8f * s}, {cx - 0.44f * s, cy + 0.1f * s}, {cx + 0.44f * s, cy + 0.1f * s}, color);
}

}  // namespace mirt::app::hud
