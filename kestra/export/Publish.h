// kestra --publish DIR [LIST | ARCHIVE.EXE]: DIR becomes a static web site that any web
// server serves as it stands.
#pragma once

// Whether the host options ask for it.
bool PublishRequested();
// Publishes and ends the program: status 0, or 1 after a message.
[[noreturn]] void RunPublish();
