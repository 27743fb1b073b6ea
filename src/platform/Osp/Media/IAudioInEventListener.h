#pragma once
// Receives the recorder's callbacks, always on the application thread.

#include "Osp/Base/ByteBuffer.h"

namespace Osp::Media {

class IAudioInEventListener {
public:
    virtual ~IAudioInEventListener() = default;
    // A queued buffer is full: its limit is the number of captured bytes. The recorder has dropped
    // it from its queue; queue it again to have it refilled.
    virtual void OnAudioInBufferIsFilled(Osp::Base::ByteBuffer* buffer) = 0;
    virtual void OnAudioInInterrupted() = 0;
    virtual void OnAudioInReleased() = 0;
    virtual void OnAudioInErrorOccurred(unsigned long error) { (void)error; }
};

} // namespace Osp::Media
