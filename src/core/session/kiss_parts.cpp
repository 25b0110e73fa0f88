#include "kiss_parts.h"

#include "beacon/beacon_store.h"
#include "kiss/frame_log.h"
#include "kiss/kiss_region.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

qint64 ReadFileAt(QFile &file, qint64 offset, unsigned char *to, qint64 size)
{
    qint64 got = 0;
#ifdef Q_OS_UNIX
    // pread: parts of one file read at once, each from its own offset.
    for (ssize_t n; got < size; got += n) {
        n = pread(file.handle(), to + got, size_t(size - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            n = 0;
        else if (n < 0)
            return -1;
        else if (n == 0)
            break;
    }
#else
    if (!file.seek(offset))
        return -1;
    for (qint64 n; got < size; got += n) {
        n = file.read(reinterpret_cast<char *>(to) + got, size - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
    }
#endif
    return got;
}

qint64 ReadInParts(QFile &file, unsigned char *to, qint64 size, int parts)
{
#ifndef Q_OS_UNIX
    parts = 1;   // one file position to share
#endif
    std::vector<qint64> got(size_t(std::max(parts, 1)));
    std::vector<std::thread> readers;
    const auto readPart = [&](int part) {
        const qint64 from = size * part / parts;
        const qint64 length = size * (part + 1) / parts - from;
        got[size_t(part)] = std::max<qint64>(0, ReadFileAt(file, from, to + from, length));
    };
    for (int part = 1; part < parts; ++part)
        readers.emplace_back(readPart, part);
    readPart(0);
    for (std::thread &reader : readers)
        reader.join();
    qint64 whole = 0;
    for (int part = 0; part < parts; ++part) {
        whole += got[size_t(part)];
        if (whole < size * (part + 1) / parts)
            break;
    }
    return whole;
}

void SortKissRegion(unsigned char *begin, unsigned char *end, FrameLog &frames, BeaconStore &beacons,
                    const std::optional<BeaconSource> &source, SortState &state)
{
    FrameSorter sorter(frames, beacons, source, state);
    FrameKissRegion(begin, end, frames, sorter);
    state = sorter.sorted();
}

namespace {
// A part after the first: frames and beacons of its own, numbered from 0,
// until they are added to the log's.
struct LaterPart
{
    LaterPart(unsigned char *from, unsigned char *to) : begin(from), end(to) {}

    unsigned char *begin;
    unsigned char *end;
    FrameLog frames;
    BeaconStore beacons{frames};
    SortState state;
};

// Where each part starts: the first FEND at or after its cut, if that lies
// beyond the start of the part before.
std::vector<unsigned char *> partStarts(unsigned char *begin, unsigned char *end,
                                        const std::vector<unsigned char *> &cuts)
{
    std::vector<unsigned char *> starts;
    for (unsigned char *cut : cuts) {
        unsigned char *from = std::max(cut, starts.empty() ? begin + 1 : starts.back() + 1);
        if (from >= end)
            break;
        auto *fend = static_cast<unsigned char *>(std::memchr(from, Fend, size_t(end - from)));
        if (!fend)
            break;
        starts.push_back(fend);
    }
    return starts;
}
}

void SortKissInParts(unsigned char *begin, unsigned char *end, const std::vector<unsigned char *> &cuts,
                     FrameLog &frames, BeaconStore &beacons, const std::optional<BeaconSource> &source,
                     SortState &state)
{
    const std::vector<unsigned char *> starts = partStarts(begin, end, cuts);
    if (starts.empty()) {
        SortKissRegion(begin, end, frames, beacons, source, state);
        return;
    }
    // Each part but the last ends with the FEND that opens the next.
    std::vector<std::unique_ptr<LaterPart>> later;
    for (size_t i = 0; i < starts.size(); ++i)
        later.push_back(std::make_unique<LaterPart>(starts[i], i + 1 < starts.size() ? starts[i + 1] + 1 : end));
    std::vector<std::thread> workers;
    for (const auto &part : later) {
        workers.emplace_back([&source, p = part.get()] {
            SortKissRegion(p->begin, p->end, p->frames, p->beacons, source, p->state);
        });
    }
    SortKissRegion(begin, starts.front() + 1, frames, beacons, source, state);
    for (std::thread &worker : workers)
        worker.join();

    // The frames and the beacons of a part are added side by side: each is a
    // copy into fresh memory.
    for (const auto &part : later) {
        const qsizetype offset = frames.count();
        std::thread framesMover([&frames, p = part.get()] { frames.takeFrames(p->frames); });
        beacons.takePart(part->beacons, offset, state.stampFrame);
        framesMover.join();
        if (part->state.stampFrame >= 0)
            state.stampFrame = part->state.stampFrame + offset;
        state.stampCount += part->state.stampCount;
        state.brokenEscapeFrames += part->state.brokenEscapeFrames;
    }
}
