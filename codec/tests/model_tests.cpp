// The adaptive model: initial tree, growth, rescale, and the tree's invariants.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "codec/codec.h"
#include "codec/model.h"
#include "codec_test_util.h"
#include "tokens.h"

namespace {

// The area sits beside the model because the model works through a pointer to it (check_tree reads
// every slot by way of m.a). The two have to live together, and a copied fresh_model would not get
// a tree of its own.
struct fresh_model {
    model_area area;
    model m;
    explicit fresh_model(unsigned threshold = 8192, unsigned width = 11) {
        model_init(&m, &area, threshold, width);
    }
    // The leaf is looked up again on each call, since updates exchange the contents of slots and a
    // slot number kept from before may hold another symbol. Symbols from 257 on have a leaf only
    // once model_grow has added their class.
    uint16_t weight_of(unsigned symbol) const { return area.weight[model_leaf(&m, symbol)]; }
};

// Shape, parents, map and weight order; sums too when asked. Returns the first fault.
std::string check_tree(const model& m, bool sums) {
    const model_area& a = *m.a;
    // A depth-first walk from the root with its own stack. Marking slots as they are reached
    // catches shared children and also ends the walk on a cycle, as no slot is expanded twice.
    uint8_t seen[MODEL_SLOTS] = {};
    uint16_t stack[MODEL_SLOTS];
    unsigned depth = 0, leaves = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        unsigned n = stack[--depth];
        if (n >= m.used) return "slot out of range";
        if (seen[n]++) return "slot " + std::to_string(n) + " reached twice";
        unsigned c = a.content[n];
        if (c & MODEL_LEAF) {
            leaves++;
            // The low 15 bits of a leaf's content are its symbol. The map has to lead back to this
            // very slot, or an update of the symbol would start from the wrong leaf.
            if (model_leaf(&m, c & 0x7FFF) != n)
                return "map of symbol " + std::to_string(c & 0x7FFF);
            continue;
        }
        // The root is alone in slot 0 and children lie in pairs (1, 2), (3, 4) and so on, so a
        // first child is odd. The range is tested before the parent entries of the pair are read.
        if (c % 2 != 1 || c + 1 >= m.used) return "bad children of " + std::to_string(n);
        if (a.parent[c] != n || a.parent[c + 1] != n) return "parent of " + std::to_string(c);
        // The 16-bit weights are added as int, so a sum beyond 65535 would show as a mismatch
        // instead of wrapping round to a match.
        if (sums && a.weight[n] != a.weight[c] + a.weight[c + 1])
            return "sum at " + std::to_string(n);
        if (depth + 2 > MODEL_SLOTS) return "too deep";
        stack[depth++] = uint16_t(c);
        stack[depth++] = uint16_t(c + 1);
    }
    // The walk alone would miss slots that are counted in m.used but cut off from the root.
    for (unsigned j = 0; j < m.used; j++)
        if (!seen[j]) return "slot " + std::to_string(j) + " unreachable";
    if (leaves != m.leaves) return "leaf count";
    // Weights may stay equal but never rise from one slot to the next, and the root is included:
    // slot 1 may not outweigh slot 0.
    for (unsigned j = 1; j < m.used; j++)
        if (a.weight[j] > a.weight[j - 1]) return "weight order at " + std::to_string(j);
    return "";
}

TEST(Model, InitialCodeLengths) {
    fresh_model f;
    EXPECT_EQ(check_tree(f.m, true), "");
    // A full tree of depth 8 has 256 leaves. The 257th symbol splits one of them, which leaves 255
    // codes of 8 bits and two of 9: symbol 255, added last, and 256, whose leaf it split.
    for (unsigned s = 0; s <= 256; s++) {
        model_code_bits c = model_code(&f.m, s);
        EXPECT_EQ(c.length, s >= 255 ? 9u : 8u) << "symbol " << s;
    }
    // Root bit first in bit 0.
    EXPECT_EQ(model_code(&f.m, 256).bits, 0u);
    // Symbol 0 begins as the root's second child and moves to the first child at each later split,
    // so only its root bit is set. Symbol 1 comes from splitting the root's first child: root bit
    // 0, next bit 1, hence 2.
    EXPECT_EQ(model_code(&f.m, 0).bits, 1u);
    EXPECT_EQ(model_code(&f.m, 1).bits, 2u);
}

TEST(Model, WidthAndSelector) {
    // The arguments are 2^10, 2^8 and 2^14, and each width is the exponent plus one.
    EXPECT_EQ(model_width(1024), 11u);
    EXPECT_EQ(model_width(256), 9u);
    EXPECT_EQ(model_width(16384), 15u);
    EXPECT_EQ(window_size(0), 32768u);
    EXPECT_EQ(window_size(255), 512u);
    // Each step of 10,880 halves the window; between them the curve is linear.
    uint32_t previous = window_size(0);
    for (unsigned s = 1; s <= 255; s++) {
        EXPECT_LE(window_size(s), previous);
        previous = window_size(s);
    }
    // 10880 / 256 is 42 in whole numbers, so this is selector 213. It lies 42 * 256 = 10752 into
    // the last step of 10,880, and 512 * 10752 / 10880 rounds down to 505, giving a window of
    // 1017, just short of the 1024 where the step begins.
    EXPECT_EQ(window_size(255 - 10880 / 256), 512u + 512u * (10880 / 256 * 256) / 10880);
}

// The extractor reserves the decoder memory of the largest plan once, for every selector.
TEST(Model, DecoderMemoryHoldsEveryPreferredPlan) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    // Selector 0 has to match exactly, so a constant with room to spare fails as well as one that
    // is too small. The loop then needs only the upper bound.
    EXPECT_EQ(size_t(sizes.preferred) * CODEC_UNIT, size_t(CODEC_DECODER_MEMORY));
    for (unsigned s = 1; s <= CODEC_MAX_SELECTOR; s++) {
        ASSERT_TRUE(engine_plan(s, &sizes));
        EXPECT_LE(size_t(sizes.preferred) * CODEC_UNIT, size_t(CODEC_DECODER_MEMORY)) << s;
    }
}

TEST(Model, ClassesArriveWithStartingWeights) {
    fresh_model f;
    // Class c arrives once the history reaches 2^c, so an empty history adds nothing and a history
    // of 1 adds class 0 alone.
    model_grow(&f.m, 0);
    EXPECT_EQ(f.m.leaves, 257);
    model_grow(&f.m, 1);
    ASSERT_EQ(f.m.leaves, 257 + 11);
    EXPECT_EQ(f.weight_of(257), 1);
    // Class 0 gets a single starting update, which goes to its first symbol. The other ten join
    // the tree with weight 0, as symbols not used yet.
    for (unsigned s = 258; s < 268; s++)
        EXPECT_EQ(f.weight_of(s), 0) << s;
    // A history of 3 has reached 2^1 but not 2^2, so exactly one more class comes in. Its first
    // symbol gets two updates and its second one.
    model_grow(&f.m, 3); // class 1: a = 2
    ASSERT_EQ(f.m.leaves, 257 + 22);
    EXPECT_EQ(f.weight_of(268), 2);
    EXPECT_EQ(f.weight_of(269), 1);
    EXPECT_EQ(f.weight_of(270), 0);
    EXPECT_EQ(check_tree(f.m, true), "");
}

TEST(Model, SeveralClassesBeforeOneToken) {
    fresh_model f;
    model_grow(&f.m, 1);
    model_grow(&f.m, 1025); // a long match moved the history past 2^1 ... 2^10
    // The weights can be compared exactly because no rescale has halved them: classes 0 to 10 get
    // 1 + 3 + 6 + ... + 66 = 286 starting updates in all, far below the threshold of 8192.
    EXPECT_EQ(f.m.leaves, 257 + 11 * 11);
    // class 10 has a = 11: its symbols get 11, 10, ..., 1 updates
    for (unsigned i = 0; i < 11; i++)
        EXPECT_EQ(f.weight_of(257 + 10 * 11 + i), 11 - i);
    EXPECT_EQ(check_tree(f.m, true), "");
    // 32767 has passed 2^14 but not 2^15, so the classes end at number 14, fifteen in all.
    model_grow(&f.m, 32767);
    EXPECT_EQ(f.m.leaves, 257 + 15 * 11);
    // Each new symbol splits a leaf, which adds one leaf and two slots. Here 422 leaves make 843
    // slots.
    EXPECT_EQ(f.m.used, 2 * f.m.leaves - 1);
}

TEST(Model, RescaleFiresOnExceedingTheThreshold) {
    fresh_model f(512);
    // The count may reach the threshold itself without a rescale; only update 513 goes over it.
    // Without growth, the calls here are the only updates that count.
    for (unsigned i = 1; i <= 512; i++) {
        model_update(&f.m, 'a');
        ASSERT_EQ(f.m.count, i);
    }
    EXPECT_EQ(f.weight_of('a'), 512);
    model_update(&f.m, 'a');
    EXPECT_EQ(f.weight_of('a'), 257); // (513 + 1) div 2
    // A rescale takes the new count from the root's weight rather than halving the old count. If
    // the two differed, later rescales would come at the wrong time.
    EXPECT_EQ(f.m.count, f.area.weight[0]);
    EXPECT_LT(f.m.count, 513);
    EXPECT_EQ(check_tree(f.m, true), "");
}

// Replays the symbols of an encoder's stream through a fresh model with the given
// threshold, checking the tree after every growth and every update.
void replay_checking(const bytes& input, unsigned threshold) {
    // Only the symbols are replayed, not their codes, so the threshold may be chosen freely: a low
    // one simply forces more rescales on the same symbols.
    std::vector<token> tokens = read_tokens(encode(input));
    ASSERT_FALSE(tokens.empty());
    fresh_model f(threshold);
    bool sums_hold = true;
    unsigned rescales = 0;
    for (size_t i = 0; i < tokens.size(); i++) {
        const token& t = tokens[i];
        uint16_t before = f.m.count;
        uint16_t leaves = f.m.leaves;
        // Growth has to come before the update, since the token's symbol may belong to a class
        // that this very position brings in.
        model_grow(&f.m, t.position < 32767 ? t.position : 32767);
        if (f.m.leaves != leaves) {
            ASSERT_EQ(check_tree(f.m, false), "") << "growth at " << i;
        }
        model_update(&f.m, unsigned(t.symbol));
        // An update adds one to the count, and so do the starting updates of growth. Only a
        // rescale can therefore leave the count at or below its value from before the token.
        bool rescaled = f.m.count <= before;
        rescales += rescaled;
        std::string fault = check_tree(f.m, sums_hold);
        if (sums_hold && fault.rfind("sum at", 0) == 0) {
            // Only a rescale may leave internal sums off; after that they are not checked.
            ASSERT_TRUE(rescaled) << fault << " after token " << i;
            sums_hold = false;
            // check_tree stops at its first fault, and a wrong sum is found before the
            // reachability and weight order tests. The second pass without sums keeps it from
            // hiding a fault there.
            fault = check_tree(f.m, false);
        }
        ASSERT_EQ(fault, "") << "token " << i;
    }
    // Input too short to cause a rescale would pass without testing the hardest path, so at least
    // one is required.
    EXPECT_GT(rescales, 0u);
}

TEST(Model, InvariantsHoldOnRandomData) {
    replay_checking(random_bytes(40000, 1), 8192);
    replay_checking(random_bytes(40000, 2), 512);
}

TEST(Model, InvariantsHoldOnTextAndBinary) {
    replay_checking(text_bytes(120000, 3), 8192);
    replay_checking(binary_bytes(100000, 4), 512);
}

// Where the first six bits lead, walked bit by bit: slot | depth << TOP_DEPTH_SHIFT.
unsigned walk_top(const model& m, unsigned bits) {
    unsigned n = 0, depth = 0;
    // A leaf above the sixth level ends the walk early and the depth records how many bits it
    // took. A leaf at depth 4 thus gives the same value for all four entries that share its low
    // four bits.
    while (depth < MODEL_TOP_BITS && !(m.a->content[n] & MODEL_LEAF))
        n = m.a->content[n] + ((bits >> depth++) & 1);
    return n | depth << TOP_DEPTH_SHIFT;
}

// The decoder's table of the tree's top, kept up by refilling the entries below changed
// slots, agrees with the tree after every update: through exchanges at every depth, first
// uses, growth and rescales.
void replay_checking_top(const bytes& input, unsigned threshold) {
    std::vector<token> tokens = read_tokens(encode(input));
    ASSERT_FALSE(tokens.empty());
    model_area area;
    model m;
    model_init(&m, &area, threshold, 11, true);
    unsigned refills = 0;
    for (size_t i = 0; i < tokens.size(); i++) {
        model_grow(&m, tokens[i].position < 32767 ? tokens[i].position : 32767);
        model_update(&m, unsigned(tokens[i].symbol));
        // A stale table is built anew and not compared in this round. What the rebuild wrote is
        // still tested, because later refills replace only the entries below changed slots and the
        // comparison then covers the whole table.
        if (m.top.stale) {
            model_build_top(&m);
            continue;
        }
        refills++;
        ASSERT_TRUE(m.top.usable);
        for (unsigned v = 0; v < MODEL_TOP_ENTRIES; v++)
            ASSERT_EQ(m.top.entry[v], walk_top(m, v)) << "entry " << v << " after token " << i;
    }
    // Guards against a test that passes by skipping: more than half of the tokens must have left a
    // table that was refilled and compared.
    EXPECT_GT(refills, tokens.size() / 2);
}

TEST(TopTable, FollowsTheTreeOnTextBinaryAndRandomData) {
    replay_checking_top(text_bytes(120000, 5), 8192);
    replay_checking_top(binary_bytes(100000, 6), 512);
    replay_checking_top(random_bytes(60000, 7), 8192);
    replay_checking_top(run_bytes(60000, 8), 512);
}

TEST(Crc, KermitCheckValue) {
    // The array also holds the string's closing zero byte, so the length is given as 9 and not
    // taken from sizeof.
    const uint8_t text[] = "123456789";
    EXPECT_EQ(crc16_update(text, 9, 0), 0x2189);
    EXPECT_EQ(crc16_update(text, 0, 0x1234), 0x1234);
    // Running over pieces gives the value of the whole.
    EXPECT_EQ(crc16_update(text + 4, 5, crc16_update(text, 4, 0)), 0x2189);
}

// Sixteen bytes at a time give the value of the bit-by-bit definition, from any start, for
// every length and split.
TEST(Crc, WordsAgreeWithTheBitwiseDefinition) {
    uint8_t bytes[80];
    // 151 is odd, so all 80 bytes differ and a byte taken from the wrong place changes the value.
    for (unsigned i = 0; i < sizeof bytes; i++)
        bytes[i] = uint8_t(i * 151 + 7);
    auto bitwise = [](const uint8_t* b, size_t n, uint16_t crc) {
        for (size_t i = 0; i < n; i++) {
            crc ^= b[i];
            for (int k = 0; k < 8; k++)
                crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0x8408) : uint16_t(crc >> 1);
        }
        return crc;
    };
    // Eight starts cover every alignment to an 8-byte word, and the lengths run from nothing to
    // five full blocks of sixteen with every remainder in between.
    for (unsigned start = 0; start < 8; start++)
        for (unsigned n = 0; start + n <= sizeof bytes; n++) {
            EXPECT_EQ(crc16_update(bytes + start, n, 0x5A3C), bitwise(bytes + start, n, 0x5A3C))
                << start << " " << n;
            // The second piece starts at a shifting offset and takes the first piece's result as
            // its start value, so the state between calls has to be complete at any split.
            const unsigned half = n / 2;
            EXPECT_EQ(
                crc16_update(bytes + start + half, n - half, crc16_update(bytes + start, half, 0)),
                bitwise(bytes + start, n, 0));
        }
}

TEST(Progress, RoundsHalfUpAndCaps) {
    codec_encoder e = {};
    // A total of zero counts as finished, which also keeps the percentage from dividing by zero.
    progress_set_total(&e.progress, 0);
    EXPECT_EQ(progress_percent(&e.progress), 100u);
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    std::vector<uint8_t> block(size_t(sizes.preferred) * 16);
    step_area area;
    ASSERT_TRUE(encoder_init(&e, 0, block.data(), block.size(), &area));
    progress_set_total(&e.progress, 200);
    EXPECT_EQ(progress_percent(&e.progress), 0u);
    for (int i = 0; i < 200; i++)
        area.data[i] = uint8_t(i);
    encoder_step(&e, 200, &area); // not enough to start coding
    EXPECT_EQ(progress_percent(&e.progress), 0u);
    // A step with no bytes marks the end of the input. The 200 bytes held back are coded now, and
    // only coded bytes move the progress.
    int r = encoder_step(&e, 0, &area);
    EXPECT_EQ(r, STEP_OUTPUT_READY);
    EXPECT_EQ(progress_percent(&e.progress), 100u);
    progress_set_total(&e.progress, 201 * 2); // 200 of 402: 49.75 -> 50
    EXPECT_EQ(progress_percent(&e.progress), 50u);
    // The count of 200 is now twice the total, and the result stays at 100.
    progress_set_total(&e.progress, 100);
    EXPECT_EQ(progress_percent(&e.progress), 100u);
}

TEST(Progress, InitKeepsTheTotalAndRestartsTheCount) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    std::vector<uint8_t> block(size_t(sizes.preferred) * 16);
    step_area area;
    codec_encoder e = {};
    progress_set_total(&e.progress, 4);
    ASSERT_TRUE(encoder_init(&e, 0, block.data(), block.size(), &area));
    memcpy(area.data, "abcd", 4);
    encoder_step(&e, 4, &area);
    ASSERT_EQ(encoder_step(&e, 0, &area), STEP_OUTPUT_READY);
    EXPECT_EQ(progress_percent(&e.progress), 100u);
    // the next file: set before init, as the builder does
    progress_set_total(&e.progress, 8);
    // The engine is set up again without first being stepped to STEP_DONE, so init must clear all
    // that is left of the first file except the total.
    ASSERT_TRUE(encoder_init(&e, 0, block.data(), block.size(), &area));
    EXPECT_EQ(progress_percent(&e.progress), 0u);
    memcpy(area.data, "abcd", 4);
    encoder_step(&e, 4, &area);
    ASSERT_EQ(encoder_step(&e, 0, &area), STEP_OUTPUT_READY);
    // Four of eight bytes. A count carried over from the first file would give 8 of 8, or 100.
    EXPECT_EQ(progress_percent(&e.progress), 50u);
}

TEST(Plans, EncoderAndDecoderSizes) {
    engine_sizes e;
    ASSERT_TRUE(engine_plan(0, &e));
    EXPECT_EQ(e.minimum, 10882u);
    EXPECT_EQ(e.preferred, 11872u);
    EXPECT_EQ(e.maximum, 20926u);
    EXPECT_FALSE(engine_plan(256, &e));

    // Tag, two magic bytes, then three values with the low byte first: window 0x8000 = 32768,
    // longest match 0x0400 = 1024 and threshold 0x2000 = 8192.
    uint8_t h[9] = {0x09, 0xFF, 0xFE, 0x00, 0x80, 0x00, 0x04, 0x00, 0x20};
    engine_sizes d;
    ASSERT_TRUE(decoder_check_header(h, &d));
    EXPECT_EQ(d.minimum, 2624u);
    EXPECT_EQ(d.preferred, 3584u);
    EXPECT_EQ(d.maximum, 8638u);
}

TEST(Plans, DecoderNeedsItsMinimumBlock) {
    uint8_t h[9] = {0x09, 0xFF, 0xFE, 0x00, 0x80, 0x00, 0x04, 0x00, 0x20};
    engine_sizes d;
    ASSERT_TRUE(decoder_check_header(h, &d));
    std::vector<uint8_t> block(size_t(d.minimum) * 16);
    step_area area;
    codec_decoder dec = {};
    // Plan sizes are in units of 16 bytes, so this block is a single unit short of the minimum.
    EXPECT_FALSE(decoder_init(&dec, h, block.data(), block.size() - 16, &area));
    ASSERT_TRUE(decoder_init(&dec, h, block.data(), block.size(), &area));
    EXPECT_EQ(area.size, 512u);
}

TEST(Plans, EncoderRefusesABlockBelowTheSmallestWindow) {
    std::vector<uint8_t> block(7168 + 1024 + 5 * 512 + 2048 - 16);
    step_area area;
    codec_encoder e = {};
    EXPECT_FALSE(encoder_init(&e, 0, block.data(), block.size(), &area));
    // The block is now 12,800 bytes, far less than the plan's minimum of 10,882 units for selector
    // 0. Init accepts it by cutting the window from 32768 to 512, so callers have to ask
    // encoder_window for the size in use.
    block.resize(block.size() + 16);
    EXPECT_TRUE(encoder_init(&e, 0, block.data(), block.size(), &area));
    EXPECT_EQ(encoder_window(&e), 512u);
}

TEST(Plans, OddBlockAddressesWork) {
    engine_sizes sizes;
    ASSERT_TRUE(engine_plan(0, &sizes));
    std::vector<uint8_t> block(size_t(sizes.preferred) * 16 + 1);
    step_area area;
    codec_encoder e = {};
    // The vector's storage is aligned, so one byte further on is an odd address. The engine has to
    // place its tables correctly from there.
    ASSERT_TRUE(encoder_init(&e, 0, block.data() + 1, block.size() - 1, &area));
    memcpy(area.data, "abcabcabc", 9);
    ASSERT_EQ(encoder_step(&e, 9, &area), STEP_NEED_INPUT);
    ASSERT_EQ(encoder_step(&e, 0, &area), STEP_OUTPUT_READY);
    // The output is copied before the next step and before the decoder is set up in the same
    // block, since either may overwrite it.
    bytes stream(area.data, area.data + area.size);
    ASSERT_EQ(encoder_step(&e, 0, &area), STEP_DONE);

    codec_decoder d = {};
    ASSERT_TRUE(decoder_init(&d, stream.data(), block.data() + 1, block.size() - 1, &area));
    // The first nine bytes of the stream are the header, which decoder_init has taken already.
    // Only what follows them is input.
    memcpy(area.data, stream.data() + 9, stream.size() - 9);
    ASSERT_EQ(decoder_step(&d, uint32_t(stream.size() - 9), &area), STEP_NEED_INPUT);
    ASSERT_EQ(decoder_step(&d, 0, &area), STEP_OUTPUT_READY);
    EXPECT_EQ(bytes(area.data, area.data + area.size),
              bytes({'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'}));
    EXPECT_EQ(decoder_step(&d, 0, &area), STEP_DONE);
    EXPECT_TRUE(decoder_stream_complete(&d));
}

// The two results are kept apart because a header can pass the check and still be refused by init,
// as a longest match of 16 is.
struct header_case {
    const char* name;
    uint8_t bytes[9];
    bool check, init;
};

class Header : public testing::TestWithParam<header_case> {};

TEST_P(Header, CheckAndInitAcceptTheirRanges) {
    const header_case& c = GetParam();
    engine_sizes sizes;
    EXPECT_EQ(decoder_check_header(c.bytes, &sizes), c.check);
    // 8638 units is the maximum in the decoder's plan for the standard header, so a refusal here
    // comes from the header and not from a small block.
    std::vector<uint8_t> block(8638 * 16);
    step_area area;
    codec_decoder d = {};
    EXPECT_EQ(decoder_init(&d, c.bytes, block.data(), block.size(), &area), c.init);
}

// The refused values lie just outside their ranges: windows of 511 and 32769, lengths of 15 and
// 16385, a threshold of 511. The tag in byte 0 may be anything.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Header,
    testing::Values(
        header_case{"standard", {9, 0xFF, 0xFE, 0, 0x80, 0, 4, 0, 0x20}, true, true},
        header_case{"any_tag", {0, 0xFF, 0xFE, 0, 0x80, 0, 4, 0, 0x20}, true, true},
        header_case{"bad_magic", {9, 0xFE, 0xFF, 0, 0x80, 0, 4, 0, 0x20}, false, false},
        header_case{"window_small", {9, 0xFF, 0xFE, 0xFF, 1, 0, 4, 0, 0x20}, false, false},
        header_case{"window_big", {9, 0xFF, 0xFE, 1, 0x80, 0, 4, 0, 0x20}, false, false},
        header_case{"length_16", {9, 0xFF, 0xFE, 0, 0x80, 16, 0, 0, 0x20}, true, false},
        header_case{"length_15", {9, 0xFF, 0xFE, 0, 0x80, 15, 0, 0, 0x20}, false, false},
        header_case{"length_big", {9, 0xFF, 0xFE, 0, 0x80, 1, 0x40, 0, 0x20}, false, false},
        header_case{"threshold_small", {9, 0xFF, 0xFE, 0, 0x80, 0, 4, 0xFF, 1}, false, false},
        header_case{"threshold_max", {9, 0xFF, 0xFE, 0, 0x80, 0, 4, 0, 0x80}, true, true}),
    [](const testing::TestParamInfo<header_case>& i) { return std::string(i.param.name); });

} // namespace
