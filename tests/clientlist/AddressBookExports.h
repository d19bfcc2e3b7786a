#pragma once

// Contact lists as address books and spreadsheets export them, written here from each
// tool's published column list: the header in the tool's order and spelling, the tool's
// delimiter, quoting, line ends and encoding. Columns the import does not read stay empty.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace exports {

struct Contact {
    QString displayName;
    QString firstName;
    QString middleName;
    QString lastName;
    QString organisation;
    QString email;
    QString secondEmail;
};

struct AddressBookExport {
    QStringList header;
    // The caption of each column that a contact fills, and what it holds.
    QList<std::pair<QString, QString Contact::*>> filled;
    char delimiter = ',';
    bool quoteAll = false;  // every field in quotes, as Outlook writes them
    bool latin1 = false;    // a Western code page rather than UTF-8
    bool byteOrderMark = false;
    QByteArray lineEnd = "\r\n";

    QByteArray write(const QList<Contact>& contacts) const {
        QByteArray out = byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        out += line(header);
        for (const Contact& contact : contacts) {
            QStringList fields(header.size());
            for (const auto& [caption, member] : filled)
                fields[header.indexOf(caption)] = contact.*member;
            out += line(fields);
        }
        return out;
    }

private:
    QByteArray line(const QStringList& fields) const {
        QStringList quoted;
        for (const QString& field : fields) {
            const bool quote = quoteAll || field.contains(QLatin1Char(delimiter)) ||
                               field.contains(u'"') || field.contains(u'\n');
            QString text = field;
            text.replace(u'"', QStringLiteral("\"\""));
            quoted += quote ? u'"' + text + u'"' : text;
        }
        const QString text = quoted.join(QLatin1Char(delimiter));
        return (latin1 ? text.toLatin1() : text.toUtf8()) + lineEnd;
    }
};

inline QStringList captions(const char* list) { return QString::fromUtf8(list).split(u','); }

// Google Contacts, "Google CSV" as written since 2023.
inline AddressBookExport googleContacts() {
    AddressBookExport e;
    e.header = captions(
        "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last "
        "Name,Name Prefix,Name Suffix,Nickname,File As,Organization Name,Organization "
        "Title,Organization Department,Birthday,Notes,Photo,Labels,E-mail 1 - Label,E-mail 1 - "
        "Value,E-mail 2 - Label,E-mail 2 - Value,Phone 1 - Label,Phone 1 - Value");
    e.filled = {
        {"First Name", &Contact::firstName},   {"Middle Name", &Contact::middleName},
        {"Last Name", &Contact::lastName},     {"Organization Name", &Contact::organisation},
        {"E-mail 1 - Value", &Contact::email}, {"E-mail 2 - Value", &Contact::secondEmail}};
    e.lineEnd = "\n";
    return e;
}

// Google Contacts before 2023 ("Google CSV" with a Name column).
inline AddressBookExport googleContactsOlder() {
    AddressBookExport e;
    e.header = captions(
        "Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,Additional Name "
        "Yomi,Family Name Yomi,Name Prefix,Name Suffix,Initials,Nickname,Short Name,Maiden "
        "Name,Birthday,Gender,Location,Billing Information,Directory "
        "Server,Mileage,Occupation,Hobby,Sensitivity,Priority,Subject,Notes,Language,Photo,Group "
        "Membership,E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value,Phone 1 - "
        "Type,Phone 1 - Value,Organization 1 - Type,Organization 1 - Name,Organization 1 - Title");
    e.filled = {{"Name", &Contact::displayName},
                {"Given Name", &Contact::firstName},
                {"Additional Name", &Contact::middleName},
                {"Family Name", &Contact::lastName},
                {"Organization 1 - Name", &Contact::organisation},
                {"E-mail 1 - Value", &Contact::email},
                {"E-mail 2 - Value", &Contact::secondEmail}};
    return e;
}

// Outlook for Windows, File > Export > "Comma Separated Values": every field quoted, the
// Windows code page.
inline AddressBookExport outlook() {
    AddressBookExport e;
    e.header = captions(
        "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Business "
        "Street,Business Street 2,Business Street 3,Business City,Business State,Business Postal "
        "Code,Business Country/Region,Home Street,Home Street 2,Home Street 3,Home City,Home "
        "State,Home Postal Code,Home Country/Region,Other Street,Other Street 2,Other Street "
        "3,Other City,Other State,Other Postal Code,Other Country/Region,Assistant's "
        "Phone,Business Fax,Business Phone,Business Phone 2,Callback,Car Phone,Company Main "
        "Phone,Home Fax,Home Phone,Home Phone 2,ISDN,Mobile Phone,Other Fax,Other "
        "Phone,Pager,Primary Phone,Radio Phone,TTY/TDD "
        "Phone,Telex,Account,Anniversary,Assistant's Name,Billing Information,Birthday,Business "
        "Address PO Box,Categories,Children,Directory Server,E-mail Address,E-mail Type,E-mail "
        "Display Name,E-mail 2 Address,E-mail 2 Type,E-mail 2 Display Name,E-mail 3 "
        "Address,E-mail 3 Type,E-mail 3 Display Name,Gender,Government ID Number,Hobby,Home "
        "Address PO Box,Initials,Internet Free Busy,Keywords,Language,Location,Manager's "
        "Name,Mileage,Notes,Office Location,Organizational ID Number,Other Address PO "
        "Box,Priority,Private,Profession,Referred By,Sensitivity,Spouse,User 1,User 2,User "
        "3,User 4,Web Page");
    e.filled = {
        {"First Name", &Contact::firstName},        {"Middle Name", &Contact::middleName},
        {"Last Name", &Contact::lastName},          {"Company", &Contact::organisation},
        {"E-mail Address", &Contact::email},        {"E-mail Display Name", &Contact::displayName},
        {"E-mail 2 Address", &Contact::secondEmail}};
    e.quoteAll = true;
    e.latin1 = true;
    return e;
}

// Outlook on the web (Outlook.com), People > Export contacts.
inline AddressBookExport outlookCom() {
    AddressBookExport e;
    e.header = captions(
        "First Name,Middle Name,Last Name,Title,Suffix,Nickname,Given Yomi,Surname Yomi,E-mail "
        "Address,E-mail 2 Address,E-mail 3 Address,Home Phone,Home Phone 2,Business "
        "Phone,Business Phone 2,Mobile Phone,Car Phone,Other Phone,Primary Phone,Pager,Business "
        "Fax,Home Fax,Other Fax,Company Main Phone,Callback,Radio Phone,Telex,TTY/TDD "
        "Phone,IMAddress,Job Title,Department,Company,Office Location,Manager's "
        "Name,Assistant's Name,Assistant's Phone,Company Yomi,Business Street,Business "
        "City,Business State,Business Postal Code,Business Country/Region,Home Street,Home "
        "City,Home State,Home Postal Code,Home Country/Region,Other Street,Other City,Other "
        "State,Other Postal Code,Other Country/Region,Personal Web Page,Spouse,Schools,Hobby,"
        "Location,Web Page,Birthday,Anniversary,Notes");
    e.filled = {{"First Name", &Contact::firstName}, {"Middle Name", &Contact::middleName},
                {"Last Name", &Contact::lastName},   {"Company", &Contact::organisation},
                {"E-mail Address", &Contact::email}, {"E-mail 2 Address", &Contact::secondEmail}};
    e.byteOrderMark = true;
    return e;
}

inline void thunderbirdColumns(AddressBookExport& e) {
    const QStringList& h = e.header;
    e.filled = {{h[0], &Contact::firstName},   {h[1], &Contact::lastName},
                {h[2], &Contact::displayName}, {h[4], &Contact::email},
                {h[5], &Contact::secondEmail}, {h[26], &Contact::organisation}};
}

// Thunderbird, Tools > Export, "Comma Separated" (the address book's columns, UTF-8).
inline AddressBookExport thunderbird() {
    AddressBookExport e;
    e.header = captions(
        "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen "
        "Name,Work Phone,Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home "
        "Address 2,Home City,Home State,Home ZipCode,Home Country,Work Address,Work Address "
        "2,Work City,Work State,Work ZipCode,Work Country,Job Title,Department,Organization,Web "
        "Page 1,Web Page 2,Birth Year,Birth Month,Birth Day,Custom 1,Custom 2,Custom 3,Custom "
        "4,Notes");
    thunderbirdColumns(e);
    return e;
}

// The same from a German Thunderbird, whose captions are translated.
inline AddressBookExport thunderbirdGerman() {
    AddressBookExport e;
    e.header = captions(
        "Vorname,Nachname,Anzeigename,Spitzname,Primäre E-Mail-Adresse,Sekundäre "
        "E-Mail-Adresse,Messenger-Name,Tel. dienstlich,Tel. privat,Fax-Nummer,Pager-Nummer,"
        "Mobil-Tel.-Nr.,Privat: Adresse,Privat: Adresse 2,Privat: Ort,Privat: Bundesland,Privat: "
        "PLZ,Privat: Land,Dienstlich: Adresse,Dienstlich: Adresse 2,Dienstlich: Ort,Dienstlich: "
        "Bundesland,Dienstlich: PLZ,Dienstlich: Land,Arbeitstitel,Abteilung,Firma,Webseite "
        "1,Webseite 2,Geburtsjahr,Geburtsmonat,Geburtstag,Benutzerdef. 1,Benutzerdef. "
        "2,Benutzerdef. 3,Benutzerdef. 4,Notizen");
    thunderbirdColumns(e);
    return e;
}

// Apple Contacts' fields as a contacts exporter writes them: one column per labelled address.
inline AddressBookExport appleContacts() {
    AddressBookExport e;
    e.header = captions(
        "First name,Last name,Middle name,Company,Email (work),Email (home),Phone (mobile),Note");
    e.filled = {{"First name", &Contact::firstName},   {"Last name", &Contact::lastName},
                {"Middle name", &Contact::middleName}, {"Company", &Contact::organisation},
                {"Email (work)", &Contact::email},     {"Email (home)", &Contact::secondEmail}};
    e.lineEnd = "\n";
    return e;
}

// A LibreOffice address book table saved as "Text CSV".
inline AddressBookExport libreOffice() {
    AddressBookExport e;
    e.header = captions(
        "FIRSTNAME,LASTNAME,DISPLAYNAME,NICKNAME,PRIMARYEMAIL,SECONDEMAIL,COMPANY,DEPARTMENT,"
        "JOBTITLE,WORKPHONE,HOMEPHONE,CELLULARNUMBER,NOTES");
    e.filled = {{"FIRSTNAME", &Contact::firstName},     {"LASTNAME", &Contact::lastName},
                {"DISPLAYNAME", &Contact::displayName}, {"PRIMARYEMAIL", &Contact::email},
                {"SECONDEMAIL", &Contact::secondEmail}, {"COMPANY", &Contact::organisation}};
    e.lineEnd = "\n";
    return e;
}

// A German spreadsheet saved as "CSV (Trennzeichen-getrennt)": semicolons, Windows code page.
inline AddressBookExport germanSpreadsheet() {
    AddressBookExport e;
    e.header = QString::fromUtf8("Vorname;Nachname;Firma;E-Mail-Adresse;Telefon").split(u';');
    e.filled = {{"Vorname", &Contact::firstName},
                {"Nachname", &Contact::lastName},
                {"Firma", &Contact::organisation},
                {"E-Mail-Adresse", &Contact::email}};
    e.delimiter = ';';
    e.latin1 = true;
    return e;
}

}  // namespace exports
