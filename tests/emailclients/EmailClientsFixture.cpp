#include "EmailClientsFixture.h"

#include "mail/InternetCheck.h"
#include "mail/MailSettings.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>

void EmailClientsFixture::SetUp() {
    ui::MessageBoxes::setScripted(true);
    ui::MessageBoxes::clearShown();
    ui::FileDialogs::setScripted(true);
    ui::FileDialogs::reset();
    ASSERT_TRUE(dir.isValid());
    // The user's own settings (the remembered pace) go to the test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // The send log of the test's own.
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toUtf8());
    setEchoHost(QStringLiteral("127.0.0.1"));
    setup.Port = QStringLiteral("1");  // nothing listens; tests that send start a peer
}

void EmailClientsFixture::TearDown() {
    window.reset();
    qrSetup.close();
    con.close();
}

void EmailClientsFixture::startPeer(const QStringList& options) {
    peer = std::make_unique<bulktest::BulkPeer>(options);
    QString error;
    ASSERT_TRUE(peer->start(&error)) << error.toStdString();
    setup.Port = QString::number(peer->port());
}

void EmailClientsFixture::openWindow(const QList<testsupport::Client>& clients, bool withSetup) {
    makeDatabase(clients, withSetup);
    showWindow();
}

void EmailClientsFixture::makeDatabase(const QList<testsupport::Client>& clients, bool withSetup) {
    const QString file = dir.filePath(QStringLiteral("clients.mdb"));
    const auto database = testsupport::ScratchDatabase::at(file, clients);
    ids = database.ids();
    connectTo(database, withSetup);
}

void EmailClientsFixture::makeDatabaseWithColumns(const QStringList& columns,
                                                  const QList<QJsonObject>& clients) {
    const QString file = dir.filePath(QStringLiteral("clients.mdb"));
    const auto database = testsupport::ScratchDatabase::withClientColumns(file, columns);
    ids = database.addClientRows(clients);
    connectTo(database, true);
}

void EmailClientsFixture::connectTo(const testsupport::ScratchDatabase& database, bool withSetup) {
    if (withSetup) database.addSetupRow(setup);
    con.setConnectionString(database.connectionText());
    con.open();
    qrSetup.setConnection(&con);
    qrSetup.addSqlLine(QStringLiteral("select * from tblSetup"));
    mail::LoadMailSettings(qrSetup);
}

void EmailClientsFixture::showWindow() {
    window = std::make_unique<TfrmEmailClients>(con, QVector<QIcon>(), [this] {
        mail::configureEchoClient(echo);
        const bool reachable = mail::CheckInternetConnection(echo);
        if (!reachable) ui::showWarning(QString::fromLatin1(mail::kNoInternetWarning));
        return reachable;
    });
    window->SMTP.session().client().setConnectTimeoutMs(5000);
    window->SMTP.session().client().setReplyTimeoutMs(10000);
    window->show();
}

void EmailClientsFixture::useFreshSendLog() {
    ++sendLogsUsed;
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state-%1").arg(sendLogsUsed)).toUtf8());
}

void EmailClientsFixture::setEchoHost(const QString& host) {
    bulktest::useMachineSettings(dir.path(), host);
}

void EmailClientsFixture::untick(int row) {
    const QModelIndex cell = window->recipients.index(row, 0);
    ASSERT_TRUE(window->recipients.setData(cell, Qt::Unchecked, Qt::CheckStateRole));
}

void EmailClientsFixture::send() {
    ui::MessageBoxes::queueAnswerFirst(ui::Answer::Yes);  // "Send "SUBJECT" to N clients?"
    window->btnNew->trigger();
}

bool EmailClientsFixture::isSendQuestion(const QString& text) {
    static const QRegularExpression question(QStringLiteral("^Send \".*\" to \\d+ clients\\?$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    return question.match(text).hasMatch();
}

QStringList EmailClientsFixture::statusLines() const {
    const QString text = window->dbeStatus->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}

QStringList EmailClientsFixture::boxTexts() const {
    QStringList texts;
    for (const ui::ShownBox& box : ui::MessageBoxes::shown())
        if (!isSendQuestion(box.text)) texts.append(box.text);
    return texts;
}

QStringList EmailClientsFixture::delivered() const {
    QStringList recipients;
    for (const auto& m : peer->messages()) recipients += m.rcptTos;
    return recipients;
}
