#include "mail/Mailing.h"

#include "common/ShownText.h"
#include "mail/ClientColumns.h"
#include "mail/MailingChecks.h"
#include "mail/MailingClaim.h"
#include "mail/MergeValues.h"
#include "mail/RecipientListModel.h"
#include "mail/SendLog.h"
#include "mail/SendLogRecorder.h"
#include "mail/ShownTexts.h"
#include "platform/db/Query.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <memory>
#include <optional>

namespace mail {

namespace {

constexpr int kAddressesNamed = 10;  // in the question about shared addresses
constexpr int kClientsNamed = 20;    // in the questions about values and attachments

QList<RunClient> tickedClients(const RecipientListModel& list) {
    QList<RunClient> ticked;
    for (const RecipientRow& row : list.rows())
        if (row.ticked) ticked.append({row.id, row.email, row.fullName});
    return ticked;
}

QString andMore(int more) { return Shown(QT_TRANSLATE_NOOP("mail", "and %L1 more")).arg(more); }

// A status line: a ticked client left out, and why.
QString skipped(const QString& address, const QString& why) {
    return Shown(QT_TRANSLATE_NOOP("mail", "Skipped: %1 (%2)")).arg(address, why);
}

QString nothingSent(const std::exception& e) {
    return Shown(kNothingSentPrefix) + QString::fromUtf8(e.what());
}

class MailingSteps {
public:
    MailingSteps(Mailing& m, MailingFrontEnd& fe) : m_(m), fe_(fe), list_(*m.list) {}

    SendRunResult operator()() {
        SendRunResult result;
        const int ticked = int(tickedClients(list_).size());
        if (!fe_.ConfirmSend(SendQuestion(m_.run.fields.subject, ticked))) return result;
        if (!placeholdersName() || !askAboutEmptyValues() || !checkClientAttachments())
            return result;
        if (ticked > 0 && tickedClients(list_).isEmpty()) {
            fe_.Warning(Shown(kEveryClientLeftOutMessage));
            return result;
        }
        if (!openLog()) return result;
        const mail::MailingKey key = mail::KeyOf(m_.run.fields, m_.databaseFile);
        std::optional<mail::MailingClaim> claim;
        try {
            claim.emplace(QFileInfo(log_->path()).absolutePath(), key);
        } catch (const std::runtime_error& e) {
            fe_.Warning(QString::fromUtf8(e.what()));
            return result;
        }
        if (!leaveOutEarlierDeliveries(key) || !oneMessagePerAddress()) return result;
        const QList<RunClient> chosen = tickedClients(list_);
        if (chosen.isEmpty() && ticked > 0) {
            result.outcome = SendRunResult::Outcome::NothingLeft;
            return result;
        }
        return run(key, chosen);
    }

private:
    // The client table's columns, read once when a placeholder may name one of them.
    void readColumns() {
        const SendRunFields& f = m_.run.fields;
        QStringList texts = {f.subject, f.markdown.isEmpty() ? f.body : f.markdown};
        texts.append(f.attachments);
        db::Connection* connection = m_.run.clients ? m_.run.clients->connection() : nullptr;
        if (connection && NeedsClientColumns(texts)) columns_ = ClientColumns::Read(*connection);
    }

    // False when a placeholder names nothing and the front end does not send it as typed.
    bool placeholdersName() {
        readColumns();
        const QStringList unknown = UnknownPlaceholders(m_.run.fields, columns_.columns());
        if (unknown.isEmpty()) return true;
        return fe_.SendUnknownAsTyped(UnknownPlaceholdersMessage(unknown, columns_.columns()),
                                      UnknownPlaceholdersQuestion(unknown, columns_.columns()),
                                      unknown);
    }

    QHash<QString, QString> namedValuesOf(const RecipientRow& row) const {
        return NamedValuesFor(row.fullName, columns_.valuesOf(row.id));
    }

    static QString clientName(const RecipientRow& row) {
        return QStringLiteral("%1 %2 <%3>").arg(row.id).arg(row.fullName, row.email);
    }

    // The first of `clients`, one a line, and how many more there are.
    static QString firstOf(const QStringList& clients) {
        QString text = clients.mid(0, kClientsNamed).join(QLatin1Char('\r'));
        if (clients.size() > kClientsNamed)
            text += QLatin1Char('\r') + andMore(int(clients.size()) - kClientsNamed);
        return text;
    }

    // False on Cancel.
    bool askAboutEmptyValues() {
        const QStringList toFill = PlaceholdersToFill(m_.run.fields);
        if (toFill.isEmpty()) return true;
        QVector<int> rows;
        QStringList names;
        QStringList clients;
        for (int row = 0; row < list_.RowCount(); ++row) {
            if (!list_.IsTicked(row)) continue;
            const RecipientRow& client = list_.rows()[row];
            const QStringList empty = EmptyPlaceholders(toFill, namedValuesOf(client));
            if (empty.isEmpty()) continue;
            rows.append(row);
            clients.append(clientName(client));
            for (const QString& name : empty)
                if (!names.contains(name)) names.append(name);
        }
        if (rows.isEmpty()) return true;
        const QString question =
            Shown(QT_TRANSLATE_NOOP("mail",
                                    "%L1 ticked clients have no %2: send with it empty, untick "
                                    "them, or cancel\r\r%3\r\rYes sends with it empty, No "
                                    "unticks them."))
                .arg(rows.size())
                .arg(names.join(Shown(QT_TRANSLATE_NOOP("mail", " or "))), firstOf(clients));
        const MailingAnswer answer = fe_.SendWithEmptyValues(question, names, clients);
        if (answer == MailingAnswer::Cancel) return false;
        if (answer == MailingAnswer::No)
            untick(rows,
                   Shown(QT_TRANSLATE_NOOP("mail", "no %1")).arg(names.join(QStringLiteral("/"))));
        return true;
    }

    void untick(const QVector<int>& rows, const QString& why) {
        for (int row : rows) fe_.AddStatusLine(skipped(list_.rows()[row].email, why));
        list_.setRowsTicked(rows, false);
    }

    // Fills and checks every ticked client's own attachments; false on Cancel.
    bool checkClientAttachments() {
        const SendRunFields& f = m_.run.fields;
        if (std::none_of(f.attachments.begin(), f.attachments.end(), IsClientAttachment))
            return true;
        const QString date = FormatDate(m_.run.clock().date(), m_.run.separators);
        const QString time = FormatTime(m_.run.clock().time(), m_.run.separators);
        QVector<int> rows;
        QStringList clients;
        for (int row = 0; row < list_.RowCount(); ++row) {
            if (!list_.IsTicked(row)) continue;
            const RecipientRow& client = list_.rows()[row];
            const ClientFiles files = FillClientAttachments(f.attachments, namedValuesOf(client),
                                                            client.fullName, date, time);
            if (files.fault.isEmpty()) {
                clientFiles_.insert(client.id, files.files);
                QStringList& paths = clientPaths_[client.id];
                for (const mail::LoggedAttachment& file : files.files) paths.append(file.path);
                continue;
            }
            rows.append(row);
            clients.append(clientName(client) + QStringLiteral(": ") + files.fault);
        }
        if (!rows.isEmpty()) {
            const QString question =
                Shown(QT_TRANSLATE_NOOP("mail",
                                        "%L1 ticked clients cannot be sent their own "
                                        "attachment:\r\r%2\r\rUntick them and send to the "
                                        "others?"))
                    .arg(rows.size())
                    .arg(firstOf(clients));
            if (!fe_.LeaveOutUnattachable(question, clients)) return false;
            untick(rows, Shown(QT_TRANSLATE_NOOP("mail", "no attachment of its own")));
        }
        m_.run.clientAttachments = &clientPaths_;
        return true;
    }

    bool openLog() {
        const QString path = m_.logPath.isEmpty() ? mail::SendLog::DefaultPath() : m_.logPath;
        try {
            log_ = std::make_unique<mail::SendLog>(path);
            return true;
        } catch (const mail::SendLogDamaged& e) {
            if (!fe_.StartNewLog(QString::fromUtf8(e.what()))) return false;
        } catch (const mail::SendLogError& e) {
            fe_.Warning(nothingSent(e));
            return false;
        }
        try {
            log_ = std::make_unique<mail::SendLog>(path, mail::SendLog::Opening::StartAfresh);
            fe_.AddStatusLine(log_->setAsideNote());
            return true;
        } catch (const mail::SendLogError& e) {
            fe_.Warning(nothingSent(e));
            return false;
        }
    }

    void leaveOut(const QList<qint32>& ids, const QString& why) {
        QVector<int> rows;
        for (int row = 0; row < list_.RowCount(); ++row) {
            if (!list_.IsTicked(row) || !ids.contains(list_.KeyOf(row))) continue;
            rows.append(row);
            fe_.AddStatusLine(skipped(list_.rows()[row].email, why));
        }
        list_.setRowsTicked(rows, false);
    }

    // False on Cancel.
    bool leaveOutEarlierDeliveries(const mail::MailingKey& key) {
        const QList<RunClient> ticked = tickedClients(list_);
        const RepeatedClients repeated = FindRepeatedClients(*log_, key, ticked, clientFiles_);
        if (!repeated.sent.isEmpty()) {
            const MailingAnswer answer = fe_.SkipEarlierDeliveries(RepeatQuestion(repeated));
            if (answer == MailingAnswer::Cancel) return false;
            if (answer == MailingAnswer::Yes)
                leaveOut(repeated.sent,
                         Shown(QT_TRANSLATE_NOOP("mail", "already received this mailing")));
        }
        if (!repeated.unknown.isEmpty()) {
            const MailingAnswer answer =
                fe_.SkipPossibleDeliveries(UnknownRepeatQuestion(repeated, ticked));
            if (answer == MailingAnswer::Cancel) return false;
            if (answer == MailingAnswer::Yes)
                leaveOut(repeated.unknown,
                         Shown(QT_TRANSLATE_NOOP("mail", "may have received this mailing")));
        }
        return true;
    }

    // False on Cancel. Addresses are compared without regard to case; empty ones are not
    // shared (they fail on their own).
    bool oneMessagePerAddress() {
        QHash<QString, QVector<int>> rowsOf;
        QStringList order;
        for (int row = 0; row < list_.RowCount(); ++row) {
            const QString address = list_.rows()[row].email.trimmed().toCaseFolded();
            if (!list_.IsTicked(row) || address.isEmpty()) continue;
            QVector<int>& rows = rowsOf[address];
            if (rows.size() == 1) order.append(address);
            rows.append(row);
        }
        if (order.isEmpty()) return true;
        const MailingAnswer answer = fe_.OneMessagePerAddress(sharedQuestion(rowsOf, order));
        if (answer == MailingAnswer::Cancel) return false;
        if (answer == MailingAnswer::No) return true;
        QVector<int> later;
        for (const QString& address : order) {
            const QVector<int>& rows = rowsOf[address];
            const RecipientRow& first = list_.rows()[rows[0]];
            for (int i = 1; i < rows.size(); ++i) {
                const RecipientRow& row = list_.rows()[rows[i]];
                fe_.AddStatusLine(skipped(
                    row.email,
                    Shown(QT_TRANSLATE_NOOP("mail", "client %1: the same address as client %2"))
                        .arg(row.id)
                        .arg(first.id)));
                later.append(rows[i]);
            }
        }
        list_.setRowsTicked(later, false);
        return true;
    }

    QString sharedQuestion(const QHash<QString, QVector<int>>& rowsOf, const QStringList& order) {
        QStringList named;
        for (int i = 0; i < order.size() && i < kAddressesNamed; ++i)
            named.append(fillIn(
                Shown(QT_TRANSLATE_NOOP("mail", "%1 (%L2 clients)")),
                {list_.rows()[rowsOf[order[i]][0]].email, QString::number(rowsOf[order[i]].size())},
                QLocale()));
        if (order.size() > kAddressesNamed)
            named.append(andMore(int(order.size()) - kAddressesNamed));
        return Shown(QT_TRANSLATE_NOOP("mail",
                                       "%L1 addresses are held by more than one ticked client: "
                                       "%2. Send one message per address, to the first of its "
                                       "clients (Yes), or one to each client (No)?"))
            .arg(order.size())
            .arg(named.join(QStringLiteral(", ")));
    }

    SendRunResult run(const mail::MailingKey& key, const QList<RunClient>& chosen) {
        std::optional<SendLogRecorder> recorder;
        try {
            recorder.emplace(*log_, key, m_.run.fields, chosen, clientFiles_);
        } catch (const mail::SendLogError& e) {
            fe_.Warning(nothingSent(e));
            return {};
        }
        SendRunContext& context = m_.run;
        context.ticks = &list_;
        context.frontEnd = &fe_;
        context.observer = &*recorder;
        SendRunResult result;
        try {
            result = RunSend(context);
        } catch (...) {
            // Refused while the session was set up: nothing was connected.
            try {
                recorder->discard();
            } catch (const mail::SendLogError&) {
                // The entry stays, every client "not tried": true, if not needed.
            }
            throw;
        }
        try {
            if (result.outcome == SendRunResult::Outcome::NotStarted)
                recorder->discard();
            else
                recorder->finish();
        } catch (const mail::SendLogError& e) {
            fe_.Warning(QString::fromUtf8(e.what()));
        }
        return result;
    }

    Mailing& m_;
    MailingFrontEnd& fe_;
    RecipientListModel& list_;
    std::unique_ptr<mail::SendLog> log_;
    ClientColumns columns_;
    // Each ticked client's own attachments, as checked: for the log and for the run.
    QHash<qint32, QList<mail::LoggedAttachment>> clientFiles_;
    QHash<qint32, QStringList> clientPaths_;
};

}  // namespace

QString SendQuestion(const QString& subject, int clients) {
    // In one pass: a subject may hold "%1" itself.
    return fillIn(Shown(QT_TRANSLATE_NOOP("mail", "Send \"%1\" to %L2 clients?")),
                  {subject, QString::number(clients)}, QLocale());
}

SendRunResult RunMailing(Mailing& mailing, MailingFrontEnd& frontEnd) {
    return MailingSteps(mailing, frontEnd)();
}

}  // namespace mail
