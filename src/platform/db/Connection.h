#pragma once

#include <QString>
#include <memory>

namespace jet {
class Database;
class TableWriter;
}  // namespace jet

namespace db {

// The one connection to an Access (Jet 4) file. Takes the connection text
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Persist Security Info=False";
// the Data Source path is used exactly as it stands. The file is opened for shared use:
// other processes may read and change it at the same time.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text);  // only while closed
    QString connectionString() const;

    void open();   // throws DbError naming the file and the reason
    void close();  // nothing when closed
    bool connected() const;

    // The open database; throws DbError when not connected.
    jet::Database& database();
    // The writer of the open database, opened for writing on first use (a read-only file
    // still opens for reading; only writing fails). Throws DbError when not connected or
    // when the file cannot be written.
    jet::TableWriter& writer();

private:
    QString connectionString_;
    std::unique_ptr<jet::Database> database_;
    std::unique_ptr<jet::TableWriter> writer_;
};

}  // namespace db
