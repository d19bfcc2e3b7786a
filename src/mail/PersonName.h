#pragma once

#include <QString>
#include <QStringList>

namespace mail {

// A client's first and last name as the placeholders [FIRSTNAME] and [LASTNAME] give them,
// taken from the full name: its first and its last word, after leaving out the titles
// before the name and the suffixes after it (compared without regard to case, with or
// without a full stop: "Dr", "dr." and "DR." are one title). "Lee, Ann" (a comma) reads as
// the last name first: the last name is what stands before the comma, the first name the
// first word after it. A name of one word gives that word for both; a name of titles only,
// or an empty one, gives empty texts.
struct PersonName {
    QString first;
    QString last;
};
PersonName PersonNameOf(const QString& fullName);

// The titles left out before a name: academic (Dr., Prof., Dipl.-Ing., Ing., Mag.) and the
// forms of address of English, German, French, Italian, Spanish and Dutch.
const QStringList& NameTitles();
// The suffixes left out after a name (Jr., Sr., II, III, IV, PhD, MD, MBA).
const QStringList& NameSuffixes();

}  // namespace mail
