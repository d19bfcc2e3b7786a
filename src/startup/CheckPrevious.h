#pragma once

#include <QString>
#include <QtGlobal>

// Handle of an instance's top-level application window as the instance record stores it:
// a token that names the instance (its process id), through which another start asks it to
// come forward.
using WindowHandle = qint32;

// The handle of this process's application window.
WindowHandle ApplicationWindowHandle();

// Admits this process when fewer than `MaxInstances` instances of the same program file run,
// and returns false; otherwise brings the instance admitted last to the front and returns
// true: the caller then ends the process, showing nothing. Once per process, with the
// application object in place. Throws std::system_error when the record cannot be created.
bool CheckPreviousInstance(WindowHandle window, qint32 MaxInstances);

// Lowers the count when this process was admitted and lets go of the record. Runs once, when
// the process ends, whether or not the process was admitted.
void ReleaseInstance();

// The full path of the running program file, as the system reports it for this process.
QString ProgramFilePath();
