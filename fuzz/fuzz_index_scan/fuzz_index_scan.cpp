// The index's pass over a Live Text file against the plain line-by-line reading, for any
// bytes, phrase and block lengths.
//
// Input: a flags byte (bit 0: scrambled), the phrase length, a block length, the phrase,
// then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "LineReference.h"
#include "navigation/LiveTextScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool scrambled = data[0] & 1;
    const size_t phraseLength = 1 + data[1] % 8;
    const int blockLength = 1 + data[2] * 12;
    data += 3;
    size -= 3;
    if (size < phraseLength) return 0;
    // What the index's prompt can deliver: codes 32 and above, upper-cased.
    std::string phrase;
    for (size_t i = 0; i < phraseLength; i++) {
        auto c = static_cast<uint8_t>(32 + data[i] % 224);
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
        phrase += static_cast<char>(c);
    }
    const std::string text(reinterpret_cast<const char*>(data + phraseLength), size - phraseLength);

    LineScan scan;
    StartLineScan(scan, phrase, scrambled);
    bool found = false;
    for (size_t at = 0; at < text.size() && !found; at += size_t(blockLength)) {
        std::vector<uint8_t> block(text.begin() + long(at),
                                   text.begin() + long(std::min(text.size(), at + blockLength)));
        found = ScanBlock(scan, block.data(), int(block.size()));
    }
    if (!found) found = FinishLineScan(scan);
    if (found != ReferenceHasPhrase(text, phrase, scrambled)) std::abort();
    return 0;
}
