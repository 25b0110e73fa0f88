/*
 * Answers the smallest and largest byte of any run, with their positions, without scanning the
 * whole run. Level 0 blocks each sum up Fan bytes, and each higher level sums up Fan blocks of the
 * level below. extend builds only whole blocks. rangeAt scans the two ragged ends of a run at each
 * level and passes the whole blocks between them up a level. reset must come first; after the
 * bytes grow, call extend, and after they change, call changedFrom.
 */
#include "min_max_pyramid.h"

#include <algorithm>

namespace {
void take(ByteRange &into, unsigned char low, qsizetype lowAt, unsigned char high, qsizetype highAt)
{
    // lowAt below 0 marks an empty range, so the first item always wins. On equal values the
    // smaller index wins, which keeps the first of equal values whatever order the parts are
    // scanned in.
    if (into.lowAt < 0 || low < into.low || (low == into.low && lowAt < into.lowAt)) {
        into.low = low;
        into.lowAt = lowAt;
    }
    if (into.highAt < 0 || high > into.high || (high == into.high && highAt < into.highAt)) {
        into.high = high;
        into.highAt = highAt;
    }
}
}

void MinMaxPyramid::reset(const std::vector<unsigned char> *bytes)
{
    m_bytes = bytes;
    m_levels.clear();
    extend();
}

qsizetype MinMaxPyramid::itemsBelow(size_t level) const
{
    // Items of level n are the blocks of level n - 1; level 0 counts bytes.
    return level == 0 ? qsizetype(m_bytes->size()) : qsizetype(m_levels[level - 1].size());
}

void MinMaxPyramid::extend()
{
    if (!m_bytes)
        return;
    // A level is built only while the one below it has more than Fan items: 16 bytes give no
    // blocks, while 300 bytes give 18 level-0 blocks and then one level-1 block.
    for (size_t level = 0; itemsBelow(level) > Fan; ++level) {
        if (m_levels.size() == level)
            m_levels.emplace_back();
        extendLevel(level);
    }
}

void MinMaxPyramid::changedFrom(qsizetype first)
{
    // Only blocks wholly before `first` stay: with first 40, level 0 keeps blocks 0 and 1 (bytes 0
    // to 31) and level 1 keeps none. extend then makes the rest again.
    qsizetype items = first;   // unchanged items of the level below
    for (std::vector<Block> &blocks : m_levels) {
        items /= Fan;
        if (qsizetype(blocks.size()) > items)
            blocks.resize(size_t(items));
    }
    extend();
}

// Only whole blocks: the ragged end is scanned below at each query.
void MinMaxPyramid::extendLevel(size_t level)
{
    std::vector<Block> &blocks = m_levels[level];
    // Starts after the blocks already made, so growth adds only the new whole blocks; a partial
    // group waits until it fills.
    const qsizetype whole = itemsBelow(level) / Fan;
    for (qsizetype b = qsizetype(blocks.size()); b < whole; ++b) {
        ByteRange range;
        if (level == 0)
            scanBytes(b * Fan, (b + 1) * Fan, range);
        else
            scanBlocks(level - 1, b * Fan, (b + 1) * Fan, range);
        // Byte positions are stored as quint32, so the indices must fit in 32 bits.
        blocks.push_back(Block{range.low, range.high, quint32(range.lowAt), quint32(range.highAt)});
    }
}

void MinMaxPyramid::scanBytes(qsizetype first, qsizetype last, ByteRange &into) const
{
    const unsigned char *bytes = m_bytes->data();
    for (qsizetype i = first; i < last; ++i)
        take(into, bytes[i], i, bytes[i], i);
}

void MinMaxPyramid::scanBlocks(size_t level, qsizetype first, qsizetype last, ByteRange &into) const
{
    const std::vector<Block> &blocks = m_levels[level];
    for (qsizetype b = first; b < last; ++b)
        take(into, blocks[size_t(b)].low, blocks[size_t(b)].lowAt, blocks[size_t(b)].high, blocks[size_t(b)].highAt);
}

// [first, last) in items of `level` (level 0: bytes, level n: blocks of level n - 1).
void MinMaxPyramid::rangeAt(size_t level, qsizetype first, qsizetype last, ByteRange &into) const
{
    const auto scan = [&](qsizetype from, qsizetype to) {
        if (level == 0)
            scanBytes(from, to, into);
        else
            scanBlocks(level - 1, from, to, into);
    };
    const qsizetype blocksMade = level < m_levels.size() ? qsizetype(m_levels[level].size()) : 0;
    // Whole blocks run from the first block boundary at or after `first` to the last one at or
    // before `last`, limited to the blocks made. For example, first 5 and last 100 give blocks 1
    // to 5 (bytes 16 to 95), while bytes 5 to 15 and 96 to 99 are scanned here.
    const qsizetype firstBlock = (first + Fan - 1) / Fan;
    const qsizetype endBlock = std::min(last / Fan, blocksMade);
    // No whole block lies inside the run, as for short runs or at the top level, so the run is
    // scanned item by item.
    if (firstBlock >= endBlock) {
        scan(first, last);
        return;
    }
    scan(first, firstBlock * Fan);
    // The order of the three parts does not change the result, because take settles equal values
    // by index.
    rangeAt(level + 1, firstBlock, endBlock, into);
    scan(endBlock * Fan, last);
}

ByteRange MinMaxPyramid::range(qsizetype first, qsizetype last) const
{
    ByteRange range;
    if (!m_bytes)
        return range;
    // Clamped to the bytes; an empty or reversed run returns lowAt -1.
    first = std::max<qsizetype>(first, 0);
    last = std::min<qsizetype>(last, qsizetype(m_bytes->size()));
    if (first < last)
        rangeAt(0, first, last, range);
    return range;
}
