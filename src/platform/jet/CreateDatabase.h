#pragma once

#include <string>
#include <vector>

namespace jet {

// Writes a new, empty Jet 4 database at path holding the program's two tables:
//   tblSetup   (ID AutoNumber primary key; SMTP, Port, Type, Username, Password,
//               FromEmail: Text 255; SSL: Long Integer)
//   tblClients (ID AutoNumber primary key; FullName, Email: Text 255)
// with the system tables the Jet engine itself makes for a new database (MSysObjects,
// MSysACEs, MSysQueries, MSysRelationships) and their catalog and permission rows.
// Everything is generated here; no template file is read.
//
// The file is written under a temporary name in the same folder, synced, then linked to
// path, so that a crash leaves no half-made database and an existing file is never
// overwritten. Throws Error when path exists or cannot be written.
void createDatabase(const std::string& path);

// The same with more Text(255) columns in tblClients after Email, as a user adds them in
// Access (Company, Title, ...).
void createDatabase(const std::string& path, const std::vector<std::string>& moreClientColumns);

}  // namespace jet
