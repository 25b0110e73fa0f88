#pragma once

// The wait before each new try of a source that failed: 1 s, doubling up to
// 30 s, and back to 1 s once a connection has proved good. A TNC that is
// away for the night is tried twice a minute, not hammered.
class RetryWait
{
public:
    static constexpr int FirstMs = 1000;
    static constexpr int LastMs = 30000;

    // The wait before the next try, the one after it growing.
    int next();
    // The wait the next call of next() returns.
    int peek() const { return m_nextMs; }
    void reset() { m_nextMs = FirstMs; }

private:
    int m_nextMs = FirstMs;
};
