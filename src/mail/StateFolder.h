#pragma once

#include <QString>

namespace mail {

// The folder where the program keeps what belongs to its user alone (the send log, the
// composition window's draft): $XDG_STATE_HOME/tessaly, or ~/.local/state/tessaly when the
// variable is unset or not an absolute path.
QString UserStateFolder();

// Makes `folder` (and its parents) when it is missing, the folder itself readable by its
// owner only (0700, whatever the umask); a folder of this user's that others can read is
// made private. False when it cannot be made.
bool MakePrivateFolder(const QString& folder);

}  // namespace mail
