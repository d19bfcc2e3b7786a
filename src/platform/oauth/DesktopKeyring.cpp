#include "platform/oauth/DesktopKeyring.h"

// libsecret's GLib headers use the word `signals`, which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace oauth {
namespace {

// Items are found by these two attributes; the schema name keeps them apart from other programs'.
const SecretSchema* refreshTokenSchema() {
    static const SecretSchema schema = {"org.tessaly.OAuthRefreshToken",
                                        SECRET_SCHEMA_NONE,
                                        {{"provider", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, {}}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

void throwOn(GError* error, const char* what) {
    if (!error) return;
    const std::string message = std::string(what) + ": " + error->message;
    g_error_free(error);
    throw KeyringError(message);
}

}  // namespace

std::optional<QString> DesktopKeyring::refreshToken(const QString& provider,
                                                    const QString& account) {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(refreshTokenSchema(), nullptr, &error, "provider",
                                                provider.toUtf8().constData(), "account",
                                                account.toUtf8().constData(), nullptr);
    throwOn(error, "The desktop keyring could not be read");
    if (!secret) return std::nullopt;
    const QString token = QString::fromUtf8(secret);
    secret_password_free(secret);
    return token;
}

void DesktopKeyring::storeRefreshToken(const QString& provider, const QString& account,
                                       const QString& token) {
    GError* error = nullptr;
    const QByteArray label = QStringLiteral("Tessaly sign-in for %1").arg(account).toUtf8();
    secret_password_store_sync(refreshTokenSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                               token.toUtf8().constData(), nullptr, &error, "provider",
                               provider.toUtf8().constData(), "account",
                               account.toUtf8().constData(), nullptr);
    throwOn(error, "The desktop keyring could not store the sign-in");
}

void DesktopKeyring::forgetRefreshToken(const QString& provider, const QString& account) {
    GError* error = nullptr;
    secret_password_clear_sync(refreshTokenSchema(), nullptr, &error, "provider",
                               provider.toUtf8().constData(), "account",
                               account.toUtf8().constData(), nullptr);
    throwOn(error, "The desktop keyring could not remove the sign-in");
}

}  // namespace oauth
