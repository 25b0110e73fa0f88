#pragma once

#include <QtGlobal>

#include <vector>

// The smallest and largest of a run of bytes, and where they stand (the
// first of equal values).
struct ByteRange
{
    unsigned char low = 0, high = 0;
    qsizetype lowAt = -1, highAt = -1;   // -1: the run was empty
};

// Smallest and largest of any run of a byte sequence in a few hundred steps,
// whatever its length: each level holds the range of Fan items of the level
// below, so a run is its two ragged ends at each level plus whole blocks
// above. It costs about 2/Fan of the bytes, and grows at the end as they do.
class MinMaxPyramid
{
public:
    static constexpr qsizetype Fan = 16;

    // The bytes it ranges over; they must outlive it and only ever grow at
    // the end, after which extend() is called.
    void reset(const std::vector<unsigned char> *bytes);
    void extend();
    // The bytes from `first` on changed (and may have grown): the blocks
    // over them are made again.
    void changedFrom(qsizetype first);
    ByteRange range(qsizetype first, qsizetype last) const;   // [first, last)

private:
    struct Block
    {
        unsigned char low, high;
        quint32 lowAt, highAt;   // index in the bytes
    };
    void extendLevel(size_t level);
    void scanBytes(qsizetype first, qsizetype last, ByteRange &into) const;
    void scanBlocks(size_t level, qsizetype first, qsizetype last, ByteRange &into) const;
    void rangeAt(size_t level, qsizetype first, qsizetype last, ByteRange &into) const;
    qsizetype itemsBelow(size_t level) const;

    const std::vector<unsigned char> *m_bytes = nullptr;
    std::vector<std::vector<Block>> m_levels;   // level 0: blocks of Fan bytes
};
