#include "TempFolder.h"
#include "mail/MailingClaim.h"
#include "mail/SendLog.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <thread>

#include <unistd.h>

namespace {

const mail::MailingKey kKey{"/srv/clients.mdb", "office@example.com", "News", "abc"};

QString claimFolder(const testsupport::TempFolder& folder) {
    return QString::fromStdString(folder.path().string());
}

// The one claim file of `folder`.
QString claimFile(const QString& folder) {
    const QStringList files = QDir(folder).entryList({"running-*.lock"}, QDir::Files);
    return files.size() == 1 ? folder + '/' + files[0] : QString();
}

std::string refusalOf(const QString& folder) {
    try {
        mail::MailingClaim second(folder, kKey);
    } catch (const mail::MailingAlreadyRunning& e) {
        return e.what();
    }
    return "not refused";
}

TEST(MailingClaim, ASecondClaimIsRefusedNamingTheHolderAndTheLastOneEndedFreesIt) {
    testsupport::TempFolder folder;
    const QString path = claimFolder(folder);
    {
        mail::MailingClaim first(path, kKey);
        EXPECT_NE(refusalOf(path).find("already being sent by process " +
                                       std::to_string(::getpid()) + ", started "),
                  std::string::npos)
            << refusalOf(path);
    }
    EXPECT_TRUE(claimFile(path).isEmpty()) << "the holder removes its file";
    EXPECT_EQ(refusalOf(path), "not refused");
}

// A run refused in the moment between the holder's lock and its writing of who it is still
// names the holder, instead of "process , started ?".
TEST(MailingClaim, ARefusalWhileTheHolderHasNotYetWrittenItsNameWaitsForIt) {
    testsupport::TempFolder folder;
    const QString path = claimFolder(folder);
    mail::MailingClaim first(path, kKey);
    QFile file(claimFile(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(0));
    std::thread holder([&file] {
        ::usleep(200000);
        file.write("4242\n2027-01-03T10:00:00\n");
        file.flush();
    });
    const std::string refusal = refusalOf(path);
    holder.join();
    EXPECT_NE(refusal.find("already being sent by process 4242, started 2027-01-03T10:00:00."),
              std::string::npos)
        << refusal;
}

}  // namespace
