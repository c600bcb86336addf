// Trace lines read "FILE:LINE: C", C being the command letter with its sub-letter for the
// commands that take one, or "comment"; the lines of "j", "y", "I", "J" and "Y" add
// " -> TARGET", and " (taken)" when the link is taken there. A followed hot-spot is told
// as "FILE:LINE: hot-spot -> TARGET (taken)" with the place of its definition. A name ends
// at its first NUL, as the file system reads it (a line may hold NULs after a name), and
// other control characters show as "?", so that every trace line is one line of text.
#include "engine/Trace.h"

#include <string>

#include "engine/Screens.h"
#include "engine/Script.h"
#include "host/Bios.h"

namespace {

struct TracePlace {
    Text<ScreenNameLength> file;
    int32_t line = 0;
};

TracePlace HotSpotPlaces[MaxHotSpots + 1];
TracePlace Executing;
Text<255> Pending; // the line of a link command, waiting for its target
bool LinkPending = false;

void AppendShown(Text<255>& line, std::string_view text) {
    for (char c : text.substr(0, text.find('\0')))
        line.Append(static_cast<uint8_t>(c) < 32 ? '?' : c);
}

Text<255> Prefix(const TracePlace& at) {
    Text<255> line;
    AppendShown(line, at.file.View());
    line.Append(':');
    line.Append(std::to_string(at.line));
    line.Append(": ");
    return line;
}

bool IsLinkCommand(const ScriptCommand& command) {
    return command.rest == LineRest::HotSpotTarget || command.rest == LineRest::ScreenName ||
           command.rest == LineRest::Answer;
}

void AppendTarget(Text<255>& line, std::string_view target, bool taken) {
    line.Append(" -> ");
    AppendShown(line, TrimTrailingBlanks(target));
    if (taken) line.Append(" (taken)");
}

} // namespace

void TraceScreen(std::string_view name) {
    if (!TraceWanted()) return;
    Text<255> line("screen ");
    AppendShown(line, name);
    WriteTraceLine(line.View());
}

void TraceCommandLine(const ScriptCommand* command) {
    if (!TraceWanted()) return;
    Executing.file = ScriptFileName;
    Executing.line = ScriptLineNumber;
    Text<255> line = Prefix(Executing);
    if (!command)
        line.Append("comment");
    else if (command->sub != 0 || (HasSubLetter(*command) && ScriptLine.At(2) > ' '))
        AppendShown(line, ScriptLine.Columns(1, 2));
    else
        line.Append(ScriptLine.At(1));
    LinkPending = command && IsLinkCommand(*command);
    if (LinkPending)
        Pending = line;
    else
        WriteTraceLine(line.View());
}

void TraceLink(std::string_view target, bool taken) {
    if (!LinkPending) return;
    AppendTarget(Pending, target, taken);
    TraceCommandDone();
}

void TraceCommandDone() {
    if (!LinkPending) return;
    LinkPending = false;
    WriteTraceLine(Pending.View());
}

void TraceHotSpotDefined(int index) {
    if (TraceWanted()) HotSpotPlaces[index] = Executing;
}

void TraceHotSpotFollowed(int index) {
    if (!TraceWanted()) return;
    Text<255> line = Prefix(HotSpotPlaces[index]);
    line.Append("hot-spot");
    AppendTarget(line, HotSpots[index].Target.View(), true);
    WriteTraceLine(line.View());
}
