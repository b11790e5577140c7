#pragma once
// The content security policy the host gives the module's HTML answers:
// nothing loads from anywhere, the page is framed nowhere, posts its form
// only to its own address and sets no base address. The pages' styles are
// inline (a style element and style attributes); their scripts are the key
// handler of the edit fields and, on some answers, an inline script that
// shows a message: each is allowed by the SHA-256 digest of its text, so no
// other script runs.

#include <string>
#include <string_view>

#include "web/framework/IsapiInterface.h"

// The handler of an edit field that keeps Return from posting the form.
inline constexpr std::string_view EditKeyHandler = HSE_EDIT_KEY_HANDLER;

// The policy of an HTML answer with this body.
std::string PagePolicy(std::string_view html);
