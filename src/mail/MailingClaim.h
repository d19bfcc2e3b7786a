#pragma once

#include <QString>
#include <stdexcept>

namespace mail {

struct MailingKey;

// Another live process is sending the same mailing; what() names it (process and start).
struct MailingAlreadyRunning : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Holds the right to send one mailing (same database file, sender, subject and digest) for
// as long as it lives, across every process of the user: an exclusive lock on a file of
// its own beside the send log, which names the holder. The kernel drops the lock when the
// holder ends, however it ends, so a dead run's claim is taken over by the next one.
class MailingClaim {
public:
    // Throws MailingAlreadyRunning, or std::runtime_error when the file cannot be made.
    MailingClaim(const QString& folder, const MailingKey& key);
    ~MailingClaim();
    MailingClaim(const MailingClaim&) = delete;
    MailingClaim& operator=(const MailingClaim&) = delete;

private:
    QString path_;
    int fd_ = -1;
};

}  // namespace mail
