#include "mail/SendLog.h"

#include "common/ShownText.h"
#include "mail/ShownTexts.h"
#include "mail/StateFolder.h"

#include <sqlite3.h>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <vector>

namespace mail {

namespace {

// 1: mailings, their attachments, bodies and attempts. 2: each client's own files; a log of
// version 1 gains the empty table when it is opened, and reads as before.
constexpr int kSchemaVersion = 2;
constexpr int kBusyTimeoutMs = 5000;

const char* const kSchema = R"(
create table if not exists mailing(
  id integer primary key,
  started text not null,
  user text not null,
  database_file text not null,
  server text not null,
  sender text not null,
  subject text not null,
  digest text not null);
create table if not exists attachment(
  mailing_id integer not null references mailing(id) on delete cascade,
  position integer not null,
  path text not null,
  digest text not null,
  primary key(mailing_id, position));
create table if not exists client_attachment(
  mailing_id integer not null references mailing(id) on delete cascade,
  client_id integer not null,
  position integer not null,
  path text not null,
  digest text not null,
  primary key(mailing_id, client_id, position));
create table if not exists body(
  digest text primary key,
  text text not null);
create table if not exists attempt(
  id integer primary key,
  mailing_id integer not null references mailing(id) on delete cascade,
  client_id integer not null,
  address text not null,
  outcome text not null,
  reply text not null default '',
  message_id text not null default '',
  at text not null);
create index if not exists attempt_by_mailing on attempt(mailing_id, client_id);
create index if not exists mailing_by_key on mailing(database_file, digest);
)";

// Outcomes as stored.
const char* storedName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Sending: return "sending";
    case Outcome::Sent: return QT_TRANSLATE_NOOP("mail", "sent");
    case Outcome::Failed: return QT_TRANSLATE_NOOP("mail", "failed");
    case Outcome::Unknown: return QT_TRANSLATE_NOOP("mail", "unknown");
    case Outcome::NotTried: return QT_TRANSLATE_NOOP("mail", "not tried");
    }
    return "unknown";
}

Outcome outcomeFromStored(const QString& text) {
    for (Outcome o :
         {Outcome::Sending, Outcome::Sent, Outcome::Failed, Outcome::Unknown, Outcome::NotTried})
        if (text == QLatin1String(storedName(o))) return o;
    return Outcome::Unknown;
}

// A reason the log cannot be used, naming its file (%1) and more.
std::string logText(const char* pattern, const QString& path, const QStringList& more = {}) {
    return fillIn(Shown(pattern), QStringList{path} + more, QLocale()).toStdString();
}

QString nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QDateTime timeOf(const QString& text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    t.setTimeSpec(Qt::UTC);
    return t;
}

QString currentUser() {
    if (const passwd* entry = getpwuid(getuid())) return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(getuid());
}

bool isDamage(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

// A failure of SQLite, with its result code, so that damage can be told from other faults.
struct SqliteFailure : SendLogError {
    SqliteFailure(int code, const std::string& what) : SendLogError(what), code(code) {}
    int code;
};

// One prepared statement; parameters are bound by position from 1.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        check(sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int i, qint64 value) {
        check(sqlite3_bind_int64(stmt_, i, value));
        return *this;
    }
    // True while a row is at hand.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) check(rc);
        return false;
    }
    void run() {
        step();
        reset();
    }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    QString text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    void check(int rc) {
        if (rc == SQLITE_OK) return;
        const int code = sqlite3_extended_errcode(db_) & 0xff;
        throw SqliteFailure(code ? code : rc, sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

QString OutcomeText(Outcome outcome) {
    return QString::fromLatin1(outcome == Outcome::Sending ? "unknown" : storedName(outcome));
}

QString ShownOutcomeText(Outcome outcome) {
    return Shown(outcome == Outcome::Sending ? "unknown" : storedName(outcome));
}

QString FileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

class SendLog::Impl {
public:
    QString path;
    QString setAsideNote;
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> insertAttempt;
    std::unique_ptr<Statement> updateAttempt;
    std::unique_ptr<Statement> findAttempt;

    struct Pending {
        qint64 mailingId;
        qint32 clientId;
        QString address;
        Outcome outcome;
        QString reply;
        QString messageId;
        QString at;
    };
    std::vector<Pending> pending;

    ~Impl() { close(); }

    void close() {
        insertAttempt.reset();
        updateAttempt.reset();
        findAttempt.reset();
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    void exec(const char* sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        if (rc == SQLITE_OK) return;
        const std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw SqliteFailure(sqlite3_extended_errcode(db) & 0xff, text);
    }

    qint64 schemaVersion() {
        Statement version(db, "pragma user_version");
        return version.step() ? version.integer(0) : 0;
    }

    // Opening writes nothing to a log that already has its tables, so that any number of
    // processes can open and read it while one of them writes.
    void openAndCheck() {
        const int rc = sqlite3_open_v2(
            path.toUtf8().constData(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) throw SqliteFailure(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        {
            Statement check(db, "pragma quick_check");
            while (check.step())
                if (check.text(0) != QLatin1String("ok"))
                    throw SqliteFailure(SQLITE_CORRUPT, check.text(0).toStdString());
        }
        exec("pragma journal_mode=wal");
        exec("pragma synchronous=normal");
        exec("pragma foreign_keys=on");
        if (schemaVersion() > kSchemaVersion)
            throw SendLogError(logText(
                QT_TRANSLATE_NOOP(
                    "mail", "the send log %1 was written by a newer Tessaly; it is left as it is"),
                path));
        if (schemaVersion() < kSchemaVersion) {
            exec("begin immediate");
            exec(kSchema);
            exec(("pragma user_version=" + std::to_string(kSchemaVersion)).c_str());
            exec("commit");
        }
        insertAttempt = std::make_unique<Statement>(
            db,
            "insert into attempt(mailing_id, client_id, address, outcome, reply, message_id, at) "
            "values(?, ?, ?, ?, ?, ?, ?)");
        updateAttempt = std::make_unique<Statement>(
            db, "update attempt set outcome = ?, reply = ?, message_id = ?, at = ? where id = ?");
        findAttempt = std::make_unique<Statement>(db,
                                                  "select id from attempt where mailing_id = ? and "
                                                  "client_id = ? order by id desc limit 1");
    }

    // Two processes that open a new log at the same moment race to turn it into WAL mode
    // and to make its tables; SQLite answers the loser "busy" at once, without waiting on
    // its busy handler (a lock it cannot wait for without risking a deadlock). The loser
    // starts over until the winner is done, within the same time a busy write may wait.
    void openAndCheckWhileBusy() {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            try {
                openAndCheck();
                return;
            } catch (const SqliteFailure& e) {
                if (e.code != SQLITE_BUSY || waited.elapsed() >= kBusyTimeoutMs) throw;
                close();
                QThread::msleep(20);
            }
        }
    }

    // Renames the damaged file (and its WAL and shared-memory files) aside.
    QString keepAside() {
        close();
        const QString aside =
            path + QStringLiteral(".damaged-") +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
                throw SendLogError(
                    logText(QT_TRANSLATE_NOOP(
                                "mail", "the send log %1 is damaged and could not be moved aside"),
                            path));
        }
        return aside;
    }

    std::string cannotBeWritten(const std::string& why) const {
        return logText(QT_TRANSLATE_NOOP("mail", "the send log %1 cannot be written: %2"), path,
                       {QString::fromStdString(why)});
    }

    // The log's folder, made private when this user makes it.
    void makeFolder() {
        const QString folder = QFileInfo(path).absolutePath();
        if (!MakePrivateFolder(folder))
            throw SendLogError(
                logText(QT_TRANSLATE_NOOP(
                            "mail", "the send log cannot be written: the folder %1 cannot be made"),
                        folder));
    }

    // The log file is this user's own and private: a symbolic link or a file of another
    // user at its path is refused, and a new file is created readable by its owner only.
    void makePrivateFile() {
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                throw SendLogError(logText(
                    QT_TRANSLATE_NOOP(
                        "mail",
                        "the send log %1 is a symbolic link; it is not followed. Remove the link."),
                    path));
            if (st.st_uid != ::geteuid())
                throw SendLogError(
                    logText(QT_TRANSLATE_NOOP("mail",
                                              "the send log %1 belongs to another user (uid "
                                              "%2); it is neither read nor written."),
                            path, {QString::number(st.st_uid)}));
            if ((st.st_mode & 077) != 0) ::chmod(name.constData(), 0600);
            return;
        }
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) throw SendLogError(cannotBeWritten(std::strerror(errno)));
        if (fd >= 0) ::close(fd);
    }

    void open(bool startAfresh) {
        makeFolder();
        if (startAfresh) {
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
                const QString aside = keepAside();
                setAsideNote =
                    Shown(QT_TRANSLATE_NOOP("mail", "The earlier send log was kept as %1."))
                        .arg(aside);
            }
        }
        makePrivateFile();
        try {
            openAndCheckWhileBusy();
        } catch (const SqliteFailure& e) {
            close();
            if (isDamage(e.code))
                throw SendLogDamaged(
                    logText(QT_TRANSLATE_NOOP("mail", "the send log %1 is damaged (%2)"), path,
                            {QString::fromUtf8(e.what())}));
            throw SendLogError(cannotBeWritten(e.what()));
        } catch (...) {
            close();
            throw;
        }
    }

    // One transaction; a failure rolls it back and is a SendLogError.
    template <typename Work>
    void transaction(Work&& work) {
        try {
            exec("begin immediate");
            try {
                work();
                exec("commit");
            } catch (...) {
                sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
                throw;
            }
        } catch (const SqliteFailure& e) {
            throw SendLogError(cannotBeWritten(e.what()));
        }
    }

    // The row of the client's attempt in this run, or 0.
    qint64 attemptOf(qint64 mailingId, qint32 clientId) {
        findAttempt->bind(1, mailingId).bind(2, qint64(clientId));
        const qint64 id = findAttempt->step() ? findAttempt->integer(0) : 0;
        findAttempt->reset();
        return id;
    }

    void write(const Pending& p) {
        const qint64 row = attemptOf(p.mailingId, p.clientId);
        if (row != 0) {
            updateAttempt->bind(1, QString::fromLatin1(storedName(p.outcome)))
                .bind(2, p.reply)
                .bind(3, p.messageId)
                .bind(4, p.at)
                .bind(5, row);
            updateAttempt->run();
            return;
        }
        insertAttempt->bind(1, p.mailingId)
            .bind(2, qint64(p.clientId))
            .bind(3, p.address)
            .bind(4, QString::fromLatin1(storedName(p.outcome)))
            .bind(5, p.reply)
            .bind(6, p.messageId)
            .bind(7, p.at);
        insertAttempt->run();
    }

    void writePending() {
        for (const Pending& p : pending) write(p);
        pending.clear();
    }

    MailingEntry entryAt(Statement& s) const {
        MailingEntry m;
        m.id = s.integer(0);
        m.when = timeOf(s.text(1));
        m.user = s.text(2);
        m.key = {s.text(3), s.text(5), s.text(6), s.text(7)};
        m.server = s.text(4);
        m.sent = int(s.integer(8));
        m.failed = int(s.integer(9));
        m.unknown = int(s.integer(10));
        m.notTried = int(s.integer(11));
        return m;
    }

    QList<LoggedAttachment> attachmentsOf(qint64 mailingId) const {
        Statement s(db,
                    "select path, digest from attachment where mailing_id = ? order by position");
        s.bind(1, mailingId);
        QList<LoggedAttachment> list;
        while (s.step()) list.append({s.text(0), s.text(1)});
        return list;
    }
};

// The mailings with their counts; "%1" takes the condition.
static const char* const kMailingSelect =
    "select m.id, m.started, m.user, m.database_file, m.server, m.sender, m.subject, m.digest, "
    "coalesce(sum(a.outcome = 'sent'), 0), coalesce(sum(a.outcome = 'failed'), 0), "
    "coalesce(sum(a.outcome in ('unknown', 'sending')), 0), coalesce(sum(a.outcome = 'not tried'), "
    "0) "
    "from mailing m left join attempt a on a.mailing_id = m.id ";

SendLog::SendLog(const QString& path, Opening opening) : d(std::make_unique<Impl>()) {
    d->path = path;
    d->open(opening == Opening::StartAfresh);
}

SendLog::~SendLog() {
    try {
        flush();
    } catch (const SendLogError&) {
        // Nothing more can be done at the end; the attempts stay as last committed.
    }
}

QString SendLog::DefaultPath() { return UserStateFolder() + QStringLiteral("/send-log.sqlite"); }

QString SendLog::path() const { return d->path; }
QString SendLog::setAsideNote() const { return d->setAsideNote; }

qint64 SendLog::beginMailing(const MailingKey& key, const QString& server, const QString& body,
                             const QStringList& attachments, const QList<LoggedClient>& chosen) {
    qint64 id = 0;
    d->transaction([&] {
        d->writePending();
        Statement m(
            d->db,
            "insert into mailing(started, user, database_file, server, sender, subject, digest) "
            "values(?, ?, ?, ?, ?, ?, ?)");
        m.bind(1, nowText()).bind(2, currentUser()).bind(3, key.databaseFile).bind(4, server);
        m.bind(5, key.from).bind(6, key.subject).bind(7, key.digest);
        m.run();
        id = sqlite3_last_insert_rowid(d->db);
        Statement a(
            d->db, "insert into attachment(mailing_id, position, path, digest) values(?, ?, ?, ?)");
        for (int i = 0; i < attachments.size(); ++i) {
            a.bind(1, id)
                .bind(2, qint64(i))
                .bind(3, attachments[i])
                .bind(4, FileDigest(attachments[i]));
            a.run();
        }
        Statement b(d->db, "insert or ignore into body(digest, text) values(?, ?)");
        b.bind(1, key.digest).bind(2, body);
        b.run();
        const QString at = nowText();
        for (const LoggedClient& client : chosen) {
            d->insertAttempt->bind(1, id)
                .bind(2, qint64(client.id))
                .bind(3, client.address)
                .bind(4, QString::fromLatin1(storedName(Outcome::NotTried)))
                .bind(5, QString())
                .bind(6, QString())
                .bind(7, at);
            d->insertAttempt->run();
        }
        Statement f(d->db,
                    "insert into client_attachment(mailing_id, client_id, position, path, digest) "
                    "values(?, ?, ?, ?, ?)");
        for (const LoggedClient& client : chosen)
            for (int i = 0; i < client.attachments.size(); ++i) {
                f.bind(1, id).bind(2, qint64(client.id)).bind(3, qint64(i));
                f.bind(4, client.attachments[i].path).bind(5, client.attachments[i].digest);
                f.run();
            }
    });
    return id;
}

void SendLog::discardMailing(qint64 mailingId) {
    d->transaction([&] {
        d->pending.clear();
        Statement s(d->db, "delete from mailing where id = ?");
        s.bind(1, mailingId);
        s.run();
    });
}

void SendLog::aboutToSend(qint64 mailingId, qint32 clientId, const QString& address,
                          const QString& messageId) {
    d->transaction([&] {
        d->writePending();
        // A second try of the same client (after a refusal for the moment) stays one entry.
        const qint64 row = d->attemptOf(mailingId, clientId);
        const Impl::Pending p{mailingId, clientId,  address,  Outcome::Sending,
                              {},        messageId, nowText()};
        if (row == 0) {
            d->write(p);
            return;
        }
        d->updateAttempt->bind(1, QStringLiteral("sending")).bind(2, QString()).bind(3, messageId);
        d->updateAttempt->bind(4, p.at).bind(5, row);
        d->updateAttempt->run();
    });
}

void SendLog::ended(qint64 mailingId, qint32 clientId, const QString& address, Outcome outcome,
                    const QString& reply, const QString& messageId) {
    d->pending.push_back({mailingId, clientId, address, outcome, reply, messageId, nowText()});
}

void SendLog::flush() {
    if (!d->pending.empty()) d->transaction([&] { d->writePending(); });
}

QList<MailingEntry> SendLog::mailings(int limit) const {
    Statement s(d->db,
                (std::string(kMailingSelect) + "group by m.id order by m.id desc limit ?").c_str());
    s.bind(1, qint64(limit > 0 ? limit : -1));
    QList<MailingEntry> list;
    while (s.step()) list.append(d->entryAt(s));
    for (MailingEntry& m : list) m.attachments = d->attachmentsOf(m.id);
    return list;
}

MailingEntry SendLog::mailing(qint64 mailingId) const {
    Statement s(d->db, (std::string(kMailingSelect) + "where m.id = ? group by m.id").c_str());
    s.bind(1, mailingId);
    if (!s.step())
        throw SendLogError(Shown(QT_TRANSLATE_NOOP("mail", "the send log holds no mailing %1"))
                               .arg(mailingId)
                               .toStdString());
    MailingEntry m = d->entryAt(s);
    m.attachments = d->attachmentsOf(m.id);
    return m;
}

QString SendLog::bodyOf(qint64 mailingId) const {
    Statement s(d->db,
                "select b.text from mailing m join body b on b.digest = m.digest where m.id = ?");
    s.bind(1, mailingId);
    return s.step() ? s.text(0) : QString();
}

QList<LoggedAttachment> SendLog::clientAttachments(qint64 mailingId, qint32 clientId) const {
    Statement s(d->db,
                "select path, digest from client_attachment where mailing_id = ? and "
                "client_id = ? order by position");
    s.bind(1, mailingId).bind(2, qint64(clientId));
    QList<LoggedAttachment> list;
    while (s.step()) list.append({s.text(0), s.text(1)});
    return list;
}

QList<AttemptEntry> SendLog::attempts(qint64 mailingId) const {
    Statement s(d->db,
                "select client_id, address, outcome, reply, message_id, at from attempt "
                "where mailing_id = ? order by id");
    s.bind(1, mailingId);
    QList<AttemptEntry> list;
    while (s.step())
        list.append({qint32(s.integer(0)), s.text(1), outcomeFromStored(s.text(2)), s.text(3),
                     s.text(4), timeOf(s.text(5))});
    return list;
}

QString OwnFilesPrint(const QList<LoggedAttachment>& files) {
    QStringList digests;
    for (const LoggedAttachment& file : files) digests.append(file.digest);
    return digests.join(QLatin1Char(','));
}

EarlierDeliveries SendLog::earlierDeliveries(const MailingKey& key,
                                             const QHash<qint32, QString>& addresses,
                                             const QHash<qint32, QString>& ownFiles) const {
    Statement s(d->db,
                "select a.client_id, a.address, a.outcome, a.at, "
                "coalesce((select group_concat(digest, ',') from (select digest from "
                "client_attachment c where c.mailing_id = a.mailing_id and c.client_id = "
                "a.client_id order by position)), '') from attempt a "
                "join mailing m on m.id = a.mailing_id "
                "where m.database_file = ? and m.digest = ? and m.sender = ? and m.subject = ? "
                "and a.outcome in ('sent', 'sending', 'unknown') order by a.id");
    s.bind(1, key.databaseFile).bind(2, key.digest).bind(3, key.from).bind(4, key.subject);
    EarlierDeliveries found;
    while (s.step()) {
        const qint32 id = qint32(s.integer(0));
        const auto address = addresses.constFind(id);
        if (address == addresses.cend() || address->compare(s.text(1), Qt::CaseInsensitive) != 0)
            continue;
        if (s.text(4) != ownFiles.value(id)) continue;  // its own file was another
        const QDateTime at = timeOf(s.text(3));
        if (s.text(2) == QLatin1String("sent")) {
            if (!found.sent.contains(id)) found.sent.insert(id, at);
            found.unknown.remove(id);
        } else if (!found.sent.contains(id) && !found.unknown.contains(id)) {
            found.unknown.insert(id, at);
        }
    }
    return found;
}

}  // namespace mail
