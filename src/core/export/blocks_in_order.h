#pragma once

#include <QByteArray>

#include <functional>

// Makes a long output on every core at once: each thread takes the next
// block as it finishes one and makes it into a buffer of its own, and the
// blocks are handed to `write` in order, on the caller's thread. Stops at the
// first write that fails, and says whether all were written. `make` is called
// on several threads at once, so it may only read what is shared.
bool WriteBlocksInOrder(int blocks, const std::function<void(int block, QByteArray &out)> &make,
                        const std::function<bool(const QByteArray &block)> &write);
