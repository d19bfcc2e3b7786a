#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace mail {

// What the composition window keeps of a mailing not yet sent, so that closing the window
// or a crash never loses it: the subject, the body, the attachments, the Reply-To and the
// pace, and when it was last written. A formatted body is kept as its Markdown beside the
// plain one, with which of the two the window showed. A mailing saved as a file
// (MailingFile.h) holds the same.
struct ComposeDraft {
    QString subject;
    QString body;
    QStringList attachments;
    int pacePerMinute = 0;
    QDateTime savedAt;
    bool formatted = false;  // the formatted body is the mailing's
    QString markdown = {};   // (defaults given: callers that keep plain text need not name them)
    QString replyTo = {};

    // Nothing written: no subject, no body and no attachment (a pace alone is no mailing).
    bool isEmpty() const {
        return subject.isEmpty() && body.isEmpty() && markdown.isEmpty() && attachments.isEmpty();
    }
};

// The draft's fields as a JSON object ("version", "saved", "subject", "body", "formatted",
// "markdown", "attachments", "replyTo", "pace"), and back; nothing for an object of another version
// or without a valid "saved" time.
QJsonObject DraftToJson(const ComposeDraft& draft);
std::optional<ComposeDraft> DraftFromJson(const QJsonObject& object);

struct DraftError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Replaces the file at `path` whole by `bytes` (0600): written beside it, synced, renamed over
// it, its folder synced, so that a process killed at any moment leaves the old file or the
// new one. A symbolic link at the path is replaced, never followed. Throws DraftError
// starting with `what` ("the draft FILE cannot be kept") when it cannot be written.
void ReplaceFile(const QString& path, const QByteArray& bytes, const QString& what);

// The one draft of the user, in a file of the user's state folder: private (file 0600,
// folder 0700), replaced whole by each save (written beside it, synced, renamed over it), so
// that a process killed at any moment leaves the previous draft or the new one, never a mix.
class DraftStore {
public:
    explicit DraftStore(QString path = DefaultPath());

    // $XDG_STATE_HOME/tessaly/draft.json (default ~/.local/state/tessaly/).
    static QString DefaultPath();
    QString path() const { return path_; }

    // The draft kept, if any. A file that cannot be read as one (damaged, a symbolic link, not
    // the user's) counts as none.
    std::optional<ComposeDraft> load() const;
    // Keeps `draft` with `savedAt` set to now; throws DraftError when it cannot be written.
    void save(ComposeDraft draft);
    // No draft from now on.
    void clear();

private:
    QString path_;
};

}  // namespace mail
