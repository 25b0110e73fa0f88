#pragma once

#include "kiss/kiss_rule.h"

#include <QByteArray>

#include <functional>

// Cuts the bytes of a KISS stream into whole frames as they came (escaped,
// without their FENDs), so that only a finished frame is decoded or recorded.
// What a hostile or broken stream sends costs bounded memory: bytes before
// the first FEND belong to no frame and are let go at once, and a frame that
// grows past the limit is dropped and counted, and skipped to its end.
class KissFrameCutter
{
public:
    // Station frames are a few hundred bytes.
    static constexpr qsizetype MaxFrameLength = 64 * 1024;
    using FrameHandler = std::function<void(const char *frame, qsizetype length)>;

    explicit KissFrameCutter(FrameHandler handler) : m_handler(std::move(handler)) {}

    void feed(const char *data, qsizetype size);
    // The stream broke off: the frame in hand is forgotten, and the next
    // bytes are read as a new stream.
    void restart();

    qsizetype droppedFrames() const { return m_dropped; }
    // Bytes of the frame in hand, for seeing that nothing piles up.
    qsizetype bytesHeld() const { return m_open.size(); }

private:
    friend class KissRule;   // tells the frame's bytes as they come
    void piece(const unsigned char *begin, const unsigned char *end, const unsigned char *firstFesc);
    void ended(const unsigned char *begin, const unsigned char *end, const unsigned char *firstFesc);
    bool tooLong(qsizetype more) const { return m_open.size() + more > MaxFrameLength; }
    void drop();

    FrameHandler m_handler;
    KissRule m_rule;
    QByteArray m_open;         // the unfinished frame's bytes so far
    bool m_skipping = false;   // the frame in hand is too long: wait for its end
    qsizetype m_dropped = 0;
};
