#pragma once

#include <QString>

struct DecoderState;

// KISS special bytes.
constexpr unsigned char Fend = 0xC0;
constexpr unsigned char Fesc = 0xDB;
constexpr unsigned char Tfend = 0xDC;
constexpr unsigned char Tfesc = 0xDD;

// Cuts a byte stream into KISS frames and hands each finished frame to the
// decoding state. Feed it blocks of any size, then finish() at the end of the
// file.
class KissFramer
{
public:
    explicit KissFramer(DecoderState &state) : m_state(state) {}

    void feed(const unsigned char *data, size_t size);
    void finish();

private:
    void collect(const unsigned char *p, const unsigned char *end, bool closed);
    void endFrame();

    DecoderState &m_state;
    bool m_seenFend = false;
    bool m_pendingEscape = false;
    const unsigned char *m_blockEnd = nullptr;
    const unsigned char *m_nextFesc = nullptr;   // next FESC in the block, or its end
};

// Decodes one log file into the state. False when it cannot be opened; then
// nothing has changed and `error` says why.
bool DecodeKissFile(DecoderState &state, const QString &path, QString *error = nullptr);

// The same decoding over bytes in memory.
void DecodeKissBytes(DecoderState &state, const char *data, qsizetype size);
