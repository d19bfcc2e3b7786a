#pragma once

#include <QtGlobal>

namespace mail {
class SendLog;
}

// The send log on stdout: the last `count` mailings (0: all), newest first, or one
// mailing's clients in the order they were tried; as text, or as one JSON object a line.
void PrintMailings(const mail::SendLog& log, int count, bool json);
// Throws mail::SendLogError when the log holds no such mailing.
void PrintMailingClients(const mail::SendLog& log, qint64 mailingId, bool json);
