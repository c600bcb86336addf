#include "PictureColours.h"

#include <algorithm>
#include <numeric>

namespace {

// The colours of the 4-colour modes: CGA palette 1 at high intensity.
constexpr std::array<PictureRgb, 4> FourColours = {
    {{0x00, 0x00, 0x00}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}}};

int Distance(PictureRgb a, PictureRgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

template <typename Colours> int Nearest(PictureRgb colour, const Colours& candidates, int count) {
    int best = 0;
    for (int k = 1; k < count; ++k)
        if (Distance(colour, candidates[k]) < Distance(colour, candidates[best])) best = k;
    return best;
}

bool IsLight(PictureRgb c) {
    return 299 * c.r + 587 * c.g + 114 * c.b >= 128 * 1000;
}

PictureRgb Six(PictureRgb c) {
    return {static_cast<uint8_t>(c.r >> 2), static_cast<uint8_t>(c.g >> 2),
            static_cast<uint8_t>(c.b >> 2)};
}

PictureRgb Eight(PictureRgb six) {
    auto up = [](uint8_t v) { return static_cast<uint8_t>(std::min(v, uint8_t{63}) * 255 / 63); };
    return {up(six.r), up(six.g), up(six.b)};
}

// How many pixels of the rows present use each palette index.
std::array<uint32_t, 256> Usage(const DecodedPicture& picture) {
    std::array<uint32_t, 256> usage{};
    for (int y = 0; y < picture.height; ++y) {
        if (!picture.rowDecoded[y]) continue;
        const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x)
            ++usage[row[x]];
    }
    return usage;
}

struct KeyUse {
    int key;
    uint32_t use;
};

// The `limit` keys used by most pixels (ties to the smaller key), at least one. Keys may
// repeat; their uses add up.
std::vector<int> MostUsed(std::vector<KeyUse> uses, size_t limit) {
    std::sort(uses.begin(), uses.end(), [](KeyUse a, KeyUse b) { return a.key < b.key; });
    std::vector<KeyUse> merged;
    for (const KeyUse u : uses) {
        if (u.use == 0) continue;
        if (!merged.empty() && merged.back().key == u.key)
            merged.back().use += u.use;
        else
            merged.push_back(u);
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](KeyUse a, KeyUse b) { return a.use > b.use; });
    std::vector<int> keys;
    for (size_t k = 0; k < merged.size() && k < limit; ++k)
        keys.push_back(merged[k].key);
    if (keys.empty()) keys.push_back(0);
    return keys;
}

// More than 16 colours into the 16 palette registers: each colour goes to its nearest
// EGA colour and the 16 EGA colours most pixels need are loaded.
void QuantiseToEga(const DecodedPicture& picture, PictureColourPlan& plan) {
    const auto usage = Usage(picture);
    std::vector<KeyUse> uses;
    for (int i = 0; i < 256; ++i)
        uses.push_back({NearestEgaColour(picture.palette[i]), usage[i]});
    const std::vector<int> chosen = MostUsed(std::move(uses), 16);
    std::array<PictureRgb, 16> shown{};
    for (size_t k = 0; k < chosen.size(); ++k) {
        plan.registers[k] = static_cast<int16_t>(chosen[k]);
        shown[k] = EgaColourRgb(chosen[k]);
    }
    for (int i = 0; i < 256; ++i)
        plan.colourOf[i] = static_cast<uint8_t>(
            Nearest(picture.palette[i], shown, static_cast<int>(chosen.size())));
}

// More than 16 colours into DACs 0-15: the 16 distinct 6-bit colours most pixels use.
void QuantiseToDacs(const DecodedPicture& picture, PictureColourPlan& plan) {
    const auto usage = Usage(picture);
    std::vector<KeyUse> uses;
    for (int i = 0; i < 256; ++i) {
        const PictureRgb six = Six(picture.palette[i]);
        uses.push_back({six.r << 12 | six.g << 6 | six.b, usage[i]});
    }
    const std::vector<int> chosen = MostUsed(std::move(uses), 16);
    std::array<PictureRgb, 16> shown{};
    for (size_t k = 0; k < chosen.size(); ++k) {
        const PictureRgb six = {static_cast<uint8_t>(chosen[k] >> 12),
                                static_cast<uint8_t>(chosen[k] >> 6 & 63),
                                static_cast<uint8_t>(chosen[k] & 63)};
        plan.setDac[k] = true;
        plan.dacs[k] = six;
        shown[k] = six;
    }
    for (int i = 0; i < 256; ++i)
        plan.colourOf[i] = static_cast<uint8_t>(
            Nearest(Six(picture.palette[i]), shown, static_cast<int>(chosen.size())));
}

void MapToNearest(const DecodedPicture& picture, const PictureRgb* colours, int count,
                  PictureColourPlan& plan) {
    for (int i = 0; i < 256; ++i)
        plan.colourOf[i] = static_cast<uint8_t>(Nearest(picture.palette[i], colours, count));
}

// Indices drawn as they are; those past the picture's colours (damaged data) as 0.
void DrawAsIs(const DecodedPicture& picture, PictureColourPlan& plan) {
    for (int i = 0; i < 256; ++i)
        plan.colourOf[i] = static_cast<uint8_t>(i < picture.colours ? i : 0);
}

// Black and white pictures: 0 and the mode's white; loading their palette makes sure
// those two colours are black and white.
void PlanMonochrome(ModeColours kind, int white, bool keepPalette, PictureColourPlan& plan) {
    plan.colourOf[1] = static_cast<uint8_t>(white);
    if (keepPalette) return;
    if (kind == ModeColours::Ega16) {
        plan.registers[0] = 0;
        plan.registers[white] = 63;
    } else if (kind == ModeColours::Vga16 || kind == ModeColours::Vga256) {
        plan.setDac[0] = plan.setDac[white] = true;
        plan.dacs[0] = {0, 0, 0};
        plan.dacs[white] = {63, 63, 63};
    }
}

void PlanFour(const DecodedPicture& picture, bool keepPalette, PictureColourPlan& plan) {
    if (picture.colours <= 4 && (keepPalette || picture.kind == PictureKind::Cga)) {
        DrawAsIs(picture, plan);
        if (!keepPalette) plan.registers[0] = static_cast<int16_t>(picture.cgaBackground);
    } else {
        MapToNearest(picture, FourColours.data(), 4, plan);
    }
}

void PlanEga(const DecodedPicture& picture, bool keepPalette, PictureColourPlan& plan) {
    if (picture.colours <= 16) {
        DrawAsIs(picture, plan);
        if (keepPalette || !picture.paletteInFile) return;
        for (int i = 0; i < picture.colours; ++i)
            plan.registers[i] = static_cast<int16_t>(NearestEgaColour(picture.palette[i]));
    } else if (keepPalette) {
        // The registers cannot be read back; the standard colours are assumed.
        MapToNearest(picture, StandardColours.data(), 16, plan);
    } else {
        QuantiseToEga(picture, plan);
    }
}

void PlanVga16(const DecodedPicture& picture, bool keepPalette, const uint8_t* currentDacs,
               PictureColourPlan& plan) {
    if (picture.colours <= 16) {
        DrawAsIs(picture, plan);
        if (keepPalette || !picture.paletteInFile) return;
        for (int i = 0; i < picture.colours; ++i) {
            plan.setDac[i] = true;
            plan.dacs[i] = Six(picture.palette[i]);
        }
    } else if (keepPalette) {
        std::array<PictureRgb, 16> current = StandardColours;
        if (currentDacs != nullptr)
            for (int i = 0; i < 16; ++i)
                current[i] =
                    Eight({currentDacs[3 * i], currentDacs[3 * i + 1], currentDacs[3 * i + 2]});
        MapToNearest(picture, current.data(), 16, plan);
    } else {
        QuantiseToDacs(picture, plan);
    }
}

void PlanVga256(const DecodedPicture& picture, bool keepPalette, PictureColourPlan& plan) {
    std::iota(plan.colourOf.begin(), plan.colourOf.end(), 0);
    if (keepPalette || !picture.paletteInFile) return;
    for (int i = 0; i < picture.colours; ++i) {
        plan.setDac[i] = true;
        plan.dacs[i] = Six(picture.palette[i]);
    }
}

} // namespace

ModeColours ColoursOfMode(int mode) {
    switch (mode) {
    case 6:
    case 11:
    case 15:
    case 17: return ModeColours::Two;
    case 4:
    case 5:
    case 10:
    case 12: return ModeColours::Four;
    case 8:
    case 9: return ModeColours::Fixed16;
    case 13:
    case 14:
    case 16: return ModeColours::Ega16;
    case 18:
    case 28:
    case 29: return ModeColours::Vga16;
    default: return mode >= 19 && mode <= 27 ? ModeColours::Vga256 : ModeColours::Text;
    }
}

int WhiteColour(int mode) {
    switch (ColoursOfMode(mode)) {
    case ModeColours::Two: return 1;
    case ModeColours::Four: return 3;
    default: return 15;
    }
}

int NearestEgaColour(PictureRgb colour) {
    // The EGA colours form a grid of four levels (0, 0x55, 0xAA, 0xFF) per component, so
    // the nearest one rounds each component on its own.
    auto level = [](int v) { return (v + 42) / 85; };
    const int r = level(colour.r), g = level(colour.g), b = level(colour.b);
    return (b >> 1) | (g >> 1) << 1 | (r >> 1) << 2 | (b & 1) << 3 | (g & 1) << 4 | (r & 1) << 5;
}

PictureRgb EgaColourRgb(int ega) {
    auto component = [ega](int high, int low) {
        return static_cast<uint8_t>((ega >> high & 1) * 0xAA + (ega >> low & 1) * 0x55);
    };
    return {component(2, 5), component(1, 4), component(0, 3)};
}

PictureColourPlan PlanPictureColours(const DecodedPicture& picture, int mode, bool keepPalette,
                                     const uint8_t* currentDacs) {
    PictureColourPlan plan;
    plan.registers.fill(-1);
    const ModeColours kind = ColoursOfMode(mode);
    if (kind == ModeColours::Text) return plan;
    if (kind == ModeColours::Two) {
        for (int i = 0; i < 256; ++i)
            plan.colourOf[i] =
                static_cast<uint8_t>(IsLight(picture.palette[i]) ? WhiteColour(mode) : 0);
        return plan;
    }
    if (picture.kind == PictureKind::Monochrome) {
        PlanMonochrome(kind, WhiteColour(mode), keepPalette, plan);
        return plan;
    }
    switch (kind) {
    case ModeColours::Four: PlanFour(picture, keepPalette, plan); break;
    case ModeColours::Fixed16:
        if (keepPalette && picture.colours <= 16)
            DrawAsIs(picture, plan);
        else
            MapToNearest(picture, StandardColours.data(), 16, plan);
        break;
    case ModeColours::Ega16: PlanEga(picture, keepPalette, plan); break;
    case ModeColours::Vga16: PlanVga16(picture, keepPalette, currentDacs, plan); break;
    default: PlanVga256(picture, keepPalette, plan); break;
    }
    return plan;
}
