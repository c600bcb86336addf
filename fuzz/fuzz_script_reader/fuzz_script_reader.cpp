// Fuzzing the screen file reader: any bytes as a screen file, plain or scrambled, read line
// by line with the numeric tokens taken, the buffer released and taken back, repositioned,
// and replayed as the "l" loop does.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/Script.h"
#include "testing/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = MakeTempFolder() + "/SCREEN";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    OpenScript(path);
    int replays = 0;
    while (BytesLeft > 0) {
        ReadScriptLine();
        ParsePos = 2;
        for (int i = 0; i < 8; i++)
            NextNumber();
        switch (ScriptLine.At(1)) {
        case 'l':
            LoopMode = replays++ < 3;
            if (LoopMode) BufferPos = 0;
            break;
        case 'K':
        case 'Y':
            ReleaseReadBuffer();
            ReacquireReadBuffer();
            break;
        case 'b': RepositionScript(); break;
        default: break;
        }
    }
    LoopMode = false;
    CloseScript();
    return 0;
}
