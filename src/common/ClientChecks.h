#pragma once

#include <QString>

#include <optional>
#include <span>

// Why a client record cannot be saved, and the field to correct.
struct ClientRefusal {
    QString message;  // as the operator sees it
    QString field;    // "FullName" or "Email"
};

// The checks a client passes before it is saved, wherever it comes from; the first that
// fails is the answer. Empty means no characters at all: nothing is trimmed, so a name of
// blanks is a name, and an address with a blank is no address.
std::optional<ClientRefusal> checkClient(const QString& fullName, const QString& email);

// What makes `address` implausible, in the words of the list import (e.g. "it holds a
// blank"); empty exactly when IsValidEmail accepts it. Its rules are IsValidEmail's, in the
// same order, so the first rule an address fails is the one named.
QString addressFault(const QString& address);

// The texts addressFault makes its answers from (context "ClientImport"), for shownText.
std::span<const char* const> addressFaultTexts();
