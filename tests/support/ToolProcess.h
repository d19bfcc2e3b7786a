#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a command-line tool to its end (at most 60 s) with `input` on its standard input and
// returns its standard output. A tool that fails, crashes or hangs throws std::runtime_error
// with its command line and its standard error, so the test that needed it fails there.
QByteArray runTool(const QString& program, const QStringList& arguments, const QByteArray& input = {});
