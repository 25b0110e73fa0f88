/*
 * Gives the last time stamp's text without its command byte, or empty before any stamp.
 */
#include "decoder_state.h"

QByteArray DecoderState::RxTimeText() const
{
    if (stampFrame < 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(frameLog.bytes(stampFrame) + 1),
                      frameLog.length(stampFrame) - 1);
}
