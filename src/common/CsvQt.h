#pragma once

#include "common/CsvText.h"

#include <QStringList>

#include <string>

// appendCsvRecord for fields held as QString.
void appendCsvRecord(std::string& out, const QStringList& fields);
