#pragma once

#include <QByteArray>

#include <functional>

// Makes a long output on two threads at once: blocks 0, 2, 4... on the
// caller's, 1, 3, 5... on a helper, each into a buffer of its own, and hands
// them to `write` in order. Stops at the first write that fails, and says
// whether all were written. `make` is called on both threads, so it may only
// read what is shared.
bool WriteBlocksInOrder(int blocks, const std::function<void(int block, QByteArray &out)> &make,
                        const std::function<bool(const QByteArray &block)> &write);
