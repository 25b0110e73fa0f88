#pragma once

#include "test_files.h"

#include "live_decoder.h"
#include "stream_recorder.h"

#include "session/decode_session.h"

#include <QTemporaryDir>
#include <QTest>

// What a test of a live source needs beside the source: a recording folder,
// the session, the recorder and the one processing path, which the source
// is attached to.
struct ReceptionFixture
{
    QTemporaryDir dir;
    DecodeSession session;
    StreamRecorder recorder{dir.path()};
    LiveDecoder decoder{session, &recorder};

    bool waitForBeacons(int count, int timeoutMs = 30000) const
    {
        return QTest::qWaitFor([&] { return session.beacons().BeaconCount() >= count; }, timeoutMs);
    }
    QByteArray recording() const { return FileBytes(recorder.currentPath()); }
};
