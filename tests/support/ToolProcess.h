#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How a command-line tool ended.
struct ToolRun {
    int exitCode = -1;
    QByteArray output;  // standard output, as written
    QString errors;     // standard error
};

// Runs a command-line tool to its end (at most 60 s) with `input` on its standard input.
// A tool that crashes or hangs throws std::runtime_error with its command line and its
// standard error, so the test that needed it fails there; any exit code is returned.
ToolRun runToolToItsEnd(const QString& program, const QStringList& arguments,
                        const QByteArray& input = {});

// The same for a tool that must succeed: an exit code other than 0 throws as well.
// Returns its standard output.
QByteArray runTool(const QString& program, const QStringList& arguments,
                   const QByteArray& input = {});
