#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/jet/PageFile.h"
#include "platform/jet/PageTransaction.h"

namespace jet {

// A database file opened for writing, shared with other processes. commit() runs one
// commit as TableWriter.h describes: refuse while Access holds the file, take the
// exclusive commit lock, refuse when the path no longer names the open file (replaced by a
// rename or removed), recover a journal left by a dead writer, run the body on a fresh
// PageTransaction (so every page is read anew under the lock), then journal, write and
// sync. A body that throws leaves the file untouched.
class WriteSession {
public:
    // Throws Error when the file, or its folder (where the journal goes), is read-only,
    // or the file is not a Jet 4 database we can write (encrypted, other versions).
    explicit WriteSession(const std::string& path);
    // Removes the session's spent journal file when no other writer is committing.
    ~WriteSession();

    const std::string& path() const { return file_->path(); }
    PageFile& file() { return *file_; }

    void commit(const std::function<void(PageTransaction&)>& body);

private:
    void refuseWhenReplaced() const;

    std::unique_ptr<PageFile> file_;
};

}  // namespace jet
