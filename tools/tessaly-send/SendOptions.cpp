#include "SendOptions.h"

namespace {

// The options that take a value, each handled in ParseSendOptions.
const QStringList kValueOptions = {
    QStringLiteral("--db"),         QStringLiteral("--server"),    QStringLiteral("--from"),
    QStringLiteral("--subject"),    QStringLiteral("--body-file"), QStringLiteral("--html-file"),
    QStringLiteral("--attach"),     QStringLiteral("--rate"),      QStringLiteral("--ids"),
    QStringLiteral("--history-of"), QStringLiteral("--timeout"),   QStringLiteral("--token-store"),
    QStringLiteral("--mailing"),    QStringLiteral("--reply-to"),  QStringLiteral("--test-to")};

// The switches that take no value, each with the option it turns on.
const struct {
    const char* name;
    bool SendOptions::*flag;
} kSwitches[] = {{"--dry-run", &SendOptions::dryRun},
                 {"--sign-in", &SendOptions::signIn},
                 {"--sign-out", &SendOptions::signOut},
                 {"--json", &SendOptions::json},
                 {"--resend-unknown", &SendOptions::resendUnknown},
                 {"--per-client", &SendOptions::perClient},
                 {"--new-log", &SendOptions::newLog},
                 {"--allow-empty", &SendOptions::allowEmpty},
                 {"--skip-missing", &SendOptions::skipMissing},
                 {"--as-typed", &SendOptions::asTyped}};

bool SendOptions::*switchNamed(const QString& name) {
    for (const auto& option : kSwitches)
        if (name == QLatin1String(option.name)) return option.flag;
    return nullptr;
}

std::optional<QVector<qint32>> parseIds(const QString& text) {
    QVector<qint32> ids;
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
        ids.append(id);
    }
    return ids;
}

}  // namespace

QString SendUsage() {
    return QStringLiteral(
        "usage: tessaly-send [--db FILE] [--server HOST] [--from ADDR] [--subject TEXT]\n"
        "                    [--body-file FILE | --html-file FILE] [--attach FILE]...\n"
        "                    [--mailing FILE] [--reply-to ADDR] [--test-to ADDR]\n"
        "                    [--ids 3,7,12] [--rate N] [--timeout S]\n"
        "                    [--dry-run] [--skip-sent | --resend] [--resend-unknown]\n"
        "                    [--per-client] [--new-log] [--allow-empty] [--skip-missing]\n"
        "                    [--as-typed]\n"
        "       tessaly-send --history [N] [--json]\n"
        "       tessaly-send --history-of ID [--json]\n"
        "       tessaly-send -h | --help | --version\n"
        "       tessaly-send [--db FILE] [--token-store keyring|file] --sign-in | --sign-out\n"
        "Sends one message to each chosen client of the database, with [FULLNAME], [DATE]\n"
        "and [TIME] filled in the subject and the body, as are [FIRSTNAME] and [LASTNAME]\n"
        "(the full name's first and last word, titles such as Dr., Mrs. or Herr left out)\n"
        "and [COLUMN] for any other column of tblClients ([COMPANY] for a column Company,\n"
        "blanks left out). --html-file FILE sends a formatted body written in Markdown: an\n"
        "HTML part with the pictures the file shows (local files, looked for beside it), and\n"
        "a plain-text part made from it; HTML in the file is shown as text. --from takes an\n"
        "address or a name and an address (\"Office Mailer <office@example.com>\"). Status\n"
        "--mailing FILE sends a mailing saved by the composition window (subject, body,\n"
        "attachments, Reply-To and pace; --subject, --body-file, --html-file and --attach\n"
        "cannot be given with it, --reply-to and --rate replace its own). --reply-to ADDR\n"
        "asks the clients to reply to ADDR (one mailbox, as --from). --test-to ADDR sends only\n"
        "the first chosen client's message, with \"[TEST] \" before its subject, to ADDR, and\n"
        "writes nothing to the send log. Status\n"
        "lines go to stdout, oldest first (a client the\n"
        "server refused as \"Failed: ADDRESS: REASON\", one cut off before the end of its\n"
        "message as \"Not sent: ...\", one whose end went out unanswered as \"May have arrived:\n"
        "...\"), then one line \"address (reason)\" per client that did not surely get it.\n"
        "--rate N sends at most N messages a minute. --timeout S gives up on a connection\n"
        "attempt, a reply or a stalled write after S seconds (default 30 to connect, 60 else).\n"
        "A refusal for the moment (4xx) is tried again after 30, 60 and 120 s. Ctrl-C or\n"
        "SIGTERM stops after the message in flight and prints who was sent, failed, unknown\n"
        "and not tried.\n"
        "Every run is written to the send log ($XDG_STATE_HOME/tessaly/send-log.sqlite, private\n"
        "to you), every chosen client as \"not tried\" before the first message. By default\n"
        "(--skip-sent) clients who already received the same mailing (same body, attachments,\n"
        "sender, subject and database), or whose message may have arrived when a run ended,\n"
        "are left out and listed; --resend sends to them all again, --resend-unknown to those\n"
        "whose message may have arrived. Clients who share an address (in any case) get one\n"
        "message, to the first of them; --per-client sends one to each. Only one run of a\n"
        "mailing goes at a time: a second is refused, naming the first. A damaged send log\n"
        "stops the run; --new-log keeps it aside and starts a new, empty one (earlier\n"
        "deliveries can then no longer be checked).\n"
        "Before the first message: a bracketed upper-case word that names no placeholder\n"
        "([FULNAME]) stops the run, naming it, unless --as-typed sends such words as typed (a\n"
        "tag such as [URGENT]); clients with no value for a placeholder of the\n"
        "subject or body stop it too, listed, unless --allow-empty sends to them with it\n"
        "empty. An --attach path may hold placeholders (\"/srv/invoices/[ID].pdf\"): each\n"
        "client gets its own file, which must be in the folder before the first placeholder\n"
        "(a value holding \"/\" or \"..\", or a link out of it, is refused). Clients whose file\n"
        "is missing or refused stop the run, listed, unless --skip-missing leaves them out.\n"
        "--history [N] lists the last N mailings (all without N), --history-of ID one mailing's\n"
        "clients.\n"
        "Exit status: 0 all sent, 1 some failed, 2 the run could not start or ended on an\n"
        "error (a refused sign-in among them), 3 stopped (Ctrl-C, SIGTERM, or the server's\n"
        "sending quota).\n"
        "With an OAuth 2.0 type in the settings, --sign-in signs the settings' account in "
        "(Microsoft\n"
        "365: with a code entered on any device; Google: in a browser on this machine) and keeps\n"
        "the grant in the desktop keyring; --sign-out removes it. Without a desktop session\n"
        "(a scheduled job), --token-store file keeps it in a file only you may read instead\n"
        "($XDG_STATE_HOME/tessaly/sign-in-tokens.json); give it to every run, or set\n"
        "TokenStore=file under [OAuth] in ~/.config/Tessaly/Tessaly.ini.\n");
}

std::optional<SendOptions> ParseSendOptions(const QStringList& arguments, QString* error,
                                            SendInfo* info) {
    SendOptions options;
    *info = SendInfo::None;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            *info = SendInfo::Help;
            return std::nullopt;
        }
        if (name == QLatin1String("--version")) {
            *info = SendInfo::Version;
            return std::nullopt;
        }
        if (bool SendOptions::*flag = switchNamed(name)) {
            options.*flag = true;
            continue;
        }
        if (name == QLatin1String("--skip-sent") || name == QLatin1String("--resend")) {
            options.skipSent = name == QLatin1String("--skip-sent");
            continue;
        }
        if (name == QLatin1String("--history")) {
            bool counted = false;
            const int count = i + 1 < arguments.size() ? arguments[i + 1].toInt(&counted) : 0;
            if (counted && count < 0) {
                *error =
                    QStringLiteral("--history takes a number of mailings: ") + arguments[i + 1];
                return std::nullopt;
            }
            options.history = counted ? count : 0;
            i += counted ? 1 : 0;
            continue;
        }
        if (!kValueOptions.contains(name)) {
            *error = name.startsWith(QLatin1Char('-'))
                         ? QStringLiteral("unknown option ") + name
                         : QStringLiteral("unexpected argument ") + name;
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            *error = name + QStringLiteral(" needs a value");
            return std::nullopt;
        }
        const QString value = arguments[++i];
        if (name == QLatin1String("--db")) {
            options.database = value;
        } else if (name == QLatin1String("--server")) {
            options.server = value;
        } else if (name == QLatin1String("--from")) {
            options.from = value;
        } else if (name == QLatin1String("--subject")) {
            options.subject = value;
        } else if (name == QLatin1String("--body-file")) {
            options.bodyFile = value;
        } else if (name == QLatin1String("--html-file")) {
            options.htmlFile = value;
        } else if (name == QLatin1String("--attach")) {
            options.attachments.append(value);
        } else if (name == QLatin1String("--mailing")) {
            options.mailingFile = value;
        } else if (name == QLatin1String("--reply-to")) {
            options.replyTo = value;
        } else if (name == QLatin1String("--test-to")) {
            options.testTo = value;
        } else if (name == QLatin1String("--rate")) {
            bool ok = false;
            options.ratePerMinute = value.toInt(&ok);
            if (!ok || *options.ratePerMinute < 0) {
                *error =
                    QStringLiteral("--rate takes a whole number of messages a minute: ") + value;
                return std::nullopt;
            }
        } else if (name == QLatin1String("--timeout")) {
            bool ok = false;
            options.timeoutSeconds = value.toInt(&ok);
            if (!ok || options.timeoutSeconds < 1 || options.timeoutSeconds > 86400) {
                *error = QStringLiteral("--timeout takes a whole number of seconds: ") + value;
                return std::nullopt;
            }
        } else if (name == QLatin1String("--token-store")) {
            if (value != QLatin1String("keyring") && value != QLatin1String("file")) {
                *error = QStringLiteral("--token-store takes keyring or file: ") + value;
                return std::nullopt;
            }
            options.tokenStore = value;
        } else if (name == QLatin1String("--history-of")) {
            bool ok = false;
            options.historyOf = value.toLongLong(&ok);
            if (!ok) {
                *error = QStringLiteral("--history-of takes a mailing's number: ") + value;
                return std::nullopt;
            }
        } else {
            options.ids = parseIds(value);
            if (!options.ids) {
                *error = QStringLiteral("--ids takes whole numbers separated by commas: ") + value;
                return std::nullopt;
            }
        }
    }
    if (!options.bodyFile.isEmpty() && !options.htmlFile.isEmpty()) {
        *error = QStringLiteral(
            "give --body-file or --html-file, not both: the plain text of a "
            "formatted body is made from its file");
        return std::nullopt;
    }
    const bool composed = !options.subject.isEmpty() || !options.bodyFile.isEmpty() ||
                          !options.htmlFile.isEmpty() || !options.attachments.isEmpty();
    if (!options.mailingFile.isEmpty() && composed) {
        *error = QStringLiteral(
            "--mailing takes the subject, body and attachments from its file: give none of "
            "--subject, --body-file, --html-file or --attach with it");
        return std::nullopt;
    }
    return options;
}
