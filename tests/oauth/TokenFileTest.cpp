// The token file: what it refuses, how it keeps several accounts, and the per-user setting
// that chooses it for the program.
#include "OAuthPeers.h"
#include "mail/OAuthAccounts.h"
#include "platform/oauth/TokenFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <random>

namespace {

using oauth::TokenFile;
using oauth::TokenFileError;

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string refusalOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const TokenFileError& e) {
        return e.what();
    }
    return "nothing refused";
}

class TokenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.filePath("state/tessaly");
        path_ = folder_ + "/sign-in-tokens.json";
    }

    QTemporaryDir dir_;
    QString folder_;
    QString path_;
};

TEST_F(TokenFileTest, KeepsEachAccountApartAndGoesWithTheLast) {
    TokenFile file(path_);
    file.checkUsable();
    EXPECT_EQ(modeOf(folder_), 0700u);
    EXPECT_FALSE(QFile::exists(path_)) << "checking made a file";
    file.storeRefreshToken("microsoft365", "ann@tenant.test", "rt-ann-1");
    file.storeRefreshToken("google", "ann@tenant.test", "rt-ann-google");
    file.storeRefreshToken("microsoft365", "bob@tenant.test", "rt-bob");
    file.storeRefreshToken("microsoft365", "ann@tenant.test", "rt-ann-2");  // rotated
    EXPECT_EQ(modeOf(path_), 0600u);
    EXPECT_EQ(file.refreshToken("microsoft365", "ann@tenant.test"), "rt-ann-2");
    EXPECT_EQ(file.refreshToken("google", "ann@tenant.test"), "rt-ann-google");
    EXPECT_EQ(file.refreshToken("microsoft365", "Ann@tenant.test"), std::nullopt);
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList{"sign-in-tokens.json"})
        << "a temporary file was left beside it";

    EXPECT_TRUE(file.forgetRefreshToken("microsoft365", "ann@tenant.test"));
    EXPECT_FALSE(file.forgetRefreshToken("microsoft365", "ann@tenant.test"));
    EXPECT_EQ(file.refreshToken("microsoft365", "bob@tenant.test"), "rt-bob");
    EXPECT_TRUE(file.forgetRefreshToken("microsoft365", "bob@tenant.test"));
    EXPECT_TRUE(file.forgetRefreshToken("google", "ann@tenant.test"));
    EXPECT_FALSE(QFile::exists(path_));
}

TEST_F(TokenFileTest, AFileOrFolderOthersCouldReachIsRefusedNamingItAndWhatToDo) {
    const std::string file = path_.toStdString();
    const std::string folder = folder_.toStdString();
    const struct {
        const char* name;
        std::function<void()> make;
        std::string says;
        bool readingRefused = true;  // reading needs no folder check: the file's own counts
    } cases[] = {
        {"readable by the group", [&] { ::chmod(QFile::encodeName(path_).constData(), 0640); },
         "The sign-in file " + file +
             " may be read or changed by other users (mode 0640). "
             "Make it private with chmod 600 " +
             file},
        {"writable by others", [&] { ::chmod(QFile::encodeName(path_).constData(), 0602); },
         "(mode 0602)"},
        {"a symbolic link",
         [&] {
             QFile::rename(path_, path_ + ".real");
             QFile::link(path_ + ".real", path_);
         },
         "The sign-in file " + file + " is a symbolic link; it is not followed."},
        {"a folder others may write to",
         [&] { ::chmod(QFile::encodeName(folder_).constData(), 0777); },
         "The folder " + folder + " of the sign-in file may be changed by other users", false},
        {"another user's file",
         [&] {
             if (::chown(QFile::encodeName(path_).constData(), 65534, 65534) != 0)
                 GTEST_SKIP() << "giving the file away needs root";
         },
         "The sign-in file " + file + " belongs to another user (uid 65534)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir_.filePath("state")).removeRecursively();
        TokenFile tokens(path_);
        tokens.storeRefreshToken("microsoft365", "ann@tenant.test", "rt-ann");
        c.make();
        if (::testing::Test::IsSkipped()) return;
        if (c.readingRefused) {
            const std::string refusal =
                refusalOf([&] { tokens.refreshToken("microsoft365", "ann@tenant.test"); });
            EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
        }
        for (const auto& call : std::initializer_list<std::function<void()>>{
                 [&] { tokens.storeRefreshToken("microsoft365", "ann@tenant.test", "rt-new"); },
                 [&] { tokens.checkUsable(); }}) {
            const std::string refusal = refusalOf(call);
            EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
        }
        ::chmod(QFile::encodeName(folder_).constData(), 0700);
    }
}

// A child process that stores `account`'s token `rounds` times (rt-<account>-<n>), then exits.
pid_t storeInAChild(const QString& path, const QString& account, int rounds) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    try {
        TokenFile file(path);
        for (int n = 1; n <= rounds; ++n)
            file.storeRefreshToken("microsoft365", account,
                                   QString("rt-%1-%2").arg(account).arg(n));
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

int exitOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TokenFileTest, TwoProcessesAtOnceLoseNeitherAccount) {
    TokenFile(path_).checkUsable();
    const pid_t ann = storeInAChild(path_, "ann", 200);
    const pid_t bob = storeInAChild(path_, "bob", 200);
    ASSERT_EQ(exitOf(ann), 0);
    ASSERT_EQ(exitOf(bob), 0);
    const TokenFile file(path_);
    EXPECT_EQ(file.refreshToken("microsoft365", "ann"), "rt-ann-200");
    EXPECT_EQ(file.refreshToken("microsoft365", "bob"), "rt-bob-200");
}

TEST_F(TokenFileTest, AWriterKilledAtAnyMomentLeavesTheLastWholeFile) {
    TokenFile(path_).storeRefreshToken("google", "kept", "rt-kept");
    std::mt19937 random(20270103);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const pid_t writer = storeInAChild(path_, "ann", 100000);
        ::usleep(useconds_t(std::uniform_int_distribution<int>(1000, 30000)(random)));
        ::kill(writer, SIGKILL);
        exitOf(writer);
        const TokenFile file(path_);
        EXPECT_EQ(file.refreshToken("google", "kept"), "rt-kept");
        const std::optional<QString> token = file.refreshToken("microsoft365", "ann");
        if (token) {
            EXPECT_TRUE(token->startsWith("rt-ann-")) << token->toStdString();
        }
        EXPECT_EQ(modeOf(path_), 0600u);
    }
    // What a killed writer left half-written beside the file goes with the next change.
    TokenFile(path_).storeRefreshToken("google", "kept", "rt-kept-2");
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden),
              QStringList{"sign-in-tokens.json"});
}

// The per-user setting chooses the file for the whole program; without it, the keyring.
class TokenStoreSettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = oauthtest::keyringMissing();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        QString error;
        ASSERT_TRUE(peers_.start(&error)) << error.toStdString();
    }
    void TearDown() override { setting({}); }

    static void setting(const QString& value) {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Tessaly", "Tessaly");
        if (value.isEmpty())
            settings.remove("OAuth/TokenStore");
        else
            settings.setValue("OAuth/TokenStore", value);
    }

    oauthtest::OAuthPeers peers_;
};

TEST_F(TokenStoreSettingTest, TokenStoreFileUnderOAuthKeepsTheSignInInTheFile) {
    const QString account = "setting@gmail.test";
    const QString file = TokenFile::defaultPath();
    setting("file");
    EXPECT_EQ(mail::tokenStorePlace(), "the file " + file);
    mail::signInWithBrowser(mail::OAuthProvider::Google, account, peers_.browser());
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_TRUE(mail::hasStoredSignIn(mail::OAuthProvider::Google, account));
    EXPECT_FALSE(mail::accessToken(mail::OAuthProvider::Google, account, true).isEmpty());

    setting({});
    EXPECT_EQ(mail::tokenStorePlace(), "the desktop keyring");
    EXPECT_FALSE(mail::hasStoredSignIn(mail::OAuthProvider::Google, account))
        << "the keyring holds what only the file should";

    setting("file");
    EXPECT_TRUE(mail::signOut(mail::OAuthProvider::Google, account));
    EXPECT_FALSE(QFile::exists(file));

    setting("wallet");
    try {
        mail::signInWithBrowser(mail::OAuthProvider::Google, account, peers_.browser());
        ADD_FAILURE() << "an unknown store was taken for one";
    } catch (const mail::TokenStoreUnusable& e) {
        EXPECT_NE(std::string(e.what()).find("is \"wallet\"; it takes keyring or file."),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(peers_.opened.size(), 1) << "the provider was asked with an unknown store";
}

}  // namespace
