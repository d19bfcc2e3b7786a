// tessaly-send: one bulk mailing from the command line, through the same send run as the
// composition window. See SendUsage() for the options and exit codes.

#include "ConsoleFrontEnd.h"
#include "HistoryPrinter.h"
#include "SendOptions.h"

#include "common/uGeneralCalcs.h"
#include "mail/BackgroundTransport.h"
#include "mail/FormattedBody.h"
#include "mail/MailSettings.h"
#include "mail/Mailing.h"
#include "mail/MailingChecks.h"
#include "mail/MailingFile.h"
#include "mail/MergeValues.h"
#include "mail/MessageAssembly.h"
#include "mail/OAuthAccounts.h"
#include "mail/RecipientListModel.h"
#include "mail/RecipientSelection.h"
#include "mail/SendLog.h"
#include "mail/SendRun.h"
#include "mail/SmtpMailTransport.h"
#include "mail/TestMessage.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/Query.h"
#include "platform/net/IcmpEcho.h"
#include "platform/os/MachineSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kAllSent = 0;
constexpr int kSomeFailed = 1;
constexpr int kNotRun = 2;
constexpr int kStopped = 3;

// Set by SIGINT and SIGTERM: the run ends after the message in flight, as with Stop.
mail::SendRunControl* stopControl = nullptr;

extern "C" void requestStop(int) {
    if (stopControl) stopControl->stopRequested = true;
}

void stopOnSignals(mail::SendRunControl& control) {
    stopControl = &control;
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

// A refusal before anything was sent; its message goes to stderr.
struct CannotStart : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QString readBody(const QString& path) {
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CannotStart("cannot read the body file " + path.toStdString() + ": " +
                          file.errorString().toStdString());
    return QString::fromUtf8(file.readAll());
}

// The formatted body and the folder its pictures are looked for in. It is rendered once
// here too, so that a picture that cannot be read stops the run before the send log is
// opened, as an attachment that cannot be read does.
void readFormattedBody(const QString& path, mail::SendRunFields& fields) {
    fields.markdown = readBody(path);
    fields.markdownFolder = QFileInfo(path).absolutePath();
    try {
        mail::FormattedBody::Render(fields.markdown, fields.markdownFolder);
    } catch (const mail::FormattedBodyError& e) {
        throw CannotStart(e.what());
    }
}

// The subject, body, attachments, Reply-To and pace of a saved mailing; a formatted body's
// pictures named by a relative path are looked for beside the file.
void readMailingFile(const QString& path, mail::SendRunFields& fields, int& pacePerMinute) {
    mail::ComposeDraft saved;
    try {
        saved = *mail::OpenMailingFile(
            path, [&path] { return std::optional<QString>(mail::PartsFolderBeside(path)); }, {});
    } catch (const mail::MailingFileError& e) {
        throw CannotStart(e.what());
    }
    fields.subject = saved.subject;
    fields.body = saved.body;
    fields.attachments = saved.attachments;
    fields.replyTo = saved.replyTo;
    pacePerMinute = saved.pacePerMinute;
    if (!saved.formatted) return;
    fields.markdown = saved.markdown;
    fields.markdownFolder = QFileInfo(path).absolutePath();
    try {
        mail::FormattedBody::Render(fields.markdown, fields.markdownFolder);
    } catch (const mail::FormattedBodyError& e) {
        throw CannotStart(e.what());
    }
}

void checkAttachments(const QStringList& paths) {
    for (const QString& path : paths) {
        if (mail::IsClientAttachment(path)) continue;  // each client's own, checked by the mailing
        QFile file(path);
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            throw CannotStart("cannot read the attachment " + path.toStdString());
    }
}

// Every client in the window's order, ticked when chosen by `ids` (all when none given).
QVector<mail::RecipientRow> listClients(db::Query& clients,
                                        const std::optional<QVector<qint32>>& ids) {
    OpenQuery(clients);
    QVector<mail::RecipientRow> rows;
    rows.reserve(clients.recordCount());
    QSet<qint32> wanted;
    if (ids) wanted = QSet<qint32>(ids->begin(), ids->end());
    QSet<qint32> seen;
    for (clients.first(); !clients.eof(); clients.next()) {
        const qint32 id = qint32(clients.asInteger(QStringLiteral("ID")));
        seen.insert(id);
        rows.append({clients.asString(QStringLiteral("Email")),
                     clients.asString(QStringLiteral("FullName")), id,
                     !ids || wanted.contains(id)});
    }
    clients.first();
    for (qint32 id : wanted)
        if (!seen.contains(id)) throw CannotStart("no client has the ID " + std::to_string(id));
    return rows;
}

// Prints the first chosen client's whole message as it would go out.
int dryRun(mail::SendRunContext& run) {
    mail::FilterCheckedRecipients(*run.clients, *run.ticks, *run.selectedIds);
    run.clients->first();
    if (run.clients->eof()) throw CannotStart("no client is chosen");
    auto& transport = static_cast<mail::SmtpMailTransport&>(*run.mail);
    mail::PrepareRunMessage(transport, run.fields);
    const mail::RunFilling filling = mail::PrepareFilling(run.fields, run.clients->connection());
    const qint32 id = qint32(run.clients->asInteger(QStringLiteral("ID")));
    const mail::MessageClient client{run.clients->asString(QStringLiteral("FullName")),
                                     run.clients->asString(QStringLiteral("Email")),
                                     filling.columns.valuesOf(id)};
    mail::SendRunFields fields = run.fields;
    const mail::ClientFiles files = mail::FillClientAttachments(
        fields.attachments, mail::NamedValuesFor(client.fullName, client.columns), client.fullName,
        mail::FormatDate(run.clock().date(), run.separators),
        mail::FormatTime(run.clock().time(), run.separators));
    if (!files.fault.isEmpty())
        throw CannotStart(QStringLiteral("client %1: %2").arg(id).arg(files.fault).toStdString());
    fields.attachments.clear();
    for (const mail::LoggedAttachment& file : files.files) fields.attachments.append(file.path);
    if (!mail::AssembleClientMessage(transport, fields, client,
                                     filling.formatted ? &*filling.formatted : nullptr, run.clock,
                                     run.separators))
        throw CannotStart(mail::kLineBreakInAddress);
    transport.message().validate();
    const std::string text = transport.message().render();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kAllSent;
}

void printLine(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The first chosen client's message as a test to `to` alone; no send log is opened.
int sendTest(mail::SendRunContext& run, const QString& to) {
    mail::FilterCheckedRecipients(*run.clients, *run.ticks, *run.selectedIds);
    run.clients->first();
    if (run.clients->eof()) throw CannotStart("no client is chosen");
    mail::TestMessage test{run.fields,
                           run.settings,
                           {qint32(run.clients->asInteger(QStringLiteral("ID"))),
                            run.clients->asString(QStringLiteral("Email")),
                            run.clients->asString(QStringLiteral("FullName"))},
                           to,
                           run.clients->connection()};
    if (const QString fault = mail::TestMessageFault(test); !fault.isEmpty())
        throw CannotStart(fault.toStdString());
    try {
        mail::SendTestMessage(*run.mail, test);
    } catch (const std::exception& e) {
        throw CannotStart(mail::TestFailureText(e).toStdString());
    }
    printLine(QString::fromLatin1(mail::kTestSentMessage));
    return kAllSent;
}

// The settings' OAuth provider, for an option that needs one.
mail::OAuthProvider signInProvider(const char* option) {
    const std::optional<mail::OAuthProvider> provider =
        mail::oauthProviderOf(mail::MailSettings.Type);
    if (!provider)
        throw CannotStart(std::string(option) +
                          " needs an OAuth 2.0 type in the settings; the Type is \"" +
                          mail::MailSettings.Type.toStdString() + "\"");
    if (mail::MailSettings.Username.isEmpty())
        throw CannotStart(std::string(option) +
                          " needs the account under Username in the settings");
    return *provider;
}

// Signs the settings' account in from a terminal and keeps the grant in the token store.
int signIn() {
    const mail::OAuthProvider provider = signInProvider("--sign-in");
    const QString& account = mail::MailSettings.Username;
    if (provider == mail::OAuthProvider::Microsoft) {
        mail::signInWithDeviceCode(provider, account, [](const oauth::DeviceCodePrompt& prompt) {
            printLine(QStringLiteral("Open %1 on any device and enter the code %2.")
                          .arg(prompt.verificationUri.toString(), prompt.userCode));
        });
    } else {
        mail::signInWithBrowser(provider, account, [](const QUrl& url) {
            printLine(QStringLiteral("Open this address in a browser on this machine:\n") +
                      url.toString(QUrl::FullyEncoded));
            return true;
        });
    }
    printLine(QStringLiteral("%1 is signed in; the sign-in is kept in %2.")
                  .arg(account, mail::tokenStorePlace()));
    // A file chosen for this run only is found by later runs only when they choose it too.
    if (mail::tokenStore() == mail::TokenStore::File && !mail::tokenFileIsTheSetting())
        printLine(QStringLiteral("Give --token-store file to every later run as well, or set "
                                 "TokenStore=file under [OAuth] in %1.")
                      .arg(mail::oauthSettingsFile()));
    return kAllSent;
}

int signOut() {
    const QString& account = mail::MailSettings.Username;
    if (mail::signOut(signInProvider("--sign-out"), account))
        printLine(QStringLiteral("The sign-in of %1 is removed from %2.")
                      .arg(account, mail::tokenStorePlace()));
    else
        printLine(QStringLiteral("No sign-in of %1 was stored in %2.")
                      .arg(account, mail::tokenStorePlace()));
    return kAllSent;
}

int run(const SendOptions& options) {
    const QString database =
        options.database.isEmpty() ? os::MachineSettings::dbPath() : options.database;
    if (database.isEmpty())
        throw CannotStart("no database: give --db FILE or set DBPath in " +
                          os::MachineSettings::fileName().toStdString());
    db::Connection con;
    con.setConnectionString(db::connectionTextFor(database));
    con.open();

    db::Query settings(&con);
    settings.addSqlLine(QStringLiteral("select * from tblSetup"));
    mail::LoadMailSettings(settings);
    if (mail::MailSettings.Loaded == 0)
        throw CannotStart(
            "Run the setup utility to set your email settings before trying to email your clients");
    if (!options.tokenStore.isEmpty())
        mail::useTokenStore(options.tokenStore == QLatin1String("file")
                                ? mail::TokenStore::File
                                : mail::TokenStore::Keyring);
    if (options.signIn) return signIn();
    if (options.signOut) return signOut();
    const std::optional<mail::OAuthProvider> provider =
        mail::oauthProviderOf(mail::MailSettings.Type);
    if (provider && !options.dryRun &&
        !mail::hasStoredSignIn(*provider, mail::MailSettings.Username))
        throw CannotStart(
            "no sign-in is stored for " + mail::MailSettings.Username.toStdString() + " in " +
            mail::tokenStorePlace().toStdString() +
            ": sign in from the Setup window (\"Sign in…\") or run tessaly-send" +
            (mail::tokenStore() == mail::TokenStore::File ? " --token-store file" : "") +
            " --sign-in");

    mail::Mailing mailing;
    mail::SendRunContext& context = mailing.run;
    context.fields = {options.server.value_or(mail::MailSettings.SMTP),
                      options.from.value_or(mail::MailSettings.FromEmail), options.subject,
                      readBody(options.bodyFile), options.attachments};
    if (!options.htmlFile.isEmpty()) readFormattedBody(options.htmlFile, context.fields);
    int pacePerMinute = 0;
    if (!options.mailingFile.isEmpty())
        readMailingFile(options.mailingFile, context.fields, pacePerMinute);
    if (options.replyTo) context.fields.replyTo = *options.replyTo;
    pacePerMinute = options.ratePerMinute.value_or(pacePerMinute);
    checkAttachments(context.fields.attachments);
    context.settings = {mail::MailSettings.Type, mail::MailSettings.Port,
                        mail::MailSettings.Username, mail::MailSettings.Password,
                        mail::MailSettings.SSL};

    db::Query clients(&con);
    clients.addSqlLine(QString::fromLatin1(mail::kAllClientsStatement));
    mail::RecipientListModel ticks;
    ticks.setRows(listClients(clients, options.ids));
    QVector<qint32> selectedIds;
    mail::SmtpMailTransport transport;
    context.mail = &transport;
    context.clients = &clients;
    context.ticks = &ticks;
    context.selectedIds = &selectedIds;
    if (options.timeoutSeconds > 0) {
        transport.session().client().setConnectTimeoutMs(options.timeoutSeconds * 1000);
        transport.session().client().setReplyTimeoutMs(options.timeoutSeconds * 1000);
    }
    if (options.dryRun) return dryRun(context);
    if (!options.testTo.isEmpty()) {
        transport.onStatus = [](const QString& text) {
            printLine(QStringLiteral("Status: ") + text);
        };
        return sendTest(context, options.testTo);
    }

    net::IcmpEcho echo;
    ConsoleFrontEnd frontEnd(
        echo, {options.skipSent, options.skipSent && !options.resendUnknown, !options.perClient,
               options.newLog, options.allowEmpty, options.skipMissing, options.asTyped});
    const auto showStatus = [&frontEnd](const QString& text) {
        frontEnd.AddStatusLine(QStringLiteral("Status: ") + text);
    };
    transport.onStatus = showStatus;
    mail::SendRunControl control;
    control.pacePerMinute = pacePerMinute;
    stopOnSignals(control);
    mail::BackgroundTransport background(transport,
                                         [&control] { return control.stopRequested.load(); }, {});
    background.onStatus = showStatus;
    context.mail = &background;
    context.control = &control;
    mailing.list = &ticks;
    mailing.databaseFile = database;

    const mail::SendRunResult result = mail::RunMailing(mailing, frontEnd);
    frontEnd.PrintFailures();
    std::fflush(stdout);
    switch (result.outcome) {
    case mail::SendRunResult::Outcome::NothingLeft:
        ConsoleFrontEnd::toStdout(QString::fromLatin1(mail::kNothingLeftMessage));
        return kAllSent;
    case mail::SendRunResult::Outcome::Stopped: return kStopped;
    case mail::SendRunResult::Outcome::Finished:
        return result.failedAddresses.isEmpty() ? kAllSent : kSomeFailed;
    default: return kNotRun;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Scripts read what this prints: the mailing's texts stay English (no translator is
    // loaded) and their numbers plain digits, whatever the user's language.
    QLocale::setDefault(QLocale::c());
    QString error;
    SendInfo info = SendInfo::None;
    const std::optional<SendOptions> options = ParseSendOptions(app.arguments(), &error, &info);
    if (info == SendInfo::Help) {
        std::fputs(SendUsage().toUtf8().constData(), stdout);
        return kAllSent;
    }
    if (info == SendInfo::Version) {
        std::fputs("tessaly-send " TESSALY_VERSION "\n", stdout);
        return kAllSent;
    }
    if (!options) {
        ConsoleFrontEnd::toStderr(QStringLiteral("tessaly-send: ") + error);
        std::fputs(SendUsage().toUtf8().constData(), stderr);
        return kNotRun;
    }
    try {
        if (options->history || options->historyOf) {
            const mail::SendLog log(mail::SendLog::DefaultPath());
            if (options->historyOf)
                PrintMailingClients(log, *options->historyOf, options->json);
            else
                PrintMailings(log, *options->history, options->json);
            return kAllSent;
        }
        return run(*options);
    } catch (const std::exception& e) {
        ConsoleFrontEnd::toStderr(QStringLiteral("tessaly-send: ") + QString::fromUtf8(e.what()));
        return kNotRun;
    }
}
