#pragma once

#include <utility>

// "Say it once, say when it heals": a fault that lasts is said the first
// time it is raised, and its end only if it was said.
class SaidOnceLatch
{
public:
    // True the first time: the fault is news.
    bool raise() { return !std::exchange(m_raised, true); }
    // True when it was raised: the healing is news.
    bool clear() { return std::exchange(m_raised, false); }
    bool isRaised() const { return m_raised; }

private:
    bool m_raised = false;
};
