#include "common/ClientChecks.h"

#include "common/uGeneralCalcs.h"

std::optional<ClientRefusal> checkClient(const QString& fullName, const QString& email) {
    if (fullName.isEmpty())
        return ClientRefusal{"There must be a full name entered before saving", "FullName"};
    if (email.isEmpty())
        return ClientRefusal{"There must be an email address entered before saving", "Email"};
    if (!IsValidEmail(email))
        return ClientRefusal{"The email address is not valid, please try again", "Email"};
    return std::nullopt;
}
