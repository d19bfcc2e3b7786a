#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace net {

// Header lines as the message writer puts them on the wire: encoded by GMime (RFC 2047 for
// words, RFC 2231 for parameters), folded, every line ended by CR LF.

// "Subject: ..." and the like: unstructured text.
std::string textHeader(const char* name, const QString& text);
// "From: Name <address>": one mailbox; an empty name gives the bare address.
std::string mailboxHeader(const char* name, const QString& displayName, const QString& address);
// "To: a, b": bare addresses.
std::string addressListHeader(const char* name, const QStringList& addresses);
// "Content-Type: type/subtype; params": `type` as given (e.g. "Multipart/Mixed"), `fallback`
// when it does not parse; `parameter`/`value` pairs are added in order.
std::string contentTypeHeader(const QString& type, const char* fallback,
                              std::initializer_list<std::pair<const char*, QString>> parameters);
// "Content-Disposition: attachment; filename=...", or "inline; filename=..." for a picture
// that a text shows in its place.
enum class Disposition { Attachment, Inline };
std::string dispositionHeader(Disposition disposition, const QString& fileName);
// "Content-ID: <id>"
std::string contentIdHeader(const QString& id);
// "Date: ..." for now, in local time.
std::string dateHeader();
// A fresh Message-ID, without its angle brackets: unique per message of this host.
std::string newMessageId();
// "Message-ID: <id>"
std::string messageIdHeader(const std::string& id);
// A fresh multipart boundary.
std::string newBoundary();

}  // namespace net
