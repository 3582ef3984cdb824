#pragma once

namespace lumora {

// Where a media file's source is: on this computer's own disk, on a share or another volume that
// can be read now, or somewhere that cannot be read now.
enum class MediaLocality { local, remote, away };

}  // namespace lumora
