#include "PictureColours.h"

#include <algorithm>
#include <numeric>

namespace {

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

// Perceived brightness 0-255.
int Brightness(PictureRgb c) {
    return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}
bool IsLight(PictureRgb c) {
    return Brightness(c) >= 128;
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

// The colours a palette register can select in a mode: the 64 EGA colours or the 16 CGA
// colours, and how many registers the pixels use.
struct RegisterColours {
    std::array<PictureRgb, 64> colours;
    int choices, registers;
    std::vector<int> defaults; // the choice each register holds after a mode set-up
};

RegisterColours RegistersOf(int mode) {
    const ModeColours kind = ColoursOfMode(mode);
    RegisterColours set{};
    set.choices = kind == ModeColours::Ega16 ? 64 : 16;
    set.registers = kind == ModeColours::Four ? 4 : 16;
    for (int c = 0; c < set.choices; ++c)
        set.colours[c] = kind == ModeColours::Ega16 ? EgaColourRgb(c) : StandardColours[c];
    static constexpr int EgaDefaults[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                            56, 57, 58, 59, 60, 61, 62, 63};
    static constexpr int FourDefaults[2][4] = {{0, 11, 13, 15}, {0, 11, 12, 15}};
    for (int r = 0; r < set.registers; ++r)
        set.defaults.push_back(kind == ModeColours::Ega16  ? EgaDefaults[r]
                               : kind == ModeColours::Four ? FourDefaults[mode == 5][r]
                                                           : r);
    return set;
}

// The highest palette index any pixel uses, -1 for a picture without pixels.
int HighestUsed(const std::array<uint32_t, 256>& usage) {
    for (int i = 255; i >= 0; --i)
        if (usage[i] != 0) return i;
    return -1;
}

// The registers a reduced picture loads, by register number (-1: left as it is).
// Register 0 holds the picture's colour 0 when its pixels use it, and stays as it is
// otherwise: it is the screen's background around the picture. The other keys are those
// most pixels need; each goes to the register that holds it after a mode set-up when
// that one is free, so that a picture in the standard colours leaves the rest of the
// screen as it was, and the others to the lowest free registers.
std::vector<int> ChooseRegisterKeys(std::vector<KeyUse> uses, int keyOfZero, bool zeroUsed,
                                    const std::vector<int>& defaultKeys) {
    const size_t registers = defaultKeys.size();
    std::vector<int> slots(registers, -1);
    if (zeroUsed) slots[0] = keyOfZero;
    std::vector<int> keys;
    for (const int key : MostUsed(std::move(uses), registers)) {
        if (keys.size() + 1 == registers) break;
        if (!(zeroUsed && key == keyOfZero)) keys.push_back(key);
    }
    std::vector<int> unplaced;
    for (const int key : keys) {
        size_t r = 1;
        while (r < registers && !(defaultKeys[r] == key && slots[r] < 0))
            ++r;
        if (r < registers)
            slots[r] = key;
        else
            unplaced.push_back(key);
    }
    size_t free = 1;
    for (const int key : unplaced) {
        while (slots[free] >= 0)
            ++free;
        slots[free] = key;
    }
    return slots;
}

// More colours than registers: each colour goes to its nearest choice and the choices
// most pixels need are loaded.
void QuantiseToRegisters(const DecodedPicture& picture, const RegisterColours& set,
                         PictureColourPlan& plan) {
    const auto usage = Usage(picture);
    std::vector<KeyUse> uses;
    for (int i = 0; i < 256; ++i)
        uses.push_back({Nearest(picture.palette[i], set.colours, set.choices), usage[i]});
    const std::vector<int> chosen =
        ChooseRegisterKeys(uses, uses[0].key, usage[0] != 0, set.defaults);
    std::vector<PictureRgb> shown;
    std::vector<int> registerOf;
    for (size_t k = 0; k < chosen.size(); ++k) {
        if (chosen[k] < 0) continue;
        plan.registers[k] = static_cast<int16_t>(chosen[k]);
        shown.push_back(set.colours[chosen[k]]);
        registerOf.push_back(static_cast<int>(k));
    }
    for (int i = 0; i < 256; ++i)
        plan.colourOf[i] = static_cast<uint8_t>(
            registerOf[Nearest(picture.palette[i], shown, static_cast<int>(shown.size()))]);
}

PictureRgb SixOfKey(int key) {
    return {static_cast<uint8_t>(key >> 12), static_cast<uint8_t>(key >> 6 & 63),
            static_cast<uint8_t>(key & 63)};
}

// More than 16 colours into DACs 0-15: the 16 distinct 6-bit colours most pixels use,
// with DAC 0 kept as for the registers above.
void QuantiseToDacs(const DecodedPicture& picture, PictureColourPlan& plan) {
    const auto usage = Usage(picture);
    std::vector<KeyUse> uses;
    for (int i = 0; i < 256; ++i) {
        const PictureRgb six = Six(picture.palette[i]);
        uses.push_back({six.r << 12 | six.g << 6 | six.b, usage[i]});
    }
    std::vector<int> defaults;
    for (const PictureRgb c : StandardColours) {
        const PictureRgb six = Six(c);
        defaults.push_back(six.r << 12 | six.g << 6 | six.b);
    }
    const std::vector<int> chosen = ChooseRegisterKeys(uses, uses[0].key, usage[0] != 0, defaults);
    std::vector<PictureRgb> shown;
    std::vector<int> dacOf;
    for (size_t k = 0; k < chosen.size(); ++k) {
        if (chosen[k] < 0) continue;
        plan.setDac[k] = true;
        plan.dacs[k] = SixOfKey(chosen[k]);
        shown.push_back(plan.dacs[k]);
        dacOf.push_back(static_cast<int>(k));
    }
    for (int i = 0; i < 256; ++i)
        plan.colourOf[i] = static_cast<uint8_t>(
            dacOf[Nearest(Six(picture.palette[i]), shown, static_cast<int>(shown.size()))]);
}

void MapToNearest(const DecodedPicture& picture, const PictureRgb* colours, int count,
                  PictureColourPlan& plan) {
    for (int i = 0; i < 256; ++i)
        plan.colourOf[i] = static_cast<uint8_t>(Nearest(picture.palette[i], colours, count));
}

// Indices drawn as they are; those past the picture's colours or the mode's registers
// (damaged data, or entries no pixel uses) as 0, so that no index leaves the mode.
void DrawAsIs(const DecodedPicture& picture, int registers, PictureColourPlan& plan) {
    const int limit = std::min(picture.colours, registers);
    for (int i = 0; i < 256; ++i)
        plan.colourOf[i] = static_cast<uint8_t>(i < limit ? i : 0);
}

// Black and white pictures: 0 and the mode's white; loading their palette makes sure
// those two colours are black and white.
void PlanMonochrome(ModeColours kind, int white, bool keepPalette, PictureColourPlan& plan) {
    plan.colourOf[1] = static_cast<uint8_t>(white);
    if (keepPalette) return;
    if (kind == ModeColours::Vga16 || kind == ModeColours::Vga256) {
        plan.setDac[0] = plan.setDac[white] = true;
        plan.dacs[0] = {0, 0, 0};
        plan.dacs[white] = {63, 63, 63};
    } else {
        plan.registers[0] = 0;
        plan.registers[white] = kind == ModeColours::Ega16 ? 63 : 15;
    }
}

// The colours the registers of a mode hold after the mode is set. The registers cannot be
// read back, so a picture shown without its palette is matched against these.
std::array<PictureRgb, 16> DefaultRegisterColours(int mode) {
    std::array<PictureRgb, 16> colours = StandardColours;
    if (ColoursOfMode(mode) == ModeColours::Four) {
        colours[1] = StandardColours[11];
        colours[2] = StandardColours[mode == 5 ? 12 : 13];
        colours[3] = StandardColours[15];
    }
    return colours;
}

// Whether a picture with a larger palette than the mode has registers still fits them:
// authors' tools save 16-colour pictures with 256-entry tables (the rest black), and the
// indices their pixels use then go into the registers of the same numbers unchanged.
bool UsedIndicesFit(const DecodedPicture& picture, int registers) {
    return HighestUsed(Usage(picture)) < registers;
}

// Loads only the entries the pixels use; the other registers keep what the screen shows.
template <typename Load> void LoadUsedEntries(const DecodedPicture& picture, Load load) {
    const auto usage = Usage(picture);
    for (int i = 0; i < 256; ++i)
        if (usage[i] != 0) load(i);
}

// The modes with palette registers: pictures with no more colours than registers, or
// whose pixels use no index past them, are drawn as they are (and their colours loaded);
// others are reduced.
void PlanRegisters(const DecodedPicture& picture, int mode, bool keepPalette,
                   PictureColourPlan& plan) {
    const RegisterColours set = RegistersOf(mode);
    const auto nearest = [&](int i) {
        return static_cast<int16_t>(Nearest(picture.palette[i], set.colours, set.choices));
    };
    if (picture.colours <= set.registers) {
        DrawAsIs(picture, set.registers, plan);
        if (keepPalette || !picture.paletteInFile) return;
        for (int i = 0; i < picture.colours; ++i)
            plan.registers[i] = nearest(i);
    } else if (keepPalette) {
        const auto colours = DefaultRegisterColours(mode);
        MapToNearest(picture, colours.data(), set.registers, plan);
    } else if (UsedIndicesFit(picture, set.registers)) {
        DrawAsIs(picture, set.registers, plan);
        if (picture.paletteInFile)
            LoadUsedEntries(picture, [&](int i) { plan.registers[i] = nearest(i); });
    } else {
        QuantiseToRegisters(picture, set, plan);
    }
}

void PlanVga16(const DecodedPicture& picture, bool keepPalette, const uint8_t* currentDacs,
               PictureColourPlan& plan) {
    const auto loadDac = [&](int i) {
        plan.setDac[i] = true;
        plan.dacs[i] = Six(picture.palette[i]);
    };
    if (picture.colours <= 16) {
        DrawAsIs(picture, 16, plan);
        if (keepPalette || !picture.paletteInFile) return;
        for (int i = 0; i < picture.colours; ++i)
            loadDac(i);
    } else if (keepPalette) {
        std::array<PictureRgb, 16> current = StandardColours;
        if (currentDacs != nullptr)
            for (int i = 0; i < 16; ++i)
                current[i] =
                    Eight({currentDacs[3 * i], currentDacs[3 * i + 1], currentDacs[3 * i + 2]});
        MapToNearest(picture, current.data(), 16, plan);
    } else if (UsedIndicesFit(picture, 16)) {
        DrawAsIs(picture, 16, plan);
        if (picture.paletteInFile) LoadUsedEntries(picture, loadDac);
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
    case 10: return ModeColours::Four;
    case 12: return ModeColours::Greys;
    case 8:
    case 9: return ModeColours::Cga16;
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
    case ModeColours::Four:
    case ModeColours::Greys: return 3;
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
    switch (kind) {
    case ModeColours::Text: break;
    case ModeColours::Two:
        for (int i = 0; i < 256; ++i)
            plan.colourOf[i] = static_cast<uint8_t>(IsLight(picture.palette[i]) ? 1 : 0);
        break;
    case ModeColours::Greys:
        for (int i = 0; i < 256; ++i)
            plan.colourOf[i] = static_cast<uint8_t>((Brightness(picture.palette[i]) + 42) / 85);
        break;
    default:
        if (picture.kind == PictureKind::Monochrome)
            PlanMonochrome(kind, WhiteColour(mode), keepPalette, plan);
        else if (kind == ModeColours::Vga16)
            PlanVga16(picture, keepPalette, currentDacs, plan);
        else if (kind == ModeColours::Vga256)
            PlanVga256(picture, keepPalette, plan);
        else
            PlanRegisters(picture, mode, keepPalette, plan);
    }
    return plan;
}
