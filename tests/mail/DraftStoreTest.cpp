// The composition window's draft file: private whatever the umask, replaced whole, and
// never read through or written through something planted at its place.

#include "mail/ComposeDraft.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

int modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return int(st.st_mode & 0777);
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mail::ComposeDraft sample() {
    return {"Neue Preise für [FULLNAME]",
            "Liebe Grüße\r\nZeile 2",
            {"/tmp/a, b.pdf", "/tmp/c"},
            30,
            {},
            true,
            "**Liebe** [FIRSTNAME]",
            "Büro <buero@example.com>"};
}

class DraftStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath("state/tessaly/draft.json"); }
    QTemporaryDir dir;
};

TEST_F(DraftStoreTest, KeepsEveryFieldPrivatelyWhateverTheUmask) {
    const mode_t before = ::umask(0);
    mail::DraftStore store(path());
    store.save(sample());
    ::umask(before);
    EXPECT_EQ(modeOf(path()), 0600);
    EXPECT_EQ(modeOf(dir.filePath("state/tessaly")), 0700);
    const auto kept = store.load();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->subject, sample().subject);
    EXPECT_EQ(kept->body, sample().body);
    EXPECT_EQ(kept->attachments, sample().attachments);
    EXPECT_EQ(kept->pacePerMinute, 30);
    EXPECT_EQ(kept->formatted, sample().formatted);
    EXPECT_EQ(kept->markdown, sample().markdown);
    EXPECT_EQ(kept->replyTo, sample().replyTo);
    EXPECT_LE(qAbs(kept->savedAt.secsTo(QDateTime::currentDateTime())), 5);
    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir.filePath("state/tessaly")).entryList(QDir::Files),
              QStringList{"draft.json"});
    store.clear();
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(QFile::exists(path()));
}

// A draft written before formatted bodies and Reply-To were kept reads as a plain mailing.
TEST_F(DraftStoreTest, AnEarlierDraftWithoutTheNewFieldsReadsAsAPlainMailing) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("state/tessaly")));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"version":1,"saved":"2027-01-01T09:00:00.000Z","subject":"Old","body":"b",)"
            R"("attachments":["/tmp/x"],"pace":3})");
    f.close();
    const auto kept = mail::DraftStore(path()).load();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->subject, "Old");
    EXPECT_EQ(kept->body, "b");
    EXPECT_TRUE(kept->markdown.isEmpty());
    EXPECT_TRUE(kept->replyTo.isEmpty());
    EXPECT_EQ(kept->attachments, QStringList{"/tmp/x"});
    EXPECT_FALSE(kept->formatted);
}

// A formatted body is kept as its Markdown with the choice of form; a draft written before
// formatted bodies existed (no such keys) still reads, as a plain-text one.
TEST_F(DraftStoreTest, KeepsAFormattedBodyAndReadsADraftFromBeforeThem) {
    mail::DraftStore store(path());
    mail::ComposeDraft formatted = sample();
    formatted.formatted = true;
    formatted.markdown = "Dear **[FIRSTNAME]**,\n\n- one\n- [site](https://example.com)\n";
    store.save(formatted);
    auto kept = store.load();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->formatted);
    EXPECT_EQ(kept->markdown, formatted.markdown);
    EXPECT_EQ(kept->body, formatted.body);
    // The form chosen is kept as such, not guessed from whether there is Markdown.
    formatted.formatted = false;
    store.save(formatted);
    kept = store.load();
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->formatted);
    EXPECT_EQ(kept->markdown, formatted.markdown);
    EXPECT_FALSE((mail::ComposeDraft{{}, {}, {}, 0, {}, true, "**x**"}.isEmpty()));

    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(
        "{\"version\":1,\"saved\":\"2026-12-30T09:15:00.000Z\",\"subject\":\"Hi\","
        "\"body\":\"Dear [FULLNAME]\",\"attachments\":[\"/tmp/a.pdf\"],\"pace\":12}");
    f.close();
    kept = store.load();
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->formatted);
    EXPECT_TRUE(kept->markdown.isEmpty());
    EXPECT_EQ(kept->subject, "Hi");
    EXPECT_EQ(kept->body, "Dear [FULLNAME]");
    EXPECT_EQ(kept->attachments, QStringList{"/tmp/a.pdf"});
    EXPECT_EQ(kept->pacePerMinute, 12);
}

// A damaged file, another format and a symbolic link all read as no draft; a save replaces
// the link itself and leaves the file it pointed to as it was.
TEST_F(DraftStoreTest, WhatIsNotADraftOfOursReadsAsNoneAndALinkIsNeverFollowed) {
    mail::DraftStore store(path());
    store.save(sample());
    for (const QByteArray& content :
         {QByteArray("{\"version\":1,\"subject\":\"x\""), QByteArray("[1,2]"),
          QByteArray("{\"version\":2,\"saved\":\"2027-01-01T00:00:00Z\",\"subject\":\"x\"}")}) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        EXPECT_FALSE(store.load()) << content.constData();
    }
    const QString target = dir.filePath("elsewhere.json");
    QFile::remove(path());
    {
        mail::DraftStore other(target);
        other.save(sample());
    }
    const QByteArray targetBefore = contentOf(target);
    ASSERT_TRUE(QFile::link(target, path()));
    EXPECT_FALSE(store.load());
    mail::ComposeDraft changed = sample();
    changed.subject = "changed";
    store.save(changed);
    EXPECT_EQ(contentOf(target), targetBefore);
    EXPECT_FALSE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(store.load()->subject, "changed");
}

}  // namespace
