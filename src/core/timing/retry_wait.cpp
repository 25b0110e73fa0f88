/*
 * Doubles the wait on each call, up to LastMs.
 */
#include "retry_wait.h"

#include <algorithm>

int RetryWait::next()
{
    const int wait = m_nextMs;
    // Calls return 1000, 2000, 4000, 8000, 16000, then 30000 every time.
    m_nextMs = std::min(m_nextMs * 2, LastMs);
    return wait;
}
