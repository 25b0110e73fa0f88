#include "export/blocks_in_order.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

class TestBlocksInOrder : public QObject
{
    Q_OBJECT

private slots:
    void blocks_writtenOnceInOrder_data();
    void blocks_writtenOnceInOrder();
    void failedWrite_stopsTheRest();
};

namespace {
// Some blocks take longer to make than others, so that threads finish them
// out of order and run ahead of the writer.
void makeSlowly(int block, QByteArray &out)
{
    if (block % 7 == 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    out = QByteArray::number(block) + ';';
}
}

void TestBlocksInOrder::blocks_writtenOnceInOrder_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addRow("none") << 0;
    QTest::addRow("one") << 1;
    QTest::addRow("two") << 2;
    QTest::addRow("more than the threads hold at once") << 300;
}

void TestBlocksInOrder::blocks_writtenOnceInOrder()
{
    QFETCH(int, blocks);
    std::vector<std::atomic<int>> made(static_cast<size_t>(blocks));
    QByteArray written;
    const bool ok = WriteBlocksInOrder(
        blocks,
        [&](int block, QByteArray &out) {
            ++made[size_t(block)];
            makeSlowly(block, out);
        },
        [&](const QByteArray &block) {
            written += block;
            return true;
        });
    QVERIFY(ok);
    QByteArray expected;
    for (int block = 0; block < blocks; ++block) {
        expected += QByteArray::number(block) + ';';
        QCOMPARE(made[size_t(block)].load(), 1);
    }
    QCOMPARE(written, expected);
}

// A full disk: what comes after the failed block is neither written nor, past
// what was under way, made; and the call returns.
void TestBlocksInOrder::failedWrite_stopsTheRest()
{
    std::atomic<int> madeCount{0};
    QByteArrayList written;
    const bool ok = WriteBlocksInOrder(
        1000,
        [&](int block, QByteArray &out) {
            ++madeCount;
            makeSlowly(block, out);
        },
        [&](const QByteArray &block) {
            written << block;
            return written.size() < 38;
        });
    QVERIFY(!ok);
    QCOMPARE(written.size(), 38);
    QCOMPARE(written.last(), QByteArray("37;"));
    QVERIFY2(madeCount < 100, qPrintable(QString::number(madeCount)));
}

QTEST_GUILESS_MAIN(TestBlocksInOrder)
#include "tst_blocks_in_order.moc"
