<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ClientChecks</name>
    <message>
        <source>There must be a full name entered before saving</source>
        <translation>Vor dem Speichern muss ein vollständiger Name eingegeben werden</translation>
    </message>
    <message>
        <source>There must be an email address entered before saving</source>
        <translation>Vor dem Speichern muss eine E-Mail-Adresse eingegeben werden</translation>
    </message>
    <message>
        <source>The email address is not valid, please try again</source>
        <translation>Die E-Mail-Adresse ist ungültig, bitte versuchen Sie es erneut</translation>
    </message>
</context>
<context>
    <name>DbGrid</name>
    <message>
        <source>Delete record?</source>
        <translation>Datensatz löschen?</translation>
    </message>
</context>
<context>
    <name>RecordEditing</name>
    <message>
        <source>An exception has occured: </source>
        <translation>Ein Fehler ist aufgetreten: </translation>
    </message>
    <message>
        <source>Do you want to save your record changes?</source>
        <translation>Möchten Sie die Änderungen am Datensatz speichern?</translation>
    </message>
</context>
<context>
    <name>TfrmClientAdd</name>
    <message>
        <source>Clients</source>
        <translation>Kunden</translation>
    </message>
    <message>
        <source>Client tools</source>
        <translation>Kundenwerkzeuge</translation>
    </message>
    <message>
        <source>Every client with full name and email address; type in a cell to edit it</source>
        <translation>Alle Kunden mit vollständigem Namen und E-Mail-Adresse; tippen Sie in eine Zelle, um sie zu bearbeiten</translation>
    </message>
    <message>
        <source>0 Clients</source>
        <translation>0 Kunden</translation>
    </message>
    <message>
        <source>Number of clients</source>
        <translation>Anzahl der Kunden</translation>
    </message>
    <message>
        <source>Find (Ctrl+F)</source>
        <translation>Suchen (Strg+F)</translation>
    </message>
    <message>
        <source>Find a client by name or address; Enter finds the next one (Ctrl+F)</source>
        <translation>Einen Kunden nach Name oder Adresse suchen; Eingabe findet den nächsten (Strg+F)</translation>
    </message>
    <message>
        <source>Find client</source>
        <translation>Kunden suchen</translation>
    </message>
    <message>
        <source>Goes to the first client whose full name or email address holds the text; Enter goes to the next one</source>
        <translation>Geht zum ersten Kunden, dessen vollständiger Name oder E-Mail-Adresse den Text enthält; Eingabe geht zum nächsten</translation>
    </message>
    <message>
        <source>New Client (F2)</source>
        <translation>Neuer Kunde (F2)</translation>
    </message>
    <message>
        <source>Save Clients (F5)</source>
        <translation>Kunden speichern (F5)</translation>
    </message>
    <message>
        <source>Delete Client (F8)</source>
        <translation>Kunden löschen (F8)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close (Ctrl+W)</source>
        <translation>Schließen (Strg+W)</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>Vollständiger Name</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>%1 Clients</source>
        <translation>%1 Kunden</translation>
    </message>
    <message>
        <source>Client records saved</source>
        <translation>Kundendatensätze gespeichert</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected client record?</source>
        <translation>Möchten Sie den ausgewählten Kundendatensatz wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>TfrmEmailFailedShow</name>
    <message>
        <source>Failed Email Addresses</source>
        <translation>Fehlgeschlagene E-Mail-Adressen</translation>
    </message>
    <message>
        <source>Failed addresses</source>
        <translation>Fehlgeschlagene Adressen</translation>
    </message>
    <message>
        <source>One line for each address the mailing did not reach: the address, then the reason in brackets</source>
        <translation>Eine Zeile für jede Adresse, die der Versand nicht erreicht hat: die Adresse, dann der Grund in Klammern</translation>
    </message>
</context>
<context>
    <name>TfrmGetText</name>
    <message>
        <source>Insert Value</source>
        <translation>Wert eingeben</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>Antwort</translation>
    </message>
    <message>
        <source>The answer to the question in the title; Enter saves it</source>
        <translation>Die Antwort auf die Frage im Titel; Eingabe speichert sie</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save the answer (Enter)</source>
        <translation>Die Antwort speichern (Eingabe)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close without an answer (Esc)</source>
        <translation>Ohne Antwort schließen (Esc)</translation>
    </message>
</context>
<context>
    <name>TfrmHistory</name>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>&amp;Mailings, newest first:</source>
        <translation>&amp;Versände, die neuesten zuerst:</translation>
    </message>
    <message>
        <source>Mailings</source>
        <translation>Versände</translation>
    </message>
    <message>
        <source>Every mailing of the send log, newest first, with how many clients it reached</source>
        <translation>Jeder Versand des Versandprotokolls, der neueste zuerst, mit der Zahl der erreichten Kunden</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Not tried</source>
        <translation>Nicht versucht</translation>
    </message>
    <message>
        <source>C&amp;lients of the chosen mailing:</source>
        <translation>K&amp;unden des gewählten Versands:</translation>
    </message>
    <message>
        <source>Clients of the chosen mailing</source>
        <translation>Kunden des gewählten Versands</translation>
    </message>
    <message>
        <source>Each client of the mailing chosen above, with its outcome, the server&apos;s reply and the time</source>
        <translation>Jeder Kunde des oben gewählten Versands, mit Ergebnis, Antwort des Servers und Uhrzeit</translation>
    </message>
    <message>
        <source>Client ID</source>
        <translation>Kunden-ID</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Antwort</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>&amp;Tick these in a new mailing</source>
        <translation>In einem neuen Versand &amp;ankreuzen</translation>
    </message>
    <message>
        <source>Opens the mailing again with its not-tried clients ticked (and its failed and unknown ones, when chosen)</source>
        <translation>Öffnet den Versand erneut mit den nicht versuchten Kunden angekreuzt (und, falls gewählt, den fehlgeschlagenen und unbekannten)</translation>
    </message>
    <message>
        <source>&amp;Also the failed and unknown</source>
        <translation>Auch die &amp;fehlgeschlagenen und unbekannten</translation>
    </message>
    <message>
        <source>Tick the failed clients and those whose outcome is unknown too</source>
        <translation>Auch die fehlgeschlagenen Kunden und die mit unbekanntem Ergebnis ankreuzen</translation>
    </message>
    <message>
        <source>&amp;Export CSV...</source>
        <translation>CSV &amp;exportieren …</translation>
    </message>
    <message>
        <source>Write the clients of the chosen mailing to a CSV file</source>
        <translation>Die Kunden des gewählten Versands in eine CSV-Datei schreiben</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Close the history (Esc)</source>
        <translation>Den Verlauf schließen (Esc)</translation>
    </message>
    <message>
        <source>Export the clients</source>
        <translation>Die Kunden exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>The clients could not be written to %1: %2</source>
        <translation>Die Kunden konnten nicht nach %1 geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Setup</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;History</source>
        <translation>&amp;Verlauf</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Clients</source>
        <translation>&amp;Kunden</translation>
    </message>
    <message>
        <source>&amp;Manage Clients</source>
        <translation>Kunden &amp;verwalten</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>&amp;Importieren …</translation>
    </message>
    <message>
        <source>E&amp;xport...</source>
        <translation>E&amp;xportieren …</translation>
    </message>
    <message>
        <source>&amp;Email</source>
        <translation>E-&amp;Mail</translation>
    </message>
    <message>
        <source>E&amp;mail Clients</source>
        <translation>Kunden &amp;anschreiben</translation>
    </message>
    <message>
        <source>The mail server and the sender of every mailing</source>
        <translation>Der Mailserver und der Absender jedes Versands</translation>
    </message>
    <message>
        <source>The mailings sent so far, and the clients each reached</source>
        <translation>Die bisherigen Versände und die Kunden, die jeder erreicht hat</translation>
    </message>
    <message>
        <source>Ends the program</source>
        <translation>Beendet das Programm</translation>
    </message>
    <message>
        <source>Add, change and delete clients</source>
        <translation>Kunden hinzufügen, ändern und löschen</translation>
    </message>
    <message>
        <source>Add the clients of a CSV list, as spreadsheets write it</source>
        <translation>Die Kunden einer CSV-Liste hinzufügen, wie Tabellenkalkulationen sie schreiben</translation>
    </message>
    <message>
        <source>Write every client to a CSV list</source>
        <translation>Alle Kunden in eine CSV-Liste schreiben</translation>
    </message>
    <message>
        <source>Write a mailing and send it to the ticked clients</source>
        <translation>Einen Versand schreiben und an die angekreuzten Kunden senden</translation>
    </message>
    <message>
        <source>Workspace</source>
        <translation>Arbeitsfläche</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Menüleiste</translation>
    </message>
</context>
<context>
    <name>TfrmRunReport</name>
    <message>
        <source>Sending Report</source>
        <translation>Versandbericht</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Not tried</source>
        <translation>Nicht versucht</translation>
    </message>
    <message>
        <source>Sending was stopped.</source>
        <translation>Der Versand wurde angehalten.</translation>
    </message>
    <message>
        <source>The server&apos;s sending quota ended the run.</source>
        <translation>Das Versandkontingent des Servers hat den Lauf beendet.</translation>
    </message>
    <message>
        <source>The connection to the server was lost and could not be remade.</source>
        <translation>Die Verbindung zum Server ging verloren und konnte nicht wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>An error ended the run.</source>
        <translation>Ein Fehler hat den Lauf beendet.</translation>
    </message>
    <message>
        <source>Every ticked client was tried.</source>
        <translation>Jeder angehakte Kunde wurde versucht.</translation>
    </message>
    <message>
        <source>To send to the clients not yet mailed, choose &quot;Tick only the clients not yet mailed&quot; in the Recipients tab, then send again.</source>
        <translation>Um an die noch nicht angeschriebenen Kunden zu senden, wählen Sie im Reiter Empfänger „Tick only the clients not yet mailed“ und senden Sie erneut.</translation>
    </message>
    <message>
        <source>Unknown: the server may or may not have taken it</source>
        <translation>Unbekannt: der Server hat sie vielleicht angenommen, vielleicht nicht</translation>
    </message>
    <message>
        <source>The server refused the sign-in, so the run ended.</source>
        <translation>Der Server hat die Anmeldung abgelehnt, daher wurde der Lauf beendet.</translation>
    </message>
    <message>
        <source>A new sign-in token could not be had for now, so the run ended.</source>
        <translation>Ein neues Anmelde-Token war vorerst nicht zu bekommen, daher wurde der Lauf beendet.</translation>
    </message>
</context>
<context>
    <name>TfrmSelectEmailPar</name>
    <message>
        <source>Select Email Parameters</source>
        <translation>Platzhalter einfügen</translation>
    </message>
    <message>
        <source>&amp;Full Name</source>
        <translation>&amp;Vollständiger Name</translation>
    </message>
    <message>
        <source>Insert the client&apos;s full name, [FULLNAME]</source>
        <translation>Den vollständigen Namen des Kunden einfügen, [FULLNAME]</translation>
    </message>
    <message>
        <source>&amp;Date</source>
        <translation>&amp;Datum</translation>
    </message>
    <message>
        <source>Insert the date of sending, [DATE]</source>
        <translation>Das Datum des Versands einfügen, [DATE]</translation>
    </message>
    <message>
        <source>&amp;Time</source>
        <translation>&amp;Uhrzeit</translation>
    </message>
    <message>
        <source>Insert the time of sending, [TIME]</source>
        <translation>Die Uhrzeit des Versands einfügen, [TIME]</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Close without inserting anything</source>
        <translation>Schließen, ohne etwas einzufügen</translation>
    </message>
    <message>
        <source>More placeholders</source>
        <translation>Weitere Platzhalter</translation>
    </message>
</context>
</TS>
