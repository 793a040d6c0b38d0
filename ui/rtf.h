#pragma once

// The RTF conversion lives with the report engine below ui/; the editor keeps its names.

#include "platform/richtext/rtf.h"

namespace ui {

using richtext::documentToRtf;
using richtext::looksLikeRtf;
using richtext::rtfToDocument;

} // namespace ui
