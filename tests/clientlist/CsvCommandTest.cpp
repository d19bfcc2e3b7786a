// tessaly-db import-csv and export-csv on real database files; what they write is read back
// with mdb-json (mdbtools).
#include "ClientFile.h"
#include "ToolProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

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

    ClientFile clients_;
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
              "row 4: already present: the address is already in the client list\n"
              "row 5: refused: Full Name holds a line break\n"
              "row 6: refused: The email address is not valid, please try again\n"
              "row 7: already present: the same address as row 2\n");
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
                                  {QString::fromUtf8("Zoë"), "-zoe@example.com"}};
    clients_.addClients(stored);
    const ToolRun run = runDbTool({"export-csv", clients_.path(), "tblClients"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.toStdString(),
              "\xEF\xBB\xBFID,FullName,Email\r\n"
              "1,\"'=HYPERLINK(\"\"http://x\"\")\",a@example.com\r\n"
              "2,\"Berg, \"\"Ann\"\"\",ann@example.com\r\n"
              "3,Zo\xC3\xAB,'-zoe@example.com\r\n");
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
              "row 10001: already present: the same address as row 6\n"
              "row 15001: refused: The email address is not valid, please try again\n");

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

}  // namespace
