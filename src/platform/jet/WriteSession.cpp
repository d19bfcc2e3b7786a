#include "platform/jet/WriteSession.h"

#include <unistd.h>

#include "platform/jet/CommitLock.h"
#include "platform/jet/DatabaseHeader.h"
#include "platform/jet/Error.h"
#include "platform/jet/Journal.h"

namespace jet {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

WriteSession::WriteSession(const std::string& path) {
    recoverInterruptedCommit(path);
    file_ = std::make_unique<PageFile>(path, OpenMode::ReadWrite);
    if (::access(folderOf(path).c_str(), W_OK) != 0)
        file_->fail("the folder of the database is read-only, so changes cannot be saved safely");
    const DatabaseHeader header = DatabaseHeader::read(*file_);
    if (header.version != 1) file_->fail("only Access 2000-2003 (Jet 4) files can be changed");
}

WriteSession::~WriteSession() {
    try {
        CommitLock lock(path(), CommitLock::Kind::Exclusive, 50);
        Journal::removeSpent(path());
    } catch (const Error&) {
        // Busy or gone: the next writer or opener deals with the file.
    }
}

void WriteSession::commit(const std::function<void(PageTransaction&)>& body) {
    refuseWhileAccessHasFileOpen(path());
    CommitLock lock(path(), CommitLock::Kind::Exclusive);
    Journal::rollBack(path(), file_->fd());
    PageTransaction tx(*file_);
    body(tx);
    tx.commit();
}

}  // namespace jet
