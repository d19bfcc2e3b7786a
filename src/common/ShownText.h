#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <span>

// Texts that are kept as written (in a log, a report file, a script's output) and shown in a
// window in the reader's language. The English text is the source of each translation; a
// kept text is compared with the sources it can have been made from, so that a text the
// program wrote in an earlier version, or a server's words, are shown as they were kept.

// `pattern` with %1..%9 replaced by `values` in one pass (a value that itself holds "%2"
// stays as it is); %L1..%L9 mark numbers, written in `locale`'s digits.
QString fillIn(const QString& pattern, const QStringList& values, const QLocale& locale);

// `pattern` filled as it is kept: English, numbers in plain digits.
QString keptText(const char* pattern, const QStringList& values = {});

// The texts of one translation context that a kept text can be made from, the more
// particular before the more general.
struct KnownTexts {
    const char* context;
    std::span<const char* const> patterns;
};

// `kept` in the language of the installed translations when it was made from one of
// `known`'s patterns (the values filled into it shown the same way, numbers in the locale's
// digits); otherwise as it was kept.
QString shownText(const KnownTexts& known, const QString& kept);

// The same over the texts of several contexts, tried in order for the whole kept text and
// again for each value filled into it: a value may come from a layer below the pattern's.
QString shownText(std::span<const KnownTexts> known, const QString& kept);
