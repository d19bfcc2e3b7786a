// The checks a mailing makes before its first message: the placeholders that name nothing,
// the values a client lacks, and each client's own attachment kept inside the folder the
// operator chose (real files and links in a folder of the test's own).

#include "TempFolder.h"
#include "mail/MailingChecks.h"
#include "mail/MessageAssembly.h"
#include "mail/SendRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>

namespace {

QString writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(MailingChecks, OnlyBracketedWordsOfThePlaceholderShapeAreChecked) {
    for (const char* name : {"COMPANY", "ID", "JOB_TITLE", "ID2", "FULNAME"})
        EXPECT_TRUE(mail::HasPlaceholderShape(name)) << name;
    for (const char* name : {"1", "12", "sic", "see below", "Company", "A-B", "", "x]"})
        EXPECT_FALSE(mail::HasPlaceholderShape(name)) << name;

    mail::SendRunFields fields;
    fields.subject = "News for [COMPANY] [1]";
    fields.body = "Dear [FULNAME], see [sic] and [Note] and [FULLNAME] [TITEL] [FULNAME]";
    fields.attachments = {"/nowhere/[INVOICE].pdf"};
    EXPECT_EQ(mail::UnknownPlaceholders(fields, {"ID", "FullName", "Email", "Company"}),
              (QStringList{"FULNAME", "TITEL", "INVOICE"}));
    // A formatted body is checked in place of the plain one.
    fields.markdown = "**[COMPANY]** [LASTNAME]";
    fields.attachments.clear();
    EXPECT_TRUE(
        mail::UnknownPlaceholders(fields, {"ID", "FullName", "Email", "Company"}).isEmpty());

    EXPECT_EQ(mail::UnknownPlaceholdersMessage({"FULNAME"}, {"ID", "FullName", "Email"}),
              "The placeholder [FULNAME] names nothing, so nothing was sent. The placeholders "
              "there are: [FULLNAME], [DATE], [TIME], [FIRSTNAME], [LASTNAME], [ID] and [EMAIL].");
}

TEST(MailingChecks, AnExistingFileWithBracketsInItsNameIsSentAsItIs) {
    const testsupport::TempFolder folder;
    const QString file =
        writeFile(QString::fromStdString(folder.file("report [FINAL].pdf").string()), "final");
    EXPECT_FALSE(mail::IsClientAttachment(file));
    mail::SendRunFields fields;
    fields.attachments = {file};
    EXPECT_TRUE(mail::UnknownPlaceholders(fields, {"ID"}).isEmpty());
}

TEST(MailingChecks, EmptyValuesAreNamedOnlyForPlaceholdersBeyondTheThreeOfEveryMailing) {
    mail::SendRunFields fields;
    fields.subject = "[COMPANY] news";
    fields.body = "Dear [FULLNAME] [FIRSTNAME], [TITLE] [COMPANY]";
    const QHash<QString, QString> named = {
        {"COMPANY", " "}, {"TITLE", "Dr."}, {"FIRSTNAME", ""}, {"FULLNAME", ""}};
    EXPECT_EQ(mail::EmptyPlaceholders(mail::PlaceholdersToFill(fields), named),
              (QStringList{"COMPANY", "FIRSTNAME"}));
}

// Each client's own file: what is filled, and what is refused, naming why.
TEST(MailingChecks, AClientsOwnAttachmentStaysInTheFolderTheOperatorChose) {
    const testsupport::TempFolder root;
    const QString base = QString::fromStdString(root.path().string());
    const QString invoices = base + "/invoices";
    writeFile(invoices + "/7.pdf", "invoice 7");
    writeFile(invoices + "/Ash/statement.pdf", "statement of Ash");
    writeFile(base + "/secret/id_rsa", "key");
    ASSERT_TRUE(QFile::link(base + "/secret/id_rsa", invoices + "/8.pdf"));
    ASSERT_TRUE(QFile::link(base + "/secret", invoices + "/Out"));
    ASSERT_TRUE(QFile::link(invoices + "/7.pdf", invoices + "/9.pdf"));  // inside: fine

    struct Case {
        QString typed;
        QHash<QString, QString> named;
        QString path;   // filled, when the file may be sent
        QString fault;  // else: the start of the reason
    };
    const QList<Case> cases = {
        {invoices + "/[ID].pdf", {{"ID", "7"}}, invoices + "/7.pdf", {}},
        {invoices + "/[COMPANY]/statement.pdf",
         {{"COMPANY", "Ash"}},
         invoices + "/Ash/statement.pdf",
         {}},
        {invoices + "/[ID].pdf", {{"ID", "9"}}, invoices + "/9.pdf", {}},
        {invoices + "/[ID].pdf", {{"ID", "6"}}, {}, invoices + "/6.pdf is not there"},
        {invoices + "/[ID].pdf", {{"ID", ""}}, {}, "has no ID for"},
        {invoices + "/[COMPANY]/statement.pdf",
         {{"COMPANY", "../../.ssh/id_rsa"}},
         {},
         "its COMPANY \"../../.ssh/id_rsa\" would lead"},
        {invoices + "/[COMPANY].pdf", {{"COMPANY", ".."}}, {}, "its COMPANY \"..\" would lead"},
        {invoices + "/[ID].pdf", {{"ID", "8"}}, {}, invoices + "/8.pdf leads out of its folder"},
        {invoices + "/[COMPANY]/id_rsa",
         {{"COMPANY", "Out"}},
         {},
         invoices + "/Out/id_rsa leads out of its folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + c.named.values().join(",").toStdString());
        const mail::ClientFiles files =
            mail::FillClientAttachments({c.typed}, c.named, "Ann Ash", "", "");
        if (c.fault.isEmpty()) {
            EXPECT_TRUE(files.fault.isEmpty()) << files.fault.toStdString();
            ASSERT_EQ(files.files.size(), 1);
            EXPECT_EQ(files.files[0].path, c.path);
            EXPECT_EQ(files.files[0].digest, mail::FileDigest(c.path));
        } else {
            EXPECT_TRUE(files.fault.startsWith(c.fault)) << files.fault.toStdString();
            EXPECT_TRUE(files.files.isEmpty());
        }
    }
}

// A relative path's folder is the working folder.
TEST(MailingChecks, ARelativePathStaysInTheWorkingFolder) {
    const testsupport::TempFolder root;
    const QString base = QString::fromStdString(root.path().string());
    writeFile(base + "/work/Ash/statement.pdf", "statement");
    writeFile(base + "/outside.pdf", "outside");
    ASSERT_TRUE(QFile::link(base + "/outside.pdf", base + "/work/Bow"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base + "/work"));
    const mail::ClientFiles ash =
        mail::FillClientAttachments({"[COMPANY]/statement.pdf"}, {{"COMPANY", "Ash"}}, "", "", "");
    const mail::ClientFiles bow =
        mail::FillClientAttachments({"[COMPANY]"}, {{"COMPANY", "Bow"}}, "", "", "");
    QDir::setCurrent(before);
    EXPECT_TRUE(ash.fault.isEmpty()) << ash.fault.toStdString();
    EXPECT_EQ(bow.fault, "Bow leads out of its folder");
}

}  // namespace

namespace {

// The preview shows the file the client would get, or the typed path when it can have none.
TEST(MailingChecks, ThePreviewShowsTheClientsOwnFile) {
    const testsupport::TempFolder root;
    const QString invoices = QString::fromStdString(root.path().string()) + "/invoices";
    writeFile(invoices + "/7.pdf", "invoice 7");
    mail::SendRunFields fields;
    fields.from = "office@example.com";
    fields.subject = "Invoice";
    fields.body = "Dear [FULLNAME]";
    fields.attachments = {invoices + "/[ID].pdf"};
    const mail::Clock clock = [] { return QDateTime(QDate(2027, 1, 3), QTime(10, 0)); };
    const auto seven = mail::PreviewMessage(fields, {"Ann Ash", "ann@example.com", {{"ID", "7"}}},
                                            nullptr, clock, mail::DateTimeSeparators{});
    EXPECT_EQ(seven.attachments, QStringList{"7.pdf (9 bytes)"});
    const auto six = mail::PreviewMessage(fields, {"Bob Bow", "bob@example.com", {{"ID", "6"}}},
                                          nullptr, clock, mail::DateTimeSeparators{});
    EXPECT_EQ(six.attachments, QStringList{"[ID].pdf (cannot be read)"});
}

}  // namespace
