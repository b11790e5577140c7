#pragma once
// The path of the running program's executable, the target of
// /proc/self/exe: for a loaded module, the host program that loaded it.

#include <optional>
#include <string>

// The executable's full path, read whole whatever its length; nothing when it
// cannot be read (errno then says why).
std::optional<std::string> ExecutablePath();
