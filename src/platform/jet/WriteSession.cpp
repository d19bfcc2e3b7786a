/*
 * Runs page changes on one open database file, each commit under an exclusive lock that other
 * processes see too. The constructor recovers an interrupted commit before it opens the file and
 * reads the header. Each commit then repeats the checks and the recovery, because other writers
 * may have been at work in between.
 */
#include "platform/jet/WriteSession.h"

#include <unistd.h>

#include "platform/jet/CommitLock.h"
#include "platform/jet/DatabaseHeader.h"
#include "platform/jet/Error.h"
#include "platform/jet/FileSystem.h"
#include "platform/jet/Journal.h"

namespace jet {

WriteSession::WriteSession(const std::string& path) {
    recoverInterruptedCommit(path);
    file_ = std::make_unique<PageFile>(path, OpenMode::ReadWrite);
    if (::access(folderOf(path).c_str(), W_OK) != 0)
        file_->fail("the folder of the database is read-only, so changes cannot be saved safely");
    const DatabaseHeader header = DatabaseHeader::read(*file_);
    if (header.version != 1) file_->fail("only Access 2000-2003 (Jet 4) files can be changed");
}

void WriteSession::refuseWhenReplaced() const {
    if (!file_->isStillAtPath())
        file_->fail(
            "the database file was replaced or removed since it was opened; the change was not "
            "saved. Open the database again");
}

WriteSession::~WriteSession() {
    try {
        // An Error from the lock or the removal must not leave the destructor, so cleanup is
        // simply given up.
        CommitLock lock(path(), CommitLock::Kind::Exclusive, 50);
        Journal::removeSpent(*file_);
    } catch (const Error&) {
        // Busy or gone: the next writer or opener deals with the file.
    }
}

void WriteSession::commit(const std::function<void(PageTransaction&)>& body) {
    refuseWhileAccessHasFileOpen(path());
    refuseWhenReplaced();
    CommitLock lock(path(), CommitLock::Kind::Exclusive);
    // Again under the lock, which another writer's replacement could not have waited for.
    refuseWhenReplaced();
    // Recovery comes before the transaction, so that the body sees recovered pages. If the body
    // throws, tx.commit() is not reached and unwinding releases the lock.
    Journal::recover(*file_);
    PageTransaction tx(*file_);
    body(tx);
    tx.commit();
}

}  // namespace jet
