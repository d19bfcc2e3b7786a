#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A CSV file as Python's csv module reads it (the excel dialect, UTF-8 with or without a
// byte-order mark): a reader nobody here wrote, for checking what the program writes.
// Throws when Python cannot read the file.
QList<QStringList> readCsvWithPython(const QString& path);
