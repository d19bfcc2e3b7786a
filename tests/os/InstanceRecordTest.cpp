#include "platform/os/InstanceRecord.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <climits>
#include <memory>
#include <vector>

namespace {

using Outcome = os::InstanceRecord::Outcome;

// A record name of the test's own, so that tests never meet each other or a real program.
class InstanceRecordTest : public ::testing::Test {
protected:
    void TearDown() override { shm_unlink(name.c_str()); }

    bool exists() const { return QFile::exists(QString::fromStdString("/dev/shm" + name)); }

    os::InstanceValues peek() const {
        os::InstanceValues values;
        EXPECT_TRUE(os::InstanceRecord::peek(name, &values)) << "the record should be held";
        return values;
    }

    std::string name = "/tessaly-test-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
};

TEST_F(InstanceRecordTest, FirstStartCreatesTheRecord) {
    os::InstanceRecord first(name);
    const auto result = first.start(101, 1);
    EXPECT_EQ(result.outcome, Outcome::Created);
    EXPECT_TRUE(first.admitted());
    EXPECT_EQ(peek().windowHandle, 101);
    EXPECT_EQ(peek().runCount, 1);
}

TEST_F(InstanceRecordTest, StartBeyondTheLimitIsRefusedAndChangesNothing) {
    os::InstanceRecord first(name);
    first.start(101, 1);
    {
        os::InstanceRecord second(name);
        const auto result = second.start(202, 1);
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_FALSE(second.admitted());
        EXPECT_EQ(result.values.windowHandle, 101) << "the instance to bring forward";
        second.release();
    }
    EXPECT_EQ(peek().windowHandle, 101);
    EXPECT_EQ(peek().runCount, 1);
}

TEST_F(InstanceRecordTest, RecordEndsWithItsLastHolder) {
    {
        os::InstanceRecord first(name);
        first.start(101, 1);
        EXPECT_TRUE(exists());
    }
    EXPECT_FALSE(exists());
    os::InstanceValues values;
    EXPECT_FALSE(os::InstanceRecord::peek(name, &values));
    os::InstanceRecord again(name);
    EXPECT_EQ(again.start(303, 1).outcome, Outcome::Created);
    EXPECT_EQ(peek().runCount, 1);
}

TEST_F(InstanceRecordTest, LeftOverObjectWithoutHolderCountsAsNoRecord) {
    // An object whose holders were all killed: its count is stale, nobody holds it.
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const char stale[8] = {7, 0, 0, 0, 5, 0, 0, 0};
    ASSERT_EQ(write(fd, stale, sizeof stale), 8);
    close(fd);
    os::InstanceRecord fresh(name);
    const auto result = fresh.start(404, 1);
    EXPECT_EQ(result.outcome, Outcome::Created);
    EXPECT_EQ(peek().windowHandle, 404);
    EXPECT_EQ(peek().runCount, 1);
}

TEST_F(InstanceRecordTest, RecordStillHeldWithCountZeroAdmitsTheNextStart) {
    auto admittedOne = std::make_unique<os::InstanceRecord>(name);
    admittedOne->start(101, 1);
    os::InstanceRecord refused(name);  // holds the record, like a refused start still ending
    EXPECT_EQ(refused.start(202, 1).outcome, Outcome::Refused);
    admittedOne.reset();
    EXPECT_EQ(peek().runCount, 0);
    os::InstanceRecord next(name);
    const auto result = next.start(303, 1);
    EXPECT_EQ(result.outcome, Outcome::Admitted);
    EXPECT_EQ(peek().windowHandle, 303);
    EXPECT_EQ(peek().runCount, 1);
}

TEST_F(InstanceRecordTest, LimitAboveOneAdmitsUpToTheLimit) {
    std::vector<std::unique_ptr<os::InstanceRecord>> running;
    const Outcome expected[] = {Outcome::Created, Outcome::Admitted, Outcome::Admitted,
                                Outcome::Refused, Outcome::Refused};
    for (int i = 0; i < 5; ++i) {
        running.push_back(std::make_unique<os::InstanceRecord>(name));
        const auto result = running.back()->start(100 + i, 3);
        EXPECT_EQ(result.outcome, expected[i]) << "start " << i;
        EXPECT_EQ(result.values.windowHandle, std::min(i, 2) + 100) << "start " << i;
    }
    EXPECT_EQ(peek().runCount, 3);
    running[1].reset();  // one admitted instance ends: room for one more
    EXPECT_EQ(peek().runCount, 2);
    os::InstanceRecord late(name);
    EXPECT_EQ(late.start(900, 3).outcome, Outcome::Admitted);
    EXPECT_EQ(peek().windowHandle, 900);
    running[3].reset();  // a refused one ends: no count changes
    EXPECT_EQ(peek().runCount, 3);
}

TEST(InstanceRecordName, IsThePathWithoutSeparatorsAndTheUser) {
    EXPECT_EQ(os::recordNameFor(QStringLiteral("/opt/Tessaly App/bin/tessaly"), 1000),
              "/optTessaly Appbintessaly@1000");
    EXPECT_NE(os::recordNameFor(QStringLiteral("/opt/a/tessaly"), 1000),
              os::recordNameFor(QStringLiteral("/opt/A/tessaly"), 1000))
        << "letter case counts";
    EXPECT_NE(os::recordNameFor(QStringLiteral("/opt/a/tessaly"), 1000),
              os::recordNameFor(QStringLiteral("/opt/a/tessaly"), 1001));
    const QString deep = QStringLiteral("/very-long-folder-name").repeated(20) + "/tessaly";
    const std::string longName = os::recordNameFor(deep, 1000);
    EXPECT_EQ(longName.size(), static_cast<size_t>(NAME_MAX) + 1);
    EXPECT_EQ(longName.find('/', 1), std::string::npos);
    EXPECT_NE(longName, os::recordNameFor(deep + "2", 1000)) << "the hash tells them apart";
    // Names that fit are usable by shm_open as they are.
    const std::string usable = os::recordNameFor(deep, getuid());
    const int fd = shm_open(usable.c_str(), O_RDWR | O_CREAT, 0600);
    EXPECT_GE(fd, 0);
    close(fd);
    shm_unlink(usable.c_str());
}

// Several processes, started together, each take part in the record.
class ProbeProcesses : public InstanceRecordTest {
protected:
    QProcess* launch(int window, int max, const char* mode) {
        auto* probe = new QProcess();
        probes.emplace_back(probe);
        probe->start(QStringLiteral(INSTANCE_PROBE),
                     {QString::fromStdString(name), QString::number(window), QString::number(max),
                      QString::fromLatin1(mode)});
        return probe;
    }
    static QByteArray firstLine(QProcess* probe) {
        for (int waits = 0; waits < 100 && !probe->canReadLine(); ++waits) {
            probe->waitForReadyRead(100);
        }
        return probe->readLine().trimmed();
    }
    void TearDown() override {
        for (auto& probe : probes) {
            probe->closeWriteChannel();
            if (!probe->waitForFinished(10000)) {
                probe->kill();
                probe->waitForFinished(1000);
            }
        }
        InstanceRecordTest::TearDown();
    }
    std::vector<std::unique_ptr<QProcess>> probes;
};

TEST_F(ProbeProcesses, ManyStartsAtOnceLoseNoUpdate) {
    constexpr int kProcesses = 16;
    for (int i = 0; i < kProcesses; ++i) {
        launch(1000 + i, 1000, "hold");
    }
    int created = 0;
    for (auto& probe : probes) {
        const QByteArray line = firstLine(probe.get());
        ASSERT_FALSE(line.isEmpty()) << probe->readAllStandardError().toStdString();
        created += line.startsWith("created") ? 1 : 0;
        EXPECT_FALSE(line.startsWith("refused")) << line.toStdString();
    }
    EXPECT_EQ(created, 1) << "exactly one process starts the record";
    EXPECT_EQ(peek().runCount, kProcesses);
    for (auto& probe : probes) {
        probe->closeWriteChannel();
        ASSERT_TRUE(probe->waitForFinished(10000));
        EXPECT_EQ(probe->exitCode(), 0);
    }
    EXPECT_FALSE(exists()) << "the last holder removes the record";
}

TEST_F(ProbeProcesses, StartsAndEndsInterleavedKeepTheCount) {
    os::InstanceRecord resident(name);
    resident.start(1, 1000);
    constexpr int kProcesses = 24;
    for (int i = 0; i < kProcesses; ++i) {
        launch(2000 + i, 1000, "release");
    }
    for (auto& probe : probes) {
        ASSERT_TRUE(probe->waitForFinished(10000));
        EXPECT_EQ(probe->exitCode(), 0) << probe->readAllStandardError().toStdString();
    }
    EXPECT_EQ(peek().runCount, 1);
}

TEST_F(ProbeProcesses, KilledHolderNoLongerHoldsTheRecord) {
    QProcess* holder = launch(77, 1, "hold");
    ASSERT_TRUE(firstLine(holder).startsWith("created"));
    os::InstanceRecord refused(name);
    EXPECT_EQ(refused.start(88, 1).outcome, Outcome::Refused);
    refused.release();
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(10000));
    // The count stays one too high while someone holds the record; with no holder left the
    // next start is a first start again.
    os::InstanceRecord next(name);
    EXPECT_EQ(next.start(99, 1).outcome, Outcome::Created);
}

}  // namespace
