/*
 * Ties an effect's name id, picture and processor together and frees the last two with itself.
 */
#include "Fx.h"

#include "painters/PaImage.h"
#include "voice/WavProc.h"

Fx::Fx(std::int32_t nameId, Osp::Base::String* picPath, WavProc* wavProc)
    : nameId(nameId), pic(new PaImage()), wavProc(wavProc) {
    pic->set(picPath != nullptr ? new Osp::Base::String(*picPath) : nullptr, true, false);
}

Fx::~Fx() {
    delete pic;
    delete wavProc;
}
