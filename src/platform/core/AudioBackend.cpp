/*
 * Holds the installed backend in one atomic pointer, null until install() stores one and not
 * deleted here.
 */
#include "core/AudioBackend.h"

#include <atomic>

namespace Osp::Core {

namespace {
std::atomic<AudioBackend*> installed{nullptr};
}

void AudioBackend::install(AudioBackend* backend) { installed.store(backend); }

AudioBackend* AudioBackend::current() { return installed.load(); }

} // namespace Osp::Core
