// tessaly-db import-csv and export-csv on real database files; what they write is read back
// with mdb-json (mdbtools).
#include "AddressBookExports.h"
#include "ScratchDatabase.h"
#include "ToolProcess.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {

using testsupport::Client;
using testsupport::fileBytes;
using testsupport::ScratchDatabase;

ToolRun runDbTool(const QStringList& arguments) {
    return runToolToItsEnd(TESSALY_DB_TOOL, arguments);
}

class CsvCommand : public ::testing::Test {
protected:
    QString writeList(const QByteArray& bytes) {
        const QString path = dir_.filePath(QString("list%1.csv").arg(++lists_));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + path.toStdString());
        return path;
    }
    ToolRun import(const QByteArray& list) {
        return runDbTool({"import-csv", clients_.path(), "tblClients", writeList(list)});
    }

    ScratchDatabase clients_;
    QTemporaryDir dir_;
    int lists_ = 0;
};

TEST_F(CsvCommand, ImportTakesTheNewClientsAndReportsTheRest) {
    clients_.addClients({{QString::fromUtf8("Åsa Öberg"), "asa@example.se"}});
    // As a Western spreadsheet saves "CSV (semicolon)": Windows-1252, CR LF, quoted fields.
    const ToolRun mapped = import(
        "First Name;Last Name;E-mail Address\r\n"
        "J\xFCrgen;M\xFCller;juergen@example.de\r\n"
        "\"Fran\xE7ois\";\"d'Arc; jr\";francois@example.fr\r\n"
        "Asa;Oberg;ASA@example.se\r\n"
        "\"Zo\xEB\r\nLine\";X;zoe@example.fr\r\n"
        "Nils;;nils@example\r\n"
        "Jo;;juergen@EXAMPLE.de\r\n");
    EXPECT_EQ(mapped.exitCode, 1) << mapped.errors.toStdString();
    EXPECT_EQ(mapped.output.toStdString(),
              "encoding: Windows-1252\n"
              "new: 2\n"
              "already present: 2\n"
              "refused: 2\n"
              "line 4: already present: the address is already in the client list\n"
              "line 5: refused: the full name holds a line break\n"
              "line 7: refused: the email address is not valid: the part after the @ has no "
              "full stop after its first character\n"
              "line 8: already present: the same address as line 2\n");
    EXPECT_EQ(clients_.clientsFromMdbJson(),
              (QList<Client>{{QString::fromUtf8("Åsa Öberg"), "asa@example.se"},
                             {QString::fromUtf8("Jürgen Müller"), "juergen@example.de"},
                             {QString::fromUtf8("François d'Arc; jr"), "francois@example.fr"}}));
}

TEST_F(CsvCommand, ListWhoseColumnsCannotBeGuessedChangesNothing) {
    const ToolRun run = import("Vorname;Nachname;Adresse\r\nAnn;Berg;ann@example.com\r\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.indexOf("Vorname;Nachname;Adresse"), -1) << run.errors.toStdString();
    EXPECT_TRUE(clients_.clientsFromMdbJson().isEmpty());
}

TEST_F(CsvCommand, ImportOfACleanListExitsZero) {
    const ToolRun run = import("\xEF\xBB\xBFName,Email\nAnn,ann@example.com\nBo,bo@example.com\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(clients_.clientsFromMdbJson(),
              (QList<Client>{{"Ann", "ann@example.com"}, {"Bo", "bo@example.com"}}));
}

TEST_F(CsvCommand, ImportTheEngineRefusesPartWayLeavesTheFileUnchanged) {
    clients_.addClients({{"Ann", "ann@example.com"}});
    // AutoNumber values for two more clients only: the engine refuses the third row, after
    // it has placed the first two.
    clients_.leaveAutoNumbers(2);
    const QByteArray bytes = fileBytes(clients_.path());
    const ToolRun run =
        import("Name,Email\nBo,bo@example.com\nCy,cy@example.com\nDi,di@example.com\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.indexOf("no AutoNumber values left"), -1) << run.errors.toStdString();
    EXPECT_EQ(fileBytes(clients_.path()), bytes);
    EXPECT_EQ(clients_.clientsFromMdbJson(), (QList<Client>{{"Ann", "ann@example.com"}}));
}

TEST_F(CsvCommand, ExportIsWhatSpreadsheetsReadAndImportsBackUnchanged) {
    const QList<Client> stored = {{"=HYPERLINK(\"http://x\")", "a@example.com"},
                                  {"Berg, \"Ann\"", "ann@example.com"},
                                  {QString::fromUtf8("Zoë"), "-zoe@example.com"},
                                  {"x;=1+1", "semi@example.com"},
                                  {"\tTabbed", "tab@example.com"},
                                  {"'=quoted", "apostrophe@example.com"},
                                  {"+49 Firm", "_plus@example.com"}};
    clients_.addClients(stored);
    const ToolRun run = runDbTool({"export-csv", clients_.path(), "tblClients"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(),
              "\xEF\xBB\xBFID,FullName,Email\r\n"
              "1,\"'=HYPERLINK(\"\"http://x\"\")\",a@example.com\r\n"
              "2,\"Berg, \"\"Ann\"\"\",ann@example.com\r\n"
              "3,Zo\xC3\xAB,'-zoe@example.com\r\n"
              "4,\"x;=1+1\",semi@example.com\r\n"
              "5,\"'\tTabbed\",tab@example.com\r\n"
              "6,''=quoted,apostrophe@example.com\r\n"
              "7,'+49 Firm,_plus@example.com\r\n");

    // Into an empty table, the export gives back every row as it was.
    ScratchDatabase copy;
    const ToolRun back =
        runDbTool({"import-csv", copy.path(), "tblClients", writeList(run.output)});
    EXPECT_EQ(back.exitCode, 0) << back.output.toStdString() << back.errors.toStdString();
    EXPECT_EQ(copy.clientsFromMdbJson(), stored);
}

// A list long enough to fill many data and index pages, with texts stored both one byte per
// character and as UTF-16, one address repeated and one refused: what mdb-json reads back is
// every taken row in order, the file passes the engine's own check, and the export gives
// the rows back as the list had them.
TEST_F(CsvCommand, LongListReadsBackRowByRowAndExportsTheSame) {
    constexpr int kRows = 20000;
    constexpr int kRepeated = 10000;  // repeats row 5's address in other case
    constexpr int kRefused = 15000;
    QByteArray list = "Full Name,Email\r\n";
    QList<Client> taken;
    std::string exported = "\xEF\xBB\xBFID,FullName,Email\r\n";
    for (int i = 1; i <= kRows; ++i) {
        const QString name = i % 7 == 0 ? QString::fromUtf8("Zoë Ünal %1").arg(i)
                                        : QStringLiteral("Client %1, Jr").arg(i);
        QString email = QStringLiteral("client%1@example.com").arg(i);
        if (i == kRepeated) email = QStringLiteral("CLIENT5@example.com");
        if (i == kRefused) email = QStringLiteral("client-without-domain");
        list += ("\"" + name + "\"," + email + "\r\n").toUtf8();
        if (i == kRepeated || i == kRefused) continue;
        taken.append({name, email});
        const QString quotedName = name.contains(u',') ? "\"" + name + "\"" : name;
        exported +=
            QStringLiteral("%1,%2,%3\r\n").arg(taken.size()).arg(quotedName, email).toStdString();
    }
    const ToolRun run = import(list);
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(),
              "encoding: UTF-8\n"
              "new: 19998\n"
              "already present: 1\n"
              "refused: 1\n"
              "line 10001: already present: the same address as line 6\n"
              "line 15001: refused: the email address is not valid: it has no @\n");

    const QList<Client> read = clients_.clientsFromMdbJson();
    ASSERT_EQ(read.size(), taken.size());
    for (qsizetype i = 0; i < taken.size(); ++i) ASSERT_EQ(read[i], taken[i]) << "row " << i;
    const ToolRun check = runDbTool({"check", clients_.path()});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString() << check.errors.toStdString();
    const ToolRun exportRun = runDbTool({"export-csv", clients_.path(), "tblClients"});
    ASSERT_EQ(exportRun.exitCode, 0) << exportRun.errors.toStdString();
    EXPECT_TRUE(exportRun.output.toStdString() == exported)
        << "the export differs from the list it came from";
}

TEST_F(CsvCommand, OutsideTextIsPrintedWithItsControlCharactersVisible) {
    struct Case {
        const char* why;
        QStringList arguments;
        bool echoed;  // the message quotes the text
    };
    const QString badHeader = writeList("Foo\x1b[2J\x1b]0;pwned\a,Bar\r\nx,y\r\n");
    const QString goodList = writeList("Name,Email\r\nAnn,ann@example.com\r\n");
    const Case cases[] = {
        {"a header that cannot be mapped",
         {"import-csv", clients_.path(), "tblClients", badHeader},
         true},
        {"a table name", {"import-csv", clients_.path(), "tbl\x1b[2J", goodList}, true},
        {"a statement", {"sql", clients_.path(), "SELECT \x1b]0;pwned\a FROM x"}, false},
        {"a path", {"check", dir_.filePath("\x1b]0;pwned\a.mdb")}, true},
        {"a command name", {"\x1b[2Jexport"}, true},
    };
    for (const Case& c : cases) {
        const ToolRun run = runDbTool(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.why;
        const QString printed = QString::fromUtf8(run.output) + run.errors;
        EXPECT_FALSE(printed.contains(QChar(0x1b)) || printed.contains(QChar(0x07)))
            << c.why << ": " << printed.toStdString();
        if (c.echoed) {
            EXPECT_TRUE(printed.contains("\\x1b")) << c.why << ": " << printed.toStdString();
        }
    }
}

TEST_F(CsvCommand, AddressBookExportsComeInWithoutChoosingAColumn) {
    using exports::Contact;
    const QList<Contact> contacts = {
        {"Ann Berg", "Ann", "", "Berg", "", "ann@example.com", ""},
        {"", QString::fromUtf8("Jürgen"), "Maria", QString::fromUtf8("Müller"), "Firm GmbH",
         "juergen@example.de", "j2@example.de"},
        {"", "", "", "", "Berg & Lund Ltd", "office@example.com", ""},
    };
    const QList<Client> expected = {
        {"Ann Berg", "ann@example.com"},
        {QString::fromUtf8("Jürgen Maria Müller"), "juergen@example.de"},
        {"Berg & Lund Ltd", "office@example.com"}};
    // Tools without a middle-name column drop it; Thunderbird and LibreOffice have none.
    const QList<Client> withoutMiddle = {
        expected[0], {QString::fromUtf8("Jürgen Müller"), "juergen@example.de"}, expected[2]};
    const struct {
        const char* tool;
        exports::AddressBookExport format;
        const QList<Client>& clients;
    } tools[] = {
        {"Google Contacts", exports::googleContacts(), expected},
        {"Google Contacts, older", exports::googleContactsOlder(), expected},
        {"Outlook", exports::outlook(), expected},
        {"Outlook.com", exports::outlookCom(), expected},
        {"Thunderbird", exports::thunderbird(), withoutMiddle},
        {"Thunderbird in German", exports::thunderbirdGerman(), withoutMiddle},
        {"Apple Contacts", exports::appleContacts(), expected},
        {"LibreOffice", exports::libreOffice(), withoutMiddle},
        {"German spreadsheet", exports::germanSpreadsheet(), withoutMiddle},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        ScratchDatabase file;
        const ToolRun run = runDbTool(
            {"import-csv", file.path(), "tblClients", writeList(t.format.write(contacts))});
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
        EXPECT_EQ(file.clientsFromMdbJson(), t.clients);
    }
}

TEST_F(CsvCommand, GoogleFieldWithSeveralAddressesTakesTheFirstAndSaysSo) {
    exports::Contact two{"", "Two", "", "Addresses", "", "first@example.com ::: second@example.com",
                         ""};
    const ToolRun run = import(exports::googleContacts().write({two}));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_NE(run.output.indexOf("line 2: new: the first of 2 addresses taken"), -1)
        << run.output.toStdString();
    EXPECT_EQ(clients_.clientsFromMdbJson(),
              (QList<Client>{{"Two Addresses", "first@example.com"}}));
}

// Two imports at once, as two people importing overlapping lists into one shared file: the
// addresses are checked and written under one commit lock, so none is stored twice.
TEST_F(CsvCommand, TwoImportsAtOnceStoreNoAddressTwice) {
    constexpr int kRows = 20000;
    QByteArray first = "Name,Email\n";
    QByteArray second = "Name,Email\n";
    for (int i = 0; i < kRows; ++i) {
        first += "A " + QByteArray::number(i) + ",c" + QByteArray::number(i) + "@example.com\n";
        // The second list shares every other address, in other case.
        const int other = i % 2 == 0 ? i : kRows + i;
        second +=
            "B " + QByteArray::number(i) + ",C" + QByteArray::number(other) + "@EXAMPLE.com\n";
    }
    const QString lists[] = {writeList(first), writeList(second)};
    QProcess imports[2];
    for (int i = 0; i < 2; ++i)
        imports[i].start(TESSALY_DB_TOOL, {"import-csv", clients_.path(), "tblClients", lists[i]});
    int newTotal = 0;
    int presentTotal = 0;
    for (QProcess& process : imports) {
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit)
            << process.readAllStandardError().toStdString();
        const QStringList lines = output.split('\n');
        ASSERT_GE(lines.size(), 4)
            << output.toStdString() << process.readAllStandardError().toStdString();
        newTotal += lines[1].mid(QString("new: ").size()).toInt();
        presentTotal += lines[2].mid(QString("already present: ").size()).toInt();
    }
    const int unique = kRows + kRows / 2;
    EXPECT_EQ(newTotal, unique);
    EXPECT_EQ(presentTotal, 2 * kRows - unique);
    const QList<Client> stored = clients_.clientsFromMdbJson();
    QSet<QString> addresses;
    for (const Client& client : stored) addresses.insert(client.email.toCaseFolded());
    EXPECT_EQ(stored.size(), unique);
    EXPECT_EQ(addresses.size(), unique);
    const ToolRun check = runDbTool({"check", clients_.path()});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
}

// The peak resident memory of one tessaly-db run, in MiB, as the kernel counted it.
long peakMemoryMiB(const QStringList& arguments, int& exitCode) {
    std::vector<std::string> owned = {TESSALY_DB_TOOL};
    for (const QString& a : arguments) owned.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start tessaly-db");
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return usage.ru_maxrss / 1024;
}

// Lists far larger than their largest row are read, judged and written in bounded memory:
// the reader holds one row, the plan the addresses, the commit a bounded part of its pages
// (the rest set aside in its spill file) and of its index decoded. About 70 MiB measured,
// 160 before the commit's pages were bounded.
TEST_F(CsvCommand, AMillionRowsAreImportedInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory aside, so the peak measures it";
#endif
    QFile million(dir_.filePath("million.csv"));
    ASSERT_TRUE(million.open(QIODevice::WriteOnly));
    million.write("Name,Email\n");
    QByteArray block;
    for (int i = 0; i < 1000000; ++i) {
        block +=
            "Client " + QByteArray::number(i) + ",c" + QByteArray::number(i) + "@example.com\n";
        if (block.size() > (1 << 20)) {
            million.write(block);
            block.clear();
        }
    }
    million.write(block);
    million.close();
    int exitCode = -1;
    const long peak =
        peakMemoryMiB({"import-csv", clients_.path(), "tblClients", million.fileName()}, exitCode);
    EXPECT_EQ(exitCode, 0);
    std::printf("peak memory: %ld MiB for 1,000,000 rows\n", peak);
    EXPECT_LT(peak, 150);
}

TEST_F(CsvCommand, AFiftyMegabyteFieldIsRefusedInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory aside, so the peak measures it";
#endif
    QFile wide(dir_.filePath("wide.csv"));
    ASSERT_TRUE(wide.open(QIODevice::WriteOnly));
    wide.write("Name,Email\nAnn,ann@example.com\n\"");
    wide.write(QByteArray(50 << 20, 'x'));
    wide.write("\",wide@example.com\nBo,bo@example.com\n");
    wide.close();
    int exitCode = -1;
    const long peak =
        peakMemoryMiB({"import-csv", clients_.path(), "tblClients", wide.fileName()}, exitCode);
    EXPECT_EQ(exitCode, 1);  // the long row is refused
    std::printf("peak memory: %ld MiB for a 50 MB field\n", peak);
    EXPECT_LT(peak, 100);
    EXPECT_EQ(clients_.clientsFromMdbJson(),
              (QList<Client>{{"Ann", "ann@example.com"}, {"Bo", "bo@example.com"}}));
}

}  // namespace

// Scripts read what the import prints: under a German desktop the outcome and reason of each
// row not taken are the English words, and line numbers plain digits.
TEST_F(CsvCommand, ImportPrintsTheSameEnglishWordsUnderAGermanDesktop) {
    QByteArray list = "Name,Email\r\n";
    for (int n = 2; n <= 1001; ++n)
        list +=
            "Client " + QByteArray::number(n) + ",c" + QByteArray::number(n) + "@example.org\r\n";
    list += "Again,c1001@example.org\r\nNils Berg,nils@example\r\n,nameless@example.org\r\n";
    const QString path = writeList(list);
    QByteArray printed[2];
    const char* const languages[] = {"C", "de_DE.UTF-8"};
    for (int i = 0; i < 2; ++i) {
        ScratchDatabase clients;
        qputenv("LC_ALL", languages[i]);
        qputenv("LANG", languages[i]);
        const ToolRun run = runDbTool({"import-csv", clients.path(), "tblClients", path});
        qunsetenv("LC_ALL");
        qunsetenv("LANG");
        printed[i] = run.output + "\n--- stderr\n" + run.errors.toUtf8();
    }
    EXPECT_TRUE(printed[0].contains("already present: the same address as line 1001"))
        << printed[0].toStdString();
    EXPECT_EQ(printed[1].toStdString(), printed[0].toStdString());
}
