#pragma once
// Receives the player's callbacks, always on the application thread.

#include "Osp/Base/Result.h"
#include "Osp/Media/MediaTypes.h"

namespace Osp::Media {

class IPlayerEventListener {
public:
    virtual ~IPlayerEventListener() = default;
    // After an asynchronous open, with its result.
    virtual void OnPlayerOpened(unsigned long r) = 0;
    // The last sample of the clip has been played.
    virtual void OnPlayerEndOfClip() = 0;
    virtual void OnPlayerSeekCompleted(unsigned long r) { (void)r; }
    virtual void OnPlayerBuffering(int percent) = 0;
    virtual void OnPlayerErrorOccurred(PlayerErrorReason reason) = 0;
    virtual void OnPlayerInterrupted() = 0;
    virtual void OnPlayerReleased() = 0;
};

} // namespace Osp::Media
