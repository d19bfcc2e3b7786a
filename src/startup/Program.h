#pragma once

// The program from the moment its application object exists: the single-instance guard, the
// main window, the database start-up and the message loop. Returns the exit status, 0 on
// each of its three orderly ends (refused by the guard, database not opened, normal end).
// Errors that escape start-up pass to the caller. The caller runs ReleaseInstance at the end.
int RunProgram();

// Installs the translations for the system's language: the installed ones beside the
// program (<prefix>/share/tessaly/translations), else those of the build tree it was built in.
void InstallProgramTranslations();
