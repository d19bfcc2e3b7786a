#include "SendOptions.h"

namespace {

// The options that take a value, each handled in ParseSendOptions.
const QStringList kValueOptions = {QStringLiteral("--db"),      QStringLiteral("--server"),
                                   QStringLiteral("--from"),    QStringLiteral("--subject"),
                                   QStringLiteral("--body-file"), QStringLiteral("--attach"),
                                   QStringLiteral("--ids")};

std::optional<QVector<qint32>> parseIds(const QString& text) {
    QVector<qint32> ids;
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        ids.append(id);
    }
    return ids;
}

}  // namespace

QString SendUsage() {
    return QStringLiteral(
        "usage: tessaly-send [--db FILE] [--server HOST] [--from ADDR] [--subject TEXT]\n"
        "                    [--body-file FILE] [--attach FILE]... [--ids 3,7,12] [--dry-run]\n"
        "       tessaly-send --help | --version\n"
        "       tessaly-send [--db FILE] --sign-in\n"
        "Sends one message to each chosen client of the database, with [FULLNAME], [DATE]\n"
        "and [TIME] filled in the body. Status lines go to stdout, oldest first, then one line\n"
        "\"address (reason)\" per failed client. Exit status: 0 all sent, 1 some failed,\n"
        "2 the run could not start or ended early.\n"
        "With an OAuth 2.0 type in the settings, --sign-in signs the settings' account in (Microsoft\n"
        "365: with a code entered on any device; Google: in a browser on this machine) and keeps\n"
        "the grant in the desktop keyring.\n");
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
        if (name == QLatin1String("--dry-run")) {
            options.dryRun = true;
            continue;
        }
        if (name == QLatin1String("--sign-in")) {
            options.signIn = true;
            continue;
        }
        if (!kValueOptions.contains(name)) {
            *error = name.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option ") + name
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
        } else if (name == QLatin1String("--attach")) {
            options.attachments.append(value);
        } else {
            options.ids = parseIds(value);
            if (!options.ids) {
                *error = QStringLiteral("--ids takes whole numbers separated by commas: ") + value;
                return std::nullopt;
            }
        }
    }
    return options;
}
