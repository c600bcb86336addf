/*
 * Decodes a stream symbol by symbol and lists what each one stands for. The reader supplies single
 * bits to the model and to the extra bits of a match, while the model is grown and updated around
 * every symbol, so a token can only be read after all those before it.
 */
#include "tokens.h"

#include "codec/model.h"

namespace {
struct reader {
    const bytes* s;
    size_t bit = 10 * 8;
    bool over = false;
    unsigned operator()() {
        if (bit / 8 >= s->size()) {
            over = true;
            return 0;
        }
        unsigned v = ((*s)[bit / 8] >> (bit % 8)) & 1;
        bit++;
        return v;
    }
    // The first bit read becomes the highest, although bytes are consumed from their lowest bit.
    uint32_t take(unsigned n) {
        uint32_t v = 0;
        while (n--)
            v = v << 1 | (*this)();
        return v;
    }
};
} // namespace

std::vector<token> read_tokens(const bytes& stream) {
    std::vector<token> out;
    if (stream.size() < 10) return out;
    uint32_t h = stream[3] | stream[4] << 8, l = stream[5] | stream[6] << 8,
             t = stream[7] | stream[8] << 8;
    static model_area area;
    model m;
    model_init(&m, &area, t, model_width(l));
    reader r{&stream};
    uint32_t pos = 0;
    for (;;) {
        model_grow(&m, pos < h - 1 ? pos : h - 1);
        size_t start = r.bit;
        int sym = int(model_decode(&m, r));
        model_update(&m, sym);
        token tk{sym, pos, 1, 0, 0};
        if (sym > 256) {
            // Symbol 376 at width 11 gives c = 10 and k = 9; extra bits 0 and 389 then make
            // distance 1024 and length 512 + 389 + 1 = 902.
            unsigned c = (sym - 257) / m.width, k = (sym - 257) % m.width;
            tk.distance = (1u << c) | r.take(c);
            tk.length = (1u << k) + r.take(k) + 1;
        } else if (sym == 256) {
            tk.length = 0;
        }
        tk.bits = unsigned(r.bit - start);
        // A stream that runs out yields no tokens at all, not a partial list.
        if (r.over) return {};
        out.push_back(tk);
        if (sym == 256) return out;
        pos += tk.length;
    }
}
