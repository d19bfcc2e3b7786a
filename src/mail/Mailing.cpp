#include "mail/Mailing.h"

#include "mail/MailingClaim.h"
#include "mail/RecipientListModel.h"
#include "mail/SendLog.h"
#include "mail/SendLogRecorder.h"

#include <QFileInfo>
#include <QHash>
#include <memory>
#include <optional>

namespace {

constexpr int kAddressesNamed = 10;  // in the question about shared addresses

QList<RunClient> tickedClients(const RecipientListModel& list) {
    QList<RunClient> ticked;
    for (const RecipientRow& row : list.rows())
        if (row.ticked) ticked.append({row.id, row.email, row.fullName});
    return ticked;
}

QString nothingSent(const std::exception& e) {
    return QString::fromLatin1(kNothingSentPrefix) + QString::fromUtf8(e.what());
}

class MailingSteps {
public:
    MailingSteps(Mailing& m, MailingFrontEnd& fe) : m_(m), fe_(fe), list_(*m.list) {}

    SendRunResult operator()() {
        SendRunResult result;
        const int ticked = int(tickedClients(list_).size());
        if (!fe_.ConfirmSend(SendQuestion(m_.run.fields.subject, ticked))) return result;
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
            fe_.AddStatusLine(QStringLiteral("Skipped: %1 (%2)").arg(list_.rows()[row].email, why));
        }
        list_.setRowsTicked(rows, false);
    }

    // False on Cancel.
    bool leaveOutEarlierDeliveries(const mail::MailingKey& key) {
        const QList<RunClient> ticked = tickedClients(list_);
        const RepeatedClients repeated = FindRepeatedClients(*log_, key, ticked);
        if (!repeated.sent.isEmpty()) {
            const MailingAnswer answer = fe_.SkipEarlierDeliveries(RepeatQuestion(repeated));
            if (answer == MailingAnswer::Cancel) return false;
            if (answer == MailingAnswer::Yes)
                leaveOut(repeated.sent, QStringLiteral("already received this mailing"));
        }
        if (!repeated.unknown.isEmpty()) {
            const MailingAnswer answer =
                fe_.SkipPossibleDeliveries(UnknownRepeatQuestion(repeated, ticked));
            if (answer == MailingAnswer::Cancel) return false;
            if (answer == MailingAnswer::Yes)
                leaveOut(repeated.unknown, QStringLiteral("may have received this mailing"));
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
                fe_.AddStatusLine(QStringLiteral("Skipped: %1 (client %2: the same address as "
                                                 "client %3)")
                                      .arg(row.email)
                                      .arg(row.id)
                                      .arg(first.id));
                later.append(rows[i]);
            }
        }
        list_.setRowsTicked(later, false);
        return true;
    }

    QString sharedQuestion(const QHash<QString, QVector<int>>& rowsOf, const QStringList& order) {
        QStringList named;
        for (int i = 0; i < order.size() && i < kAddressesNamed; ++i)
            named.append(QStringLiteral("%1 (%2 clients)")
                             .arg(list_.rows()[rowsOf[order[i]][0]].email)
                             .arg(rowsOf[order[i]].size()));
        if (order.size() > kAddressesNamed)
            named.append(QStringLiteral("and %1 more").arg(order.size() - kAddressesNamed));
        return QStringLiteral(
                   "%1 addresses are held by more than one ticked client: %2. Send "
                   "one message per address, to the first of its clients (Yes), or "
                   "one to each client (No)?")
            .arg(order.size())
            .arg(named.join(QStringLiteral(", ")));
    }

    SendRunResult run(const mail::MailingKey& key, const QList<RunClient>& chosen) {
        std::optional<SendLogRecorder> recorder;
        try {
            recorder.emplace(*log_, key, m_.run.fields, chosen);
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
};

}  // namespace

QString SendQuestion(const QString& subject, int clients) {
    return QStringLiteral("Send \"%1\" to %2 clients?").arg(subject).arg(clients);
}

SendRunResult RunMailing(Mailing& mailing, MailingFrontEnd& frontEnd) {
    return MailingSteps(mailing, frontEnd)();
}
