// Reading an archive's file through the block read ahead: whatever the order and size of
// the reads (record headers, small stored blocks, the decoder's large areas, a walk that
// goes back), each gives the file's bytes at its position, fewer only at the file's end.
#include "archive/input.h"
#include "balex/tests/archive_fixture.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

class InputTest : public TempDirTest {};

TEST_F(InputTest, ReadsAheadGiveTheFilesBytes) {
    const int64_t size = 3 * INPUT_AHEAD_SIZE + 1000;
    const Bytes file = RandomBytes(size_t(size), 5);
    WriteBytes("archive", file);
    const int64_t block = INPUT_AHEAD_SIZE;
    // In the order given, each against the file: position and count.
    struct Read {
        int64_t at;
        uint32_t n;
    };
    const Read reads[] = {
        {0, 31},                      // a record header fills the block
        {31, 1024},                   // stored data inside it
        {block - 10, 31},             // a header across the block's end
        {block + 21, 40000},          // a large read, straight into place
        {block + 5, 31},              // back inside what the large read skipped
        {10, 20},                     // back before the block
        {size - 20, 31},              // the file's end: fewer
        {size, 31},                   // behind the end: none
        {size - 5000, 60000},         // a large read that meets the end
        {2 * block - 1, 2},           // across a block boundary again
        {0, uint32_t(block / 2 - 1)}, // the largest read that goes through the block
    };
    int handle = open("archive", O_RDONLY);
    ASSERT_GE(handle, 0);
    input_ahead ahead;
    ahead.fill = 0;
    archive_input in = {handle, nullptr, size, &ahead};
    for (const Read& r : reads) {
        std::vector<uint8_t> got(r.n);
        int32_t n = input_read_at(&in, r.at, got.data(), r.n);
        int64_t want = std::min<int64_t>(r.n, size - r.at);
        ASSERT_EQ(n, want) << r.at << " " << r.n;
        EXPECT_EQ(0, memcmp(got.data(), file.data() + r.at, size_t(want))) << r.at << " " << r.n;
    }
    close(handle);
}

} // namespace
