#include "platform/oauth/DesktopKeyring.h"

#include "platform/oauth/OAuthTexts.h"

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

// `pattern`'s %1: the keyring's own words.
void throwOn(GError* error, const char* pattern) {
    if (!error) return;
    const std::string message =
        QString::fromLatin1(pattern).arg(QString::fromUtf8(error->message)).toStdString();
    g_error_free(error);
    throw KeyringError(message);
}

void unref(gpointer object) {
    if (object) g_object_unref(object);
}

}  // namespace

std::optional<QString> DesktopKeyring::refreshToken(const QString& provider,
                                                    const QString& account) {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(refreshTokenSchema(), nullptr, &error, "provider",
                                                provider.toUtf8().constData(), "account",
                                                account.toUtf8().constData(), nullptr);
    throwOn(error, kKeyringUnreadable);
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
    throwOn(error, kKeyringNotStored);
}

bool DesktopKeyring::forgetRefreshToken(const QString& provider, const QString& account) {
    GError* error = nullptr;
    const bool removed = secret_password_clear_sync(
        refreshTokenSchema(), nullptr, &error, "provider", provider.toUtf8().constData(), "account",
        account.toUtf8().constData(), nullptr);
    throwOn(error, kKeyringNotRemoved);
    return removed;
}

void DesktopKeyring::checkUsable() {
    GError* error = nullptr;
    SecretService* service =
        secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    throwOn(error, kNoKeyring);
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (error) unref(service);
    throwOn(error, kNoCollectionAnswer);
    if (!collection) {
        unref(service);
        throw KeyringError(kNoCollection);
    }
    bool locked = secret_collection_get_locked(collection);
    if (locked) {
        GList* wanted = g_list_append(nullptr, collection);
        GList* unlocked = nullptr;
        secret_service_unlock_sync(service, wanted, nullptr, &unlocked, &error);
        locked = g_list_length(unlocked) == 0;
        g_list_free(wanted);
        g_list_free_full(unlocked, unref);
        if (error) g_clear_error(&error);
    }
    unref(collection);
    unref(service);
    if (locked) throw KeyringError(kKeyringLocked);
}

}  // namespace oauth
