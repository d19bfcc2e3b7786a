#include "TestMessages.h"

#include "DelayProxy.h"
#include "PeerProcess.h"
#include "SmtpPeers.h"
#include "TestPki.h"
#include "platform/net/AttachmentCache.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

using net::MailMessage;
using net::SmtpClient;

// A file too large for the attachment cache, so that it is encoded while it is written.
QString writeLargeFile(const QTemporaryDir& dir, qint64 size) {
    const QString path = dir.path() + "/archive.bin";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    const QByteArray block = testmessages::binaryBytes(1 << 20);
    // The last write is cut to the bytes still left, so the file gets exactly `size` bytes even
    // when that is no multiple of the block.
    for (qint64 left = size; left > 0; left -= block.size())
        file.write(block.left(static_cast<int>(std::min<qint64>(left, block.size()))));
    return path;
}

// A file that cannot be opened gives the same empty array as an empty file, so the caller checks
// the size before comparing contents.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The message text carried by the BDAT chunks of `record`; `chunks` counts them, and `last`
// tells whether the last one said LAST.
QByteArray chunkedText(const QByteArray& record, int& chunks, bool& last) {
    QByteArray text;
    chunks = 0;
    last = false;
    // Without a match indexOf() gives -1, so `at` becomes 1 and the loop's `at >= 2` ends the
    // search at once.
    qsizetype at = record.indexOf("\r\nBDAT ") + 2;
    while (at >= 2 && record.mid(at, 5) == "BDAT " && !last) {
        const qsizetype end = record.indexOf("\r\n", at);
        // "BDAT 1000 LAST" gives the words "1000" and "LAST"; a chunk that is not the last has the
        // size alone.
        const QList<QByteArray> words = record.mid(at + 5, end - at - 5).split(' ');
        const qsizetype size = words[0].toLongLong();
        text += record.mid(end + 2, size);
        last = words.size() > 1 && words[1] == "LAST";
        ++chunks;
        // The announced size leads to the next command, because the data itself may contain line
        // ends or the word BDAT. With `at` 100 and the line "BDAT 1000", `end` is 109, the data
        // starts at 111 and the next command is expected at 1111.
        at = end + 2 + size;
    }
    return text;
}

// Part 0 is the attachment, since attachments are written ahead of the text part.
QByteArray attachmentOf(const QString& messageFile) {
    const QJsonArray parts = testpeers::mimeSummary(messageFile)["parts"].toArray();
    return QByteArray::fromBase64(parts[0].toObject()["payload_base64"].toString().toLatin1());
}

class LargeAttachmentTest : public ::testing::Test {
protected:
    void SetUp() override { net::AttachmentCache::clear(); }

    void send(int port, const QString& attachment) {
        SmtpClient client;
        client.setHost("127.0.0.1");
        client.setPort(port);
        client.connect();
        MailMessage m;
        testmessages::address(m, "ann@example.com", "bob@example.org");
        m.setContentType("Multipart/Mixed");
        m.addAttachment(attachment);
        m.addTextPart("text/plain", "The archive is attached.");
        client.send(m);
        client.disconnect();
    }

    QTemporaryDir dir_;
};

// Python's parser reads back the file exactly, whether it went in DATA or in several BDAT
// chunks (the encoder's chunks do not end on Base64 line ends).
TEST_F(LargeAttachmentTest, StreamedAttachmentArrivesWholeThroughDataAndThroughChunks) {
    const QString path = writeLargeFile(dir_, net::AttachmentCache::kLargestCachedFile + 12345);
    const QByteArray original = fileBytes(path);
    ASSERT_GT(original.size(), net::AttachmentCache::kLargestCachedFile);

    testpeers::AiosmtpdPeer aiosmtpd;
    QString error;
    ASSERT_TRUE(aiosmtpd.start(&error)) << error.toStdString();
    send(aiosmtpd.port(), path);
    ASSERT_EQ(aiosmtpd.messageFiles().size(), 1);
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two arrays of several
    // megabytes.
    EXPECT_TRUE(attachmentOf(aiosmtpd.messageFiles()[0]) == original);

    // Announcing CHUNKING in the EHLO reply is what lets the client choose BDAT over DATA.
    testpeers::ScriptedPeer chunking(
        R"({"replies": {"EHLO": "250-peer\n250-PIPELINING\n250 CHUNKING"}})");
    ASSERT_TRUE(chunking.start(&error)) << error.toStdString();
    send(chunking.port(), path);
    int chunks = 0;
    bool last = false;
    const QByteArray text = chunkedText(chunking.record(), chunks, last);
    EXPECT_GT(chunks, 1);
    EXPECT_TRUE(last);
    const QString received = testmessages::writeFile(dir_, "chunked.eml", text);
    EXPECT_TRUE(attachmentOf(received) == original);
}

// Over a slow uplink a large message is on its way far longer than the time limit (here 1 s,
// the message about 6 s): it fails only when nothing has moved for the limit, whether the
// bytes wait in our writes or, written, still leave the socket's buffer before the reply can
// come. Over plain TCP and over TLS, whose writes go record by record.
TEST_F(LargeAttachmentTest, ALargeMessageOverASlowLinkIsSentWhileItsBytesKeepMoving) {
    constexpr long kUplinkBytesPerSecond = 700 * 1000;
    constexpr int kIdleLimitMs = 1000;
    const QString path = writeLargeFile(dir_, 3 << 20);
    const QByteArray original = fileBytes(path);
    QString error;
    const testpeers::TestPki& pki = testpeers::TestPki::get(&error);
    ASSERT_FALSE(pki.caCertificate.isEmpty()) << error.toStdString();
    SmtpClient::addTrustedCaFile(pki.caCertificate);
    using Tls = testpeers::AiosmtpdPeer::Tls;
    for (const Tls tls : {Tls::None, Tls::Implicit}) {
        SCOPED_TRACE(tls == Tls::None ? "plain" : "TLS");
        testpeers::AiosmtpdPeer peer(tls);
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
        DelayProxy link(peer.port(), 0, kUplinkBytesPerSecond);
        SmtpClient client;
        client.setHost(tls == Tls::None ? "127.0.0.1" : "localhost");
        client.setPort(link.port());
        client.setUseTls(tls == Tls::Implicit);
        client.setReplyTimeoutMs(kIdleLimitMs);
        MailMessage m;
        testmessages::address(m, "ann@example.com", "bob@example.org");
        m.setContentType("Multipart/Mixed");
        m.addAttachment(path);
        m.addTextPart("text/plain", "The archive is attached.");
        QElapsedTimer onTheWay;
        onTheWay.start();
        client.connect();
        client.send(m);
        EXPECT_GT(onTheWay.elapsed(), 4 * kIdleLimitMs);  // the link was as slow as meant
        client.disconnect();
        ASSERT_EQ(peer.messageFiles().size(), 1);
        EXPECT_TRUE(attachmentOf(peer.messageFiles()[0]) == original);
    }
}

// Gives the number of kilobytes in the line that starts with `field`, or -1 if there is none. From
// "VmRSS:   1234 kB" the part behind the field is trimmed to "1234 kB" and its first word, 1234,
// is returned.
long long statusKb(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ')[0].toLongLong();
    }
    return -1;
}

// Encoded whole, a 64 MB file would need 87 MB of memory at once.
TEST_F(LargeAttachmentTest, LargeAttachmentIsNeverHeldEncodedInMemory) {
    const qint64 size = 64LL << 20;
    const QString path = writeLargeFile(dir_, size);
    testpeers::SinkPeer sink;
    QString error;
    if (!sink.start(&error)) GTEST_SKIP() << error.toStdString();
    {
        // Writing 5 here makes Linux set the peak resident size back to the current one, so
        // writing the big file above does not count. QFile buffers the byte, so the enclosing
        // block matters: closing the file at its end passes the byte on before the first reading.
        QFile clearRefs("/proc/self/clear_refs");
        ASSERT_TRUE(clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1)
            << "peak RSS cannot be reset";
    }
    const long long before = statusKb("VmRSS:");
    send(sink.port(), path);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory aside for a while, so the peak "
                    "measures its quarantine, not the sending";
#endif
    const long long peak = statusKb("VmHWM:");
    // Both readings are in kB, so the allowed growth is 65536 / 4 = 16384 kB, far below what the
    // whole encoded file would take.
    EXPECT_LT(peak - before, size / 1024 / 4)
        << "peak " << peak << " kB, before " << before << " kB";
}

}  // namespace
