#pragma once

namespace fbx {

// How the last load of a file ended. A file of an FBX version the reader does not read is told
// apart from other refusals, so that callers can report its version.
enum class LoadStatus { Success, Failure, InvalidFileVersion };

} // namespace fbx
