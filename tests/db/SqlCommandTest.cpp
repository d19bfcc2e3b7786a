#include "TestDatabase.h"

#include "platform/jet/TableWriter.h"

#include <gtest/gtest.h>
#include <QProcess>

// `tessaly-db sql FILE STATEMENT` prints result rows as `export` prints table rows.

namespace {

struct ToolRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

ToolRun runTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(TESSALY_DB_TOOL), arguments);
    ToolRun run;
    if (!tool.waitForFinished(30000)) {
        tool.kill();
        tool.waitForFinished(5000);
        return run;
    }
    run.exitCode = tool.exitCode();
    run.output = QString::fromUtf8(tool.readAllStandardOutput());
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

TEST(SqlCommand, PrintsTheResultAsJsonLines) {
    TestDatabase database{TestDatabase::New{}};
    jet::TableWriter(database.path().toStdString())
        .insertMany("tblClients", {{jet::Value(), jet::Value("Zoe"), jet::Value("z@x")},
                                   {jet::Value(), jet::Value("adam"), jet::Value("a@x")},
                                   {jet::Value(), jet::Value(), jet::Value("n@x")}});
    const ToolRun all = runTool(
        {QStringLiteral("sql"), database.path(), QStringLiteral("select * from tblClients")});
    const ToolRun exported =
        runTool({QStringLiteral("export"), database.path(), QStringLiteral("tblClients")});
    EXPECT_EQ(all.exitCode, 0) << all.errors.toStdString();
    EXPECT_EQ(all.output, exported.output);

    const ToolRun narrowed =
        runTool({QStringLiteral("sql"), database.path(),
                 QStringLiteral("select email, id from tblClients where (id is not null) and "
                                "((id = 2) OR (id = 3) ) order by fullname, email asc")});
    EXPECT_EQ(narrowed.exitCode, 0) << narrowed.errors.toStdString();
    EXPECT_EQ(narrowed.output, QStringLiteral("{\"Email\":\"n@x\",\"ID\":3}\n"
                                              "{\"Email\":\"a@x\",\"ID\":2}\n"));

    const ToolRun refused = runTool(
        {QStringLiteral("sql"), database.path(),
         QStringLiteral("select id from tblClients where (id is not null) and () order by id")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.output.isEmpty());
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("Syntax error at position 55")))
        << refused.errors.toStdString();
}

// Scripts read what the tool prints: the data layer's refusals are the English words under a
// German desktop too, byte for byte.
TEST(SqlCommand, PrintsTheSameEnglishRefusalsUnderAGermanDesktop) {
    TestDatabase database{TestDatabase::New{}};
    const QStringList statements = {
        QStringLiteral("select id from tblClients where () order by id"),
        QStringLiteral("select * from tblNowhere"),
        QStringLiteral("select id from tblClients where (FullName = 3)"),
    };
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        QString printed[2];
        const char* const languages[] = {"C", "de_DE.UTF-8"};
        for (int i = 0; i < 2; ++i) {
            qputenv("LC_ALL", languages[i]);
            qputenv("LANG", languages[i]);
            const ToolRun run = runTool({QStringLiteral("sql"), database.path(), statement});
            qunsetenv("LC_ALL");
            qunsetenv("LANG");
            EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
            printed[i] = run.errors;
        }
        EXPECT_FALSE(printed[0].isEmpty());
        EXPECT_EQ(printed[1].toStdString(), printed[0].toStdString());
    }
}

}  // namespace
