#pragma once

#include "platform/types.h"

namespace zendra {

// Script loaded into every JSON document's host: get__count and the enumerable
// toJSONString/parseJSON additions to Object.prototype that get__count and the member
// listing count on.
const Text& JsonLibraryScript();

// JSON for engines without one, loaded before the library. It fills only the gaps it finds.
const Text& JsonFallbackScript();

// An expression that is true when the engine has everything the fallback would fill in.
const Text& EngineHasJsonExpression();

}  // namespace zendra
