#pragma once

#include "platform/types.h"

namespace zendra {

// A response body as program text: read as UTF-8 (malformed sequences become U+FFFD),
// written as program text (GB18030), cut at the first zero character.
Text DecodeResponseText(const Bytes& body);

}  // namespace zendra
