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
    <name>ClientImport</name>
    <message>
        <source>a blank</source>
        <translation>ein Leerzeichen</translation>
    </message>
    <message>
        <source>a second @</source>
        <translation>ein zweites @</translation>
    </message>
    <message>
        <source>the control character U+%1</source>
        <translation>das Steuerzeichen U+%1</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>it has no @</source>
        <translation>sie hat kein @</translation>
    </message>
    <message>
        <source>it has two full stops in a row</source>
        <translation>sie hat zwei Punkte hintereinander</translation>
    </message>
    <message>
        <source>nothing stands before the @</source>
        <translation>vor dem @ steht nichts</translation>
    </message>
    <message>
        <source>the part after the @ is too short</source>
        <translation>der Teil nach dem @ ist zu kurz</translation>
    </message>
    <message>
        <source>the part after the @ has no full stop after its first character</source>
        <translation>der Teil nach dem @ hat nach seinem ersten Zeichen keinen Punkt</translation>
    </message>
    <message>
        <source>fewer than two characters follow the first full stop after the @</source>
        <translation>auf den ersten Punkt nach dem @ folgen weniger als zwei Zeichen</translation>
    </message>
    <message>
        <source>it holds %1</source>
        <translation>sie enthält %1</translation>
    </message>
    <message>
        <source>new</source>
        <translation>neu</translation>
    </message>
    <message>
        <source>already present</source>
        <translation>schon vorhanden</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>abgelehnt</translation>
    </message>
    <message>
        <source>the row cannot be read: a quote opens a field that no quote closes</source>
        <translation>die Zeile ist nicht lesbar: ein Anführungszeichen öffnet ein Feld, das keines schließt</translation>
    </message>
    <message>
        <source>the row cannot be read: a quoted field is followed by more text before the next delimiter</source>
        <translation>die Zeile ist nicht lesbar: auf ein Feld in Anführungszeichen folgt vor dem nächsten Trennzeichen weiterer Text</translation>
    </message>
    <message>
        <source>the row cannot be read: it is longer than %L1 bytes</source>
        <translation>die Zeile ist nicht lesbar: sie ist länger als %L1 Bytes</translation>
    </message>
    <message>
        <source>no name: the name columns of this row are empty</source>
        <translation>kein Name: die Namensspalten dieser Zeile sind leer</translation>
    </message>
    <message>
        <source>no email address</source>
        <translation>keine E-Mail-Adresse</translation>
    </message>
    <message>
        <source>the email address is not valid: %1</source>
        <translation>die E-Mail-Adresse ist ungültig: %1</translation>
    </message>
    <message>
        <source>the full name</source>
        <translation>der vollständige Name</translation>
    </message>
    <message>
        <source>the email address</source>
        <translation>die E-Mail-Adresse</translation>
    </message>
    <message>
        <source>%1 has %L2 characters, more than the %L3 the client list holds</source>
        <translation>%1 hat %L2 Zeichen, mehr als die %L3, die die Kundenliste fasst</translation>
    </message>
    <message>
        <source>%1 holds a line break</source>
        <translation>%1 enthält einen Zeilenumbruch</translation>
    </message>
    <message>
        <source>%1 holds the control character %2</source>
        <translation>%1 enthält das Steuerzeichen %2</translation>
    </message>
    <message>
        <source>holds bytes that are not text in the chosen encoding (shown as �)</source>
        <translation>enthält Bytes, die in der gewählten Kodierung kein Text sind (als � gezeigt)</translation>
    </message>
    <message>
        <source>the row has %L1 fields and the header %L2: a delimiter in an unquoted field?</source>
        <translation>die Zeile hat %L1 Felder und die Kopfzeile %L2: ein Trennzeichen in einem Feld ohne Anführungszeichen?</translation>
    </message>
    <message>
        <source>the first of %L1 addresses taken</source>
        <translation>die erste von %L1 Adressen übernommen</translation>
    </message>
    <message>
        <source>the address is already in the client list</source>
        <translation>die Adresse ist schon in der Kundenliste</translation>
    </message>
    <message>
        <source>the same address as line %L1</source>
        <translation>dieselbe Adresse wie Zeile %L1</translation>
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
    <name>ImportRowsModel</name>
    <message>
        <source>Line</source>
        <translation>Zeile</translation>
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
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
</context>
<context>
    <name>MessageBoxes</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
</context>
<context>
    <name>RecipientBar</name>
    <message>
        <source>Find name or address</source>
        <translation>Name oder Adresse suchen</translation>
    </message>
    <message>
        <source>Lists only the clients whose name or address holds the text typed (Ctrl+F)</source>
        <translation>Zeigt nur die Kunden, deren Name oder Adresse den eingegebenen Text enthält (Strg+F)</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Lists only the clients whose name or address holds the text typed; the ticks stay as they are</source>
        <translation>Zeigt nur die Kunden, deren Name oder Adresse den eingegebenen Text enthält; die Haken bleiben, wie sie sind</translation>
    </message>
    <message>
        <source>Show tic&amp;ked only</source>
        <translation>Nur a&amp;ngehakte zeigen</translation>
    </message>
    <message>
        <source>Lists only the ticked clients: those a send would mail</source>
        <translation>Zeigt nur die angehakten Kunden: die, an die ein Versand ginge</translation>
    </message>
    <message>
        <source>&amp;Tick shown</source>
        <translation>&amp;Gezeigte anhaken</translation>
    </message>
    <message>
        <source>Ticks every client the list shows now</source>
        <translation>Hakt jeden Kunden an, den die Liste gerade zeigt</translation>
    </message>
    <message>
        <source>&amp;Untick shown</source>
        <translation>Haken bei Gezeigten en&amp;tfernen</translation>
    </message>
    <message>
        <source>Unticks every client the list shows now</source>
        <translation>Entfernt den Haken bei jedem Kunden, den die Liste gerade zeigt</translation>
    </message>
    <message>
        <source>Tick &amp;all</source>
        <translation>&amp;Alle anhaken</translation>
    </message>
    <message>
        <source>Ticks every client, also those the find hides</source>
        <translation>Hakt jeden Kunden an, auch die von der Suche ausgeblendeten</translation>
    </message>
    <message>
        <source>Untick a&amp;ll</source>
        <translation>Alle Ha&amp;ken entfernen</translation>
    </message>
    <message>
        <source>Unticks every client, also those the find hides</source>
        <translation>Entfernt den Haken bei jedem Kunden, auch bei den von der Suche ausgeblendeten</translation>
    </message>
    <message>
        <source>In&amp;vert</source>
        <translation>&amp;Umkehren</translation>
    </message>
    <message>
        <source>Ticks the unticked clients and unticks the ticked ones, in the whole list</source>
        <translation>Hakt die nicht angehakten Kunden an und entfernt die Haken der angehakten, in der ganzen Liste</translation>
    </message>
    <message>
        <source>%L1 of %L2 ticked</source>
        <translation>%L1 von %L2 angehakt</translation>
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
    <name>TDBLoginFRM</name>
    <message>
        <source>Orvessa Emailing © Database Login</source>
        <translation>Orvessa Emailing © Datenbankanmeldung</translation>
    </message>
    <message>
        <source>Program picture</source>
        <translation>Programmbild</translation>
    </message>
    <message>
        <source>Orvessa Emailing Database Settings</source>
        <translation>Orvessa Emailing Datenbankeinstellungen</translation>
    </message>
    <message>
        <source>Database:</source>
        <translation>Datenbank:</translation>
    </message>
    <message>
        <source>The full path of the clients&apos; database file (*.mdb)</source>
        <translation>Der vollständige Pfad der Kundendatenbank (*.mdb)</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Datenbank</translation>
    </message>
    <message>
        <source>The full path of the database file Tessaly opens</source>
        <translation>Der vollständige Pfad der Datenbankdatei, die Tessaly öffnet</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Alt+O</source>
        <translation>Alt+D</translation>
    </message>
    <message>
        <source>Choose the database file (Alt+O)</source>
        <translation>Datenbankdatei wählen (Alt+D)</translation>
    </message>
    <message>
        <source>Choose the database file</source>
        <translation>Datenbankdatei wählen</translation>
    </message>
    <message>
        <source>Activate</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Alt+A</source>
        <translation>Alt+A</translation>
    </message>
    <message>
        <source>Keep this database and open it (Alt+A)</source>
        <translation>Diese Datenbank merken und öffnen (Alt+A)</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Alt+X</source>
        <translation>Alt+B</translation>
    </message>
    <message>
        <source>Close without keeping the path; the path shown is still tried (Alt+X, Esc)</source>
        <translation>Schließen, ohne den Pfad zu merken; der angezeigte Pfad wird trotzdem versucht (Alt+B, Esc)</translation>
    </message>
    <message>
        <source>Kestova © Database Login</source>
        <translation>Kestova © Datenbankanmeldung</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Please select the database to run<byte value="xd"/></source>
        <translation>Bitte wählen Sie die Datenbank aus, mit der gearbeitet werden soll<byte value="xd"/></translation>
    </message>
    <message>
        <source>Please enter the following information before continuing: <byte value="xd"/><byte value="xd"/></source>
        <translation>Bitte geben Sie folgende Angaben ein, bevor Sie fortfahren: <byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>This computer&apos;s settings file %1 cannot be written, so the database is kept for you alone, in %2. Tessaly opens it at your next starts.</source>
        <translation>Die Einstellungsdatei %1 dieses Computers kann nicht geschrieben werden, daher wird die Datenbank nur für Sie gemerkt, in %2. Tessaly öffnet sie bei Ihren nächsten Starts.</translation>
    </message>
    <message>
        <source>The database could not be kept: neither %1 nor %2 can be written. Tessaly asks again at the next start.</source>
        <translation>Die Datenbank konnte nicht gemerkt werden: weder %1 noch %2 kann geschrieben werden. Tessaly fragt beim nächsten Start erneut.</translation>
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
    <name>TfrmEmailClients</name>
    <message>
        <source>Email Clients</source>
        <translation>Kunden anschreiben</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>F&amp;ormat</source>
        <translation>F&amp;ormat</translation>
    </message>
    <message>
        <source>Email tools</source>
        <translation>E-Mail-Werkzeuge</translation>
    </message>
    <message>
        <source>Email Details</source>
        <translation>E-Mail-Angaben</translation>
    </message>
    <message>
        <source>&amp;Email Server:</source>
        <translation>&amp;E-Mail-Server:</translation>
    </message>
    <message>
        <source>Enter the email server</source>
        <translation>Geben Sie den E-Mail-Server ein</translation>
    </message>
    <message>
        <source>Email Server</source>
        <translation>E-Mail-Server</translation>
    </message>
    <message>
        <source>F&amp;rom:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>Enter the from address</source>
        <translation>Geben Sie die Absenderadresse ein</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>Reply-&amp;To:</source>
        <translation>Antwort a&amp;n:</translation>
    </message>
    <message>
        <source>Where the clients&apos; replies go (one address); empty: to the sender</source>
        <translation>Wohin die Antworten der Kunden gehen (eine Adresse); leer: an den Absender</translation>
    </message>
    <message>
        <source>Reply-To</source>
        <translation>Antwort an</translation>
    </message>
    <message>
        <source>&amp;Subject:</source>
        <translation>&amp;Betreff:</translation>
    </message>
    <message>
        <source>Enter the email subject</source>
        <translation>Geben Sie den Betreff der E-Mail ein</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>&amp;Attachments:</source>
        <translation>&amp;Anhänge:</translation>
    </message>
    <message>
        <source>The files every message carries, in the order added; add one with the button beside it</source>
        <translation>Die Dateien, die jede Nachricht mitführt, in der Reihenfolge des Hinzufügens; mit der Schaltfläche daneben fügen Sie eine hinzu</translation>
    </message>
    <message>
        <source>Attachments</source>
        <translation>Anhänge</translation>
    </message>
    <message>
        <source>The files every message carries; the button beside it adds one</source>
        <translation>Die Dateien, die jede Nachricht mitführt; die Schaltfläche daneben fügt eine hinzu</translation>
    </message>
    <message>
        <source>Add an attachment; a name holding a placeholder, such as [ID].pdf, names each client&apos;s own file</source>
        <translation>Einen Anhang hinzufügen; ein Name mit einem Platzhalter, etwa [ID].pdf, nennt die eigene Datei jedes Kunden</translation>
    </message>
    <message>
        <source>Add attachment</source>
        <translation>Anhang hinzufügen</translation>
    </message>
    <message>
        <source>Sending Status</source>
        <translation>Versandstatus</translation>
    </message>
    <message>
        <source>What the runs of this window did, newest line on top</source>
        <translation>Was die Versände dieses Fensters getan haben, die neueste Zeile oben</translation>
    </message>
    <message>
        <source>Recipients</source>
        <translation>Empfänger</translation>
    </message>
    <message>
        <source>Every client with address and name; only the ticked ones get the message. Space ticks or unticks the selected rows</source>
        <translation>Alle Kunden mit Adresse und Name; nur die angekreuzten erhalten die Nachricht. Die Leertaste kreuzt die gewählten Zeilen an oder ab</translation>
    </message>
    <message>
        <source>Tick only the clients &amp;not yet mailed</source>
        <translation>Nu&amp;r die noch nicht angeschriebenen Kunden ankreuzen</translation>
    </message>
    <message>
        <source>After a run that ended early: tick only the clients it did not reach</source>
        <translation>Nach einem vorzeitig beendeten Versand: nur die Kunden ankreuzen, die er nicht erreicht hat</translation>
    </message>
    <message>
        <source>Also the faile&amp;d and unknown ones</source>
        <translation>Auch die &amp;fehlgeschlagenen und unklaren</translation>
    </message>
    <message>
        <source>Tick also the clients whose message failed or may not have arrived</source>
        <translation>Auch die Kunden ankreuzen, deren Nachricht fehlschlug oder vielleicht nicht ankam</translation>
    </message>
    <message>
        <source>&amp;Preview Message</source>
        <translation>Nachricht an&amp;sehen</translation>
    </message>
    <message>
        <source>Show the message the ticked client nearest the cursor would get</source>
        <translation>Die Nachricht zeigen, die der angekreuzte Kunde nahe dem Cursor erhalten würde</translation>
    </message>
    <message>
        <source>Email Message</source>
        <translation>E-Mail-Nachricht</translation>
    </message>
    <message>
        <source>Formatting</source>
        <translation>Formatierung</translation>
    </message>
    <message>
        <source>The message every ticked client gets, its placeholders filled for each; Ctrl+Return sends it</source>
        <translation>Die Nachricht, die jeder angekreuzte Kunde erhält, ihre Platzhalter für jeden gefüllt; Strg+Eingabe sendet sie</translation>
    </message>
    <message>
        <source>The formatted message every ticked client gets, its placeholders filled for each; Ctrl+Return sends it</source>
        <translation>Die formatierte Nachricht, die jeder angekreuzte Kunde erhält, ihre Platzhalter für jeden gefüllt; Strg+Eingabe sendet sie</translation>
    </message>
    <message>
        <source>Messages a &amp;minute (0: no limit):</source>
        <translation>Nachrichten pro &amp;Minute (0: unbegrenzt):</translation>
    </message>
    <message>
        <source>How many messages the next run sends a minute at most; 0 sends them one after another without pause</source>
        <translation>Wie viele Nachrichten der nächste Versand höchstens pro Minute sendet; 0 sendet sie ohne Pause nacheinander</translation>
    </message>
    <message>
        <source>Messages a minute (0: no limit)</source>
        <translation>Nachrichten pro Minute (0: unbegrenzt)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>How far the run is: the messages done of the clients chosen</source>
        <translation>Wie weit der Versand ist: die erledigten Nachrichten von den gewählten Kunden</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stop the run after the message in flight (Escape)</source>
        <translation>Den Versand nach der laufenden Nachricht beenden (Esc)</translation>
    </message>
    <message>
        <source>&amp;Send email</source>
        <translation>E-Mail &amp;senden</translation>
    </message>
    <message>
        <source>Send the message to every ticked client (Ctrl+Return)</source>
        <translation>Die Nachricht an jeden angekreuzten Kunden senden (Strg+Eingabe)</translation>
    </message>
    <message>
        <source>&amp;Insert Parameter</source>
        <translation>Platzhalter &amp;einfügen</translation>
    </message>
    <message>
        <source>Insert a placeholder into the message at the caret</source>
        <translation>Einen Platzhalter an der Schreibmarke in die Nachricht einfügen</translation>
    </message>
    <message>
        <source>&amp;Open Mailing...</source>
        <translation>Versand ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Open a saved mailing, or a message a mail program saved</source>
        <translation>Einen gespeicherten Versand öffnen, oder eine Nachricht, die ein Mailprogramm gespeichert hat</translation>
    </message>
    <message>
        <source>Save Mailing &amp;As...</source>
        <translation>Versand speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save the subject, message, attachments, Reply-To and pace as a mailing file</source>
        <translation>Betreff, Nachricht, Anhänge, Antwort-an und Tempo als Versanddatei speichern</translation>
    </message>
    <message>
        <source>Send a &amp;test to me</source>
        <translation>&amp;Test an mich senden</translation>
    </message>
    <message>
        <source>Send the message of the ticked client nearest the cursor to an address you choose</source>
        <translation>Die Nachricht des angekreuzten Kunden nahe dem Cursor an eine Adresse Ihrer Wahl senden</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation>Das Fenster schließen</translation>
    </message>
    <message>
        <source>Send Email</source>
        <translation>E-Mail senden</translation>
    </message>
    <message>
        <source>Send Email (Ctrl+Return)</source>
        <translation>E-Mail senden (Strg+Eingabe)</translation>
    </message>
    <message>
        <source>Insert Parameter</source>
        <translation>Platzhalter einfügen</translation>
    </message>
    <message>
        <source>Send a test to me</source>
        <translation>Test an mich senden</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&amp;Formatted Message</source>
        <translation>&amp;Formatierte Nachricht</translation>
    </message>
    <message>
        <source>Write the message with bold, headings, lists, links and pictures</source>
        <translation>Die Nachricht mit Fettdruck, Überschriften, Listen, Links und Bildern schreiben</translation>
    </message>
    <message>
        <source>Formatted</source>
        <translation>Formatiert</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>Fe&amp;tt</translation>
    </message>
    <message>
        <source>Bold (Ctrl+B)</source>
        <translation>Fett (Strg+B)</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>&amp;Kursiv</translation>
    </message>
    <message>
        <source>Italic (Ctrl+I)</source>
        <translation>Kursiv (Strg+I)</translation>
    </message>
    <message>
        <source>Heading &amp;1</source>
        <translation>Überschrift &amp;1</translation>
    </message>
    <message>
        <source>Heading 1 (Ctrl+1)</source>
        <translation>Überschrift 1 (Strg+1)</translation>
    </message>
    <message>
        <source>H1</source>
        <translation>Ü1</translation>
    </message>
    <message>
        <source>Heading &amp;2</source>
        <translation>Überschrift &amp;2</translation>
    </message>
    <message>
        <source>Heading 2 (Ctrl+2)</source>
        <translation>Überschrift 2 (Strg+2)</translation>
    </message>
    <message>
        <source>H2</source>
        <translation>Ü2</translation>
    </message>
    <message>
        <source>&amp;Normal Text</source>
        <translation>&amp;Normaler Text</translation>
    </message>
    <message>
        <source>Normal text (Ctrl+0)</source>
        <translation>Normaler Text (Strg+0)</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>B&amp;ulleted List</source>
        <translation>&amp;Aufzählung</translation>
    </message>
    <message>
        <source>Bulleted list (Ctrl+Shift+8)</source>
        <translation>Aufzählung (Strg+Umschalt+8)</translation>
    </message>
    <message>
        <source>Bullets</source>
        <translation>Aufzählung</translation>
    </message>
    <message>
        <source>Numbered list (Ctrl+Shift+7)</source>
        <translation>Nummerierte Liste (Strg+Umschalt+7)</translation>
    </message>
    <message>
        <source>Numbers</source>
        <translation>Nummern</translation>
    </message>
    <message>
        <source>Insert &amp;Link...</source>
        <translation>&amp;Link einfügen...</translation>
    </message>
    <message>
        <source>Make the selected text a link (Ctrl+L)</source>
        <translation>Den gewählten Text zu einem Link machen (Strg+L)</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Insert &amp;Picture...</source>
        <translation>&amp;Bild einfügen...</translation>
    </message>
    <message>
        <source>Insert a picture at the caret (Ctrl+Shift+P)</source>
        <translation>Ein Bild an der Schreibmarke einfügen (Strg+Umschalt+P)</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Link Address</source>
        <translation>Linkadresse</translation>
    </message>
    <message>
        <source>Insert Picture</source>
        <translation>Bild einfügen</translation>
    </message>
    <message>
        <source>Pictures (*.png *.jpg *.jpeg *.gif);;All files (*)</source>
        <translation>Bilder (*.png *.jpg *.jpeg *.gif);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Make the message plain text? Its formatting (bold, headings, lists, links and pictures) is dropped.</source>
        <translation>Die Nachricht zu reinem Text machen? Ihre Formatierung (Fettdruck, Überschriften, Listen, Links und Bilder) geht verloren.</translation>
    </message>
    <message>
        <source>Continue the unsent mailing of %1?</source>
        <translation>Den nicht gesendeten Versand vom %1 fortsetzen?</translation>
    </message>
    <message>
        <source>These attachments changed or are gone since the mailing was sent and were left out: </source>
        <translation>Diese Anhänge haben sich seit dem Versand geändert oder fehlen und wurden weggelassen: </translation>
    </message>
    <message>
        <source>%1.<byte value="xd"/>Start a new, empty send log? The damaged one is kept aside, and the earlier deliveries can then no longer be checked: clients who already received a mailing may get it again.</source>
        <translation>%1.<byte value="xd"/>Ein neues, leeres Versandprotokoll beginnen? Das beschädigte wird beiseitegelegt, und frühere Zustellungen lassen sich dann nicht mehr prüfen: Kunden, die einen Versand schon erhalten haben, bekommen ihn vielleicht erneut.</translation>
    </message>
    <message>
        <source>Stopping after the message in flight</source>
        <translation>Wird nach der laufenden Nachricht beendet</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>There is no file %1. A name that holds a placeholder, such as [ID].pdf, names each client&apos;s own file.</source>
        <translation>Es gibt keine Datei %1. Ein Name mit einem Platzhalter, etwa [ID].pdf, nennt die eigene Datei jedes Kunden.</translation>
    </message>
    <message>
        <source>Tick the client whose message the test shows</source>
        <translation>Kreuzen Sie den Kunden an, dessen Nachricht der Test zeigt</translation>
    </message>
    <message>
        <source>Enter address to send test email to</source>
        <translation>Adresse für die Test-E-Mail eingeben</translation>
    </message>
    <message>
        <source>Open Mailing</source>
        <translation>Versand öffnen</translation>
    </message>
    <message>
        <source>Mailings and messages (*.mailing *.eml);;All files (*)</source>
        <translation>Versände und Nachrichten (*.mailing *.eml);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Save the message&apos;s pictures and attachments in &quot;%1&quot;? No chooses another folder.</source>
        <translation>Die Bilder und Anhänge der Nachricht in „%1“ speichern? Nein wählt einen anderen Ordner.</translation>
    </message>
    <message>
        <source>Folder for the pictures and attachments</source>
        <translation>Ordner für die Bilder und Anhänge</translation>
    </message>
    <message>
        <source>Save Mailing</source>
        <translation>Versand speichern</translation>
    </message>
    <message>
        <source>Mailings (*.mailing)</source>
        <translation>Versände (*.mailing)</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>%L1 of %L2</source>
        <translation>%L1 von %L2</translation>
    </message>
    <message>
        <source>Sent: %L1   Failed: %L2   Elapsed: %3   Left: %4</source>
        <translation>Gesendet: %L1   Fehlgeschlagen: %L2   Vergangen: %3   Verbleibend: %4</translation>
    </message>
    <message>
        <source>Nu&amp;mbered List</source>
        <translation>Nu&amp;merierte Liste</translation>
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
    <name>TfrmImportClients</name>
    <message>
        <source>Import Clients</source>
        <translation>Kunden importieren</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>&amp;Encoding:</source>
        <translation>&amp;Kodierung:</translation>
    </message>
    <message>
        <source>The character encoding the list is written in; guessed from its bytes</source>
        <translation>Die Zeichenkodierung, in der die Liste geschrieben ist; aus ihren Bytes erraten</translation>
    </message>
    <message>
        <source>&amp;Delimiter:</source>
        <translation>&amp;Trennzeichen:</translation>
    </message>
    <message>
        <source>The character between the values of a row; guessed from the list</source>
        <translation>Das Zeichen zwischen den Werten einer Zeile; aus der Liste erraten</translation>
    </message>
    <message>
        <source>F&amp;ull Name:</source>
        <translation>&amp;Vollständiger Name:</translation>
    </message>
    <message>
        <source>The column that holds the whole name, or (none) to build it from the parts below</source>
        <translation>Die Spalte mit dem ganzen Namen, oder (keine), um ihn aus den Teilen darunter zu bilden</translation>
    </message>
    <message>
        <source>&amp;First name:</source>
        <translation>Vo&amp;rname:</translation>
    </message>
    <message>
        <source>The column that holds the first name</source>
        <translation>Die Spalte mit dem Vornamen</translation>
    </message>
    <message>
        <source>&amp;Middle name:</source>
        <translation>&amp;Zweiter Vorname:</translation>
    </message>
    <message>
        <source>The column that holds the middle name</source>
        <translation>Die Spalte mit dem zweiten Vornamen</translation>
    </message>
    <message>
        <source>L&amp;ast name:</source>
        <translation>&amp;Nachname:</translation>
    </message>
    <message>
        <source>The column that holds the last name</source>
        <translation>Die Spalte mit dem Nachnamen</translation>
    </message>
    <message>
        <source>&amp;Organisation:</source>
        <translation>&amp;Organisation:</translation>
    </message>
    <message>
        <source>The column that holds the organisation, used when there is no name</source>
        <translation>Die Spalte mit der Organisation, genommen, wenn kein Name da ist</translation>
    </message>
    <message>
        <source>Emai&amp;l:</source>
        <translation>&amp;E-Mail:</translation>
    </message>
    <message>
        <source>The column that holds the email address</source>
        <translation>Die Spalte mit der E-Mail-Adresse</translation>
    </message>
    <message>
        <source>Ta&amp;ke rows with characters the encoding cannot read (shown as �)</source>
        <translation>Zeilen mit Zeichen, die die Kodierung nicht lesen kann, &amp;mitnehmen (als � gezeigt)</translation>
    </message>
    <message>
        <source>Rows whose bytes are not of the chosen encoding are left out unless this is ticked</source>
        <translation>Zeilen, deren Bytes nicht zur gewählten Kodierung passen, werden ausgelassen, außer dies ist angekreuzt</translation>
    </message>
    <message>
        <source>What the import would do</source>
        <translation>Was der Import täte</translation>
    </message>
    <message>
        <source>Reading the list</source>
        <translation>Die Liste wird gelesen</translation>
    </message>
    <message>
        <source>S&amp;top reading</source>
        <translation>Lesen a&amp;bbrechen</translation>
    </message>
    <message>
        <source>Stop reading the list; nothing is imported (Alt+T)</source>
        <translation>Das Lesen der Liste abbrechen; nichts wird importiert (Alt+B)</translation>
    </message>
    <message>
        <source>First rows</source>
        <translation>Erste Zeilen</translation>
    </message>
    <message>
        <source>First rows of the list</source>
        <translation>Erste Zeilen der Liste</translation>
    </message>
    <message>
        <source>The list&apos;s first rows and what would become of each</source>
        <translation>Die ersten Zeilen der Liste und was aus jeder würde</translation>
    </message>
    <message>
        <source>Rows not taken</source>
        <translation>Nicht übernommene Zeilen</translation>
    </message>
    <message>
        <source>Every row of the list that would not become a client, and why</source>
        <translation>Jede Zeile der Liste, die kein Kunde würde, und warum</translation>
    </message>
    <message>
        <source>&amp;Save report...</source>
        <translation>Bericht &amp;speichern...</translation>
    </message>
    <message>
        <source>Save the rows not taken, with the reasons, as a CSV list (Alt+S)</source>
        <translation>Die nicht übernommenen Zeilen mit den Gründen als CSV-Liste speichern (Alt+S)</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importieren</translation>
    </message>
    <message>
        <source>Write every new client into the client list (Alt+I)</source>
        <translation>Jeden neuen Kunden in die Kundenliste schreiben (Alt+I)</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Close the window; without Import nothing is written (Alt+C, Esc)</source>
        <translation>Das Fenster schließen; ohne Importieren wird nichts geschrieben (Alt+C, Esc)</translation>
    </message>
    <message>
        <source>CSV files (*.csv *.txt);;All files (*)</source>
        <translation>CSV-Dateien (*.csv *.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Comma</source>
        <translation>Komma</translation>
    </message>
    <message>
        <source>Semicolon</source>
        <translation>Semikolon</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tabulator</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>Reading the list...</source>
        <translation>Die Liste wird gelesen...</translation>
    </message>
    <message>
        <source>Choose the columns that hold the name and the email address</source>
        <translation>Wählen Sie die Spalten mit dem Namen und der E-Mail-Adresse</translation>
    </message>
    <message>
        <source>New: %L1    Already present: %L2    Refused: %L3</source>
        <translation>Neu: %L1    Schon vorhanden: %L2    Abgelehnt: %L3</translation>
    </message>
    <message>
        <source>    Empty rows skipped: %L1</source>
        <translation>    Leere Zeilen übersprungen: %L1</translation>
    </message>
    <message>
        <source>    Rows with unreadable characters: %L1</source>
        <translation>    Zeilen mit unlesbaren Zeichen: %L1</translation>
    </message>
    <message>
        <source>%L1 clients imported</source>
        <translation>%L1 Kunden importiert</translation>
    </message>
    <message>
        <source>Save the import report</source>
        <translation>Den Importbericht speichern</translation>
    </message>
    <message>
        <source>Import clients from a CSV list</source>
        <translation>Kunden aus einer CSV-Liste importieren</translation>
    </message>
    <message>
        <source>Export clients to a CSV list</source>
        <translation>Kunden in eine CSV-Liste exportieren</translation>
    </message>
    <message>
        <source>Clients exported to %1</source>
        <translation>Kunden nach %1 exportiert</translation>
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
    <name>TfrmMessagePreview</name>
    <message>
        <source>Message Preview</source>
        <translation>Nachrichtenvorschau</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>An:</translation>
    </message>
    <message>
        <source>To</source>
        <translation>An</translation>
    </message>
    <message>
        <source>Reply-To:</source>
        <translation>Antwort an:</translation>
    </message>
    <message>
        <source>Reply-To</source>
        <translation>Antwort an</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>Attachments:</source>
        <translation>Anhänge:</translation>
    </message>
    <message>
        <source>Attachments</source>
        <translation>Anhänge</translation>
    </message>
    <message>
        <source>&amp;Formatted</source>
        <translation>&amp;Formatiert</translation>
    </message>
    <message>
        <source>The message as a mail program that shows formatting shows it</source>
        <translation>Die Nachricht, wie ein Mailprogramm sie zeigt, das Formatierungen zeigt</translation>
    </message>
    <message>
        <source>Formatted</source>
        <translation>Formatiert</translation>
    </message>
    <message>
        <source>The message body as the client reads it, formatted</source>
        <translation>Der Nachrichtentext, wie der Kunde ihn liest, formatiert</translation>
    </message>
    <message>
        <source>Plain &amp;Text</source>
        <translation>Nur &amp;Text</translation>
    </message>
    <message>
        <source>The message as a mail program that shows plain text shows it</source>
        <translation>Die Nachricht, wie ein Mailprogramm sie zeigt, das nur Text zeigt</translation>
    </message>
    <message>
        <source>Plain Text</source>
        <translation>Nur Text</translation>
    </message>
    <message>
        <source>The message body as the client reads it, as plain text</source>
        <translation>Der Nachrichtentext, wie der Kunde ihn liest, als reiner Text</translation>
    </message>
    <message>
        <source>&lt; &amp;Previous</source>
        <translation>&lt; &amp;Vorherige</translation>
    </message>
    <message>
        <source>Shows the message of the ticked client before this one</source>
        <translation>Zeigt die Nachricht des angehakten Kunden vor diesem</translation>
    </message>
    <message>
        <source>&amp;Next &gt;</source>
        <translation>&amp;Nächste &gt;</translation>
    </message>
    <message>
        <source>Shows the message of the ticked client after this one</source>
        <translation>Zeigt die Nachricht des angehakten Kunden nach diesem</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Closes the preview</source>
        <translation>Schließt die Vorschau</translation>
    </message>
    <message>
        <source>Message Preview: %1</source>
        <translation>Nachrichtenvorschau: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>%L1 of %L2 ticked</source>
        <translation>%L1 von %L2 angehakt</translation>
    </message>
    <message>
        <source>No client is ticked: nobody would get the message.</source>
        <translation>Kein Kunde ist angehakt: niemand bekäme die Nachricht.</translation>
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
        <translation>Um an die noch nicht angeschriebenen Kunden zu senden, wählen Sie im Reiter Empfänger „Nur die noch nicht angeschriebenen Kunden ankreuzen“ und senden Sie erneut.</translation>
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
<context>
    <name>TfrmSetUp</name>
    <message>
        <source>Setup</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Settings tools</source>
        <translation>Einstellungswerkzeuge</translation>
    </message>
    <message>
        <source>&amp;Outgoing Mail Server (SMTP)</source>
        <translation>&amp;Postausgangsserver (SMTP)</translation>
    </message>
    <message>
        <source>The name of the server that takes your outgoing mail</source>
        <translation>Der Name des Servers, der Ihre ausgehende Post annimmt</translation>
    </message>
    <message>
        <source>Connect with TLS from the start (usually port 465)</source>
        <translation>Von Anfang an mit TLS verbinden (meist Port 465)</translation>
    </message>
    <message>
        <source>This server requires a secure connection</source>
        <translation>Dieser Server erfordert eine sichere Verbindung</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>The server&apos;s port: 25 or 587, or 465 with a secure connection</source>
        <translation>Der Port des Servers: 25 oder 587, oder 465 mit sicherer Verbindung</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Art:</translation>
    </message>
    <message>
        <source>How the server checks who you are: None, Simple Login (user name and password) or a sign-in with the provider</source>
        <translation>Wie der Server prüft, wer Sie sind: None (keine), Simple Login (Benutzername und Passwort) oder eine Anmeldung beim Anbieter</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>The account on the server; for a provider&apos;s sign-in, the account to sign in with</source>
        <translation>Das Konto auf dem Server; bei einer Anmeldung beim Anbieter das Konto, mit dem angemeldet wird</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>The account&apos;s password, stored protected</source>
        <translation>Das Passwort des Kontos, geschützt gespeichert</translation>
    </message>
    <message>
        <source>Sign the account under Username in with the provider, in your web browser</source>
        <translation>Das Konto unter Benutzername beim Anbieter anmelden, in Ihrem Webbrowser</translation>
    </message>
    <message>
        <source>Sign &amp;in…</source>
        <translation>&amp;Anmelden …</translation>
    </message>
    <message>
        <source>Remove the stored sign-in of the account under Username</source>
        <translation>Die gespeicherte Anmeldung des Kontos unter Benutzername entfernen</translation>
    </message>
    <message>
        <source>Sign o&amp;ut</source>
        <translation>Ab&amp;melden</translation>
    </message>
    <message>
        <source>Stop waiting for the sign-in</source>
        <translation>Nicht länger auf die Anmeldung warten</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abb&amp;rechen</translation>
    </message>
    <message>
        <source>From Email Address</source>
        <translation>Absenderadresse</translation>
    </message>
    <message>
        <source>The address every mailing is sent from</source>
        <translation>Die Adresse, von der jeder Versand gesendet wird</translation>
    </message>
    <message>
        <source>Sign-in</source>
        <translation>Anmeldung</translation>
    </message>
    <message>
        <source>Sign-in address</source>
        <translation>Anmeldeadresse</translation>
    </message>
    <message>
        <source>The address to open in a web browser to sign in</source>
        <translation>Die Adresse, die zum Anmelden in einem Webbrowser zu öffnen ist</translation>
    </message>
    <message>
        <source>Open this address in a web browser to sign in</source>
        <translation>Diese Adresse zum Anmelden in einem Webbrowser öffnen</translation>
    </message>
    <message>
        <source>Only for a server that offers no encryption: the password can then be read by anyone on the network. A server on this computer never needs it. Kept for you alone, as soon as it is ticked or unticked.</source>
        <translation>Nur für einen Server ohne Verschlüsselung: Das Passwort kann dann jeder im Netz mitlesen. Ein Server auf diesem Computer braucht das nie. Nur für Sie gespeichert, sobald es an- oder abgewählt wird.</translation>
    </message>
    <message>
        <source>Allow the password without encryption</source>
        <translation>Passwort ohne Verschlüsselung erlauben</translation>
    </message>
    <message>
        <source>Send a test message with the settings as they stand, saved or not</source>
        <translation>Eine Testnachricht mit den Einstellungen senden, wie sie dastehen, gespeichert oder nicht</translation>
    </message>
    <message>
        <source>Test Email Settings</source>
        <translation>E-Mail-Einstellungen testen</translation>
    </message>
    <message>
        <source>Save Clients (F5)</source>
        <translation>Kunden speichern (F5)</translation>
    </message>
    <message>
        <source>Save the settings</source>
        <translation>Die Einstellungen speichern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close the window</source>
        <translation>Das Fenster schließen</translation>
    </message>
    <message>
        <source>Enter the account to sign in with under Username</source>
        <translation>Geben Sie unter Benutzername das Konto ein, mit dem angemeldet werden soll</translation>
    </message>
    <message>
        <source>No web browser could be opened. Open this address on any device, enter the code %1 and sign in there:</source>
        <translation>Es konnte kein Webbrowser geöffnet werden. Öffnen Sie diese Adresse auf einem beliebigen Gerät, geben Sie den Code %1 ein und melden Sie sich dort an:</translation>
    </message>
    <message>
        <source>%1 is signed in.</source>
        <translation>%1 ist angemeldet.</translation>
    </message>
    <message>
        <source>The sign-in did not succeed: </source>
        <translation>Die Anmeldung ist nicht gelungen: </translation>
    </message>
    <message>
        <source>Waiting for you to sign in in your web browser…</source>
        <translation>Warten, bis Sie sich in Ihrem Webbrowser anmelden …</translation>
    </message>
    <message>
        <source>No web browser could be opened. Open this address in a browser on this computer and sign in there:</source>
        <translation>Es konnte kein Webbrowser geöffnet werden. Öffnen Sie diese Adresse in einem Browser auf diesem Computer und melden Sie sich dort an:</translation>
    </message>
    <message>
        <source>The sign-in of %1 is removed.</source>
        <translation>Die Anmeldung von %1 ist entfernt.</translation>
    </message>
    <message>
        <source>No sign-in of %1 is stored.</source>
        <translation>Für %1 ist keine Anmeldung gespeichert.</translation>
    </message>
    <message>
        <source>The sign-out did not succeed: </source>
        <translation>Die Abmeldung ist nicht gelungen: </translation>
    </message>
    <message>
        <source>Setup record saved</source>
        <translation>Einstellungen gespeichert</translation>
    </message>
    <message>
        <source>There is no active internet connection</source>
        <translation>Es besteht keine Internetverbindung</translation>
    </message>
    <message>
        <source>Enter your email server settings<byte value="xd"/>(Check SMTP settings in Microsoft Outlook)</source>
        <translation>Geben Sie die Einstellungen Ihres E-Mail-Servers ein<byte value="xd"/>(Prüfen Sie die SMTP-Einstellungen in Microsoft Outlook)</translation>
    </message>
    <message>
        <source>Enter the address to email from</source>
        <translation>Geben Sie die Absenderadresse ein</translation>
    </message>
    <message>
        <source>Enter address to send test email to</source>
        <translation>Adresse für die Test-E-Mail eingeben</translation>
    </message>
    <message>
        <source>The email address is not in the correct format</source>
        <translation>Die E-Mail-Adresse hat nicht das richtige Format</translation>
    </message>
    <message>
        <source>An exception has occured during the sending of the email: </source>
        <translation>Beim Senden der E-Mail ist ein Fehler aufgetreten: </translation>
    </message>
    <message>
        <source>The test email has been sent</source>
        <translation>Die Test-E-Mail wurde gesendet</translation>
    </message>
    <message>
        <source>The test email could not be sent. Error: </source>
        <translation>Die Test-E-Mail konnte nicht gesendet werden. Fehler: </translation>
    </message>
    <message>
        <source>Outgoing Mail Server (SMTP)</source>
        <translation>Postausgangsserver (SMTP)</translation>
    </message>
</context>
<context>
    <name>db</name>
    <message>
        <source>Cannot open the database: %1</source>
        <translation>Die Datenbank kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Cannot write to the database: %1</source>
        <translation>In die Datenbank kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Cannot read the table: %1</source>
        <translation>Die Tabelle kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The record could not be saved: %1</source>
        <translation>Der Datensatz konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>The record could not be deleted: %1</source>
        <translation>Der Datensatz konnte nicht gelöscht werden: %1</translation>
    </message>
    <message>
        <source>The text for field &apos;%1&apos; is too long: %2 characters, at most %3 are allowed</source>
        <translation>Der Text für das Feld „%1“ ist zu lang: %2 Zeichen, höchstens %3 sind erlaubt</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist kein gültiger ganzzahliger Wert</translation>
    </message>
    <message>
        <source>The value %1 is out of range for field &apos;%2&apos; (%3 to %4)</source>
        <translation>Der Wert %1 liegt außerhalb des Bereichs für das Feld „%2“ (%3 bis %4)</translation>
    </message>
    <message>
        <source>Cannot perform this operation on a closed dataset</source>
        <translation>Diese Operation kann mit einer geschlossenen Datenmenge nicht ausgeführt werden</translation>
    </message>
    <message>
        <source>Cannot perform this operation on an empty dataset</source>
        <translation>Diese Operation kann mit einer leeren Datenmenge nicht ausgeführt werden</translation>
    </message>
    <message>
        <source>Data type mismatch in criteria expression: column &apos;%1&apos; does not hold numbers (position %2)</source>
        <translation>Datentypen im Kriterienausdruck unverträglich: Die Spalte „%1“ enthält keine Zahlen (Position %2)</translation>
    </message>
    <message>
        <source>The table &apos;%1&apos; does not exist (position %2)</source>
        <translation>Die Tabelle „%1“ gibt es nicht (Position %2)</translation>
    </message>
    <message>
        <source>There is no record number %1 (the query holds %2)</source>
        <translation>Es gibt keinen Datensatz Nummer %1 (die Abfrage enthält %2)</translation>
    </message>
    <message>
        <source>Syntax error at position %1: %2</source>
        <translation>Syntaxfehler an Position %1: %2</translation>
    </message>
</context>
<context>
    <name>mail</name>
    <message>
        <source>The picture %1 could not be read</source>
        <translation>Das Bild %1 konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>The system could not connect to the internet.</source>
        <translation>Das System konnte keine Verbindung zum Internet herstellen.</translation>
    </message>
    <message>
        <source>The user name or the password is wrong: check both under Username and Password in the Setup window (some providers, Google among them, take an app password there instead of the account&apos;s own).</source>
        <translation>Der Benutzername oder das Passwort ist falsch: Prüfen Sie beide unter Benutzername und Passwort im Fenster Einstellungen (manche Anbieter, darunter Google, nehmen dort ein App-Passwort statt des Kontopassworts).</translation>
    </message>
    <message>
        <source>The server did not take the account&apos;s token: the account signed in may not be the one under Username, or it may not be allowed to send mail over SMTP. Sign in again with the account of the settings (Setup window, or tessaly-send --sign-in).</source>
        <translation>Der Server hat das Token des Kontos nicht angenommen: Das angemeldete Konto ist vielleicht nicht das unter Benutzername, oder es darf keine E-Mails über SMTP senden. Melden Sie sich erneut mit dem Konto der Einstellungen an (Fenster Einstellungen, oder tessaly-send --sign-in).</translation>
    </message>
    <message>
        <source>for the organisation (tenant) or for this mailbox</source>
        <translation>für die Organisation (Mandant) oder für dieses Postfach</translation>
    </message>
    <message>
        <source>for the whole organisation (tenant)</source>
        <translation>für die ganze Organisation (Mandant)</translation>
    </message>
    <message>
        <source>for this mailbox</source>
        <translation>für dieses Postfach</translation>
    </message>
    <message>
        <source>Microsoft 365 has authenticated SMTP (SMTP AUTH) turned off %1. An administrator turns it on for this mailbox in the Microsoft 365 admin center (Users, Active users, the mailbox, Mail, Manage email apps, tick &quot;Authenticated SMTP&quot;), or for the whole organisation in the Exchange admin center (Settings, Mail flow, untick &quot;Turn off SMTP AUTH protocol for your organization&quot;). The change can take an hour to apply.</source>
        <translation>Bei Microsoft 365 ist authentifiziertes SMTP (SMTP AUTH) %1 ausgeschaltet. Ein Administrator schaltet es für dieses Postfach im Microsoft 365 Admin Center ein (Benutzer, Aktive Benutzer, das Postfach, E-Mail, E-Mail-Apps verwalten, „Authentifiziertes SMTP“ ankreuzen) oder für die ganze Organisation im Exchange Admin Center (Einstellungen, Nachrichtenfluss, „Turn off SMTP AUTH protocol for your organization“ nicht mehr ankreuzen). Die Änderung kann eine Stunde brauchen, bis sie wirkt.</translation>
    </message>
    <message>
        <source>Microsoft 365 refused the sign-in for this account; the server&apos;s words above say why (a policy of the organisation, such as security defaults, may block it).</source>
        <translation>Microsoft 365 hat die Anmeldung für dieses Konto abgelehnt; die Worte des Servers oben sagen, warum (eine Richtlinie der Organisation, etwa die Sicherheitsstandards, kann sie sperren).</translation>
    </message>
    <message>
        <source>The server could not check the sign-in just now (a temporary failure); try again later.</source>
        <translation>Der Server konnte die Anmeldung gerade nicht prüfen (ein vorübergehender Fehler); versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The server takes the sign-in only over a secure connection: tick &quot;This server requires a secure connection&quot; and give the server&apos;s port for it (often 465).</source>
        <translation>Der Server nimmt die Anmeldung nur über eine sichere Verbindung an: Kreuzen Sie „Dieser Server erfordert eine sichere Verbindung“ an und geben Sie den Port des Servers dafür an (oft 465).</translation>
    </message>
    <message>
        <source>The server wants another kind of sign-in for this account (an app password, or a first sign-in in a browser); the server&apos;s words above say which.</source>
        <translation>Der Server verlangt für dieses Konto eine andere Art der Anmeldung (ein App-Passwort oder eine erste Anmeldung im Browser); die Worte des Servers oben sagen, welche.</translation>
    </message>
    <message>
        <source>The server does not offer this way of signing in: choose another Type in the Setup window.</source>
        <translation>Der Server bietet diese Art der Anmeldung nicht an: Wählen Sie im Fenster Einstellungen eine andere Art.</translation>
    </message>
    <message>
        <source>The operation was given up after Stop.</source>
        <translation>Der Vorgang wurde nach Stopp aufgegeben.</translation>
    </message>
    <message>
        <source>and %L1 more</source>
        <translation>und %L1 weitere</translation>
    </message>
    <message>
        <source>Skipped: %1 (%2)</source>
        <translation>Ausgelassen: %1 (%2)</translation>
    </message>
    <message>
        <source>%L1 ticked clients have no %2: send with it empty, untick them, or cancel<byte value="xd"/><byte value="xd"/>%3<byte value="xd"/><byte value="xd"/>Yes sends with it empty, No unticks them.</source>
        <translation>%L1 angekreuzte Kunden haben kein(e) %2: leer senden, nicht mehr ankreuzen oder abbrechen<byte value="xd"/><byte value="xd"/>%3<byte value="xd"/><byte value="xd"/>Ja sendet leer, Nein nimmt ihre Kreuze weg.</translation>
    </message>
    <message>
        <source> or </source>
        <translation> oder </translation>
    </message>
    <message>
        <source>no %1</source>
        <translation>kein(e) %1</translation>
    </message>
    <message>
        <source>%L1 ticked clients cannot be sent their own attachment:<byte value="xd"/><byte value="xd"/>%2<byte value="xd"/><byte value="xd"/>Untick them and send to the others?</source>
        <translation>%L1 angekreuzten Kunden kann ihr eigener Anhang nicht gesendet werden:<byte value="xd"/><byte value="xd"/>%2<byte value="xd"/><byte value="xd"/>Ihre Kreuze wegnehmen und an die anderen senden?</translation>
    </message>
    <message>
        <source>no attachment of its own</source>
        <translation>kein eigener Anhang</translation>
    </message>
    <message>
        <source>already received this mailing</source>
        <translation>hat diesen Versand schon erhalten</translation>
    </message>
    <message>
        <source>may have received this mailing</source>
        <translation>hat diesen Versand vielleicht erhalten</translation>
    </message>
    <message>
        <source>client %1: the same address as client %2</source>
        <translation>Kunde %1: dieselbe Adresse wie Kunde %2</translation>
    </message>
    <message>
        <source>%1 (%L2 clients)</source>
        <translation>%1 (%L2 Kunden)</translation>
    </message>
    <message>
        <source>%L1 addresses are held by more than one ticked client: %2. Send one message per address, to the first of its clients (Yes), or one to each client (No)?</source>
        <translation>%L1 Adressen gehören mehr als einem angekreuzten Kunden: %2. Eine Nachricht je Adresse senden, an den ersten ihrer Kunden (Ja), oder eine an jeden Kunden (Nein)?</translation>
    </message>
    <message>
        <source>Send &quot;%1&quot; to %L2 clients?</source>
        <translation>„%1“ an %L2 Kunden senden?</translation>
    </message>
    <message>
        <source>Every chosen client already has this mailing; nothing was sent.</source>
        <translation>Jeder gewählte Kunde hat diesen Versand schon; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Nothing was sent: </source>
        <translation>Es wurde nichts gesendet: </translation>
    </message>
    <message>
        <source>Nothing was sent: every ticked client was left out.</source>
        <translation>Es wurde nichts gesendet: Jeder angekreuzte Kunde wurde ausgelassen.</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source>has no %1 for %2</source>
        <translation>hat kein(e) %1 für %2</translation>
    </message>
    <message>
        <source>its %1 &quot;%2&quot; would lead %3 out of its folder</source>
        <translation>sein(e) %1 „%2“ würde %3 aus seinem Ordner hinausführen</translation>
    </message>
    <message>
        <source>The placeholder %1 names nothing</source>
        <translation>Der Platzhalter %1 benennt nichts</translation>
    </message>
    <message>
        <source>The placeholders %1 name nothing</source>
        <translation>Die Platzhalter %1 benennen nichts</translation>
    </message>
    <message>
        <source>The placeholders there are: %1.</source>
        <translation>Die vorhandenen Platzhalter sind: %1.</translation>
    </message>
    <message>
        <source>%1, so nothing was sent. %2</source>
        <translation>%1, daher wurde nichts gesendet. %2</translation>
    </message>
    <message>
        <source>%1. %2<byte value="xd"/><byte value="xd"/>Send it as typed? No sends nothing.</source>
        <translation>%1. %2<byte value="xd"/><byte value="xd"/>Ihn so senden, wie er geschrieben ist? Nein sendet nichts.</translation>
    </message>
    <message>
        <source>%1. %2<byte value="xd"/><byte value="xd"/>Send them as typed? No sends nothing.</source>
        <translation>%1. %2<byte value="xd"/><byte value="xd"/>Sie so senden, wie sie geschrieben sind? Nein sendet nichts.</translation>
    </message>
    <message>
        <source>%1 is not there</source>
        <translation>%1 ist nicht vorhanden</translation>
    </message>
    <message>
        <source>%1 leads out of its folder</source>
        <translation>%1 führt aus seinem Ordner hinaus</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 ist nicht lesbar</translation>
    </message>
    <message>
        <source>This mailing is already being sent by process %1, started %2. Nothing was sent; wait until that run has ended, or stop it.</source>
        <translation>Dieser Versand wird schon von Prozess %1 gesendet, gestartet %2. Es wurde nichts gesendet; warten Sie, bis dieser Lauf beendet ist, oder halten Sie ihn an.</translation>
    </message>
    <message>
        <source>The sender &quot;%1&quot; cannot be used: %2.</source>
        <translation>Der Absender „%1“ ist nicht verwendbar: %2.</translation>
    </message>
    <message>
        <source>The Reply-To &quot;%1&quot; cannot be used: %2.</source>
        <translation>Die Antwortadresse (Reply-To) „%1“ ist nicht verwendbar: %2.</translation>
    </message>
    <message>
        <source>The program is not registered with this provider: set %1 under [OAuth] in %2.</source>
        <translation>Das Programm ist bei diesem Anbieter nicht registriert: Setzen Sie %1 unter [OAuth] in %2.</translation>
    </message>
    <message>
        <source>TokenStore under [OAuth] in %1 is &quot;%2&quot;; it takes keyring or file.</source>
        <translation>TokenStore unter [OAuth] in %1 ist „%2“; erlaubt sind keyring oder file.</translation>
    </message>
    <message>
        <source>No sign-in is stored for %1 in %2. Sign in from the Setup window (&quot;Sign in…&quot;) or run tessaly-send%3 --sign-in.</source>
        <translation>Für %1 ist in %2 keine Anmeldung gespeichert. Melden Sie sich im Fenster Einstellungen an („Anmelden …“) oder führen Sie tessaly-send%3 --sign-in aus.</translation>
    </message>
    <message>
        <source>%1 The sign-in for %2 stays stored; the next attempt uses it.</source>
        <translation>%1 Die Anmeldung für %2 bleibt gespeichert; der nächste Versuch verwendet sie.</translation>
    </message>
    <message>
        <source>Sign in again: the sign-in for %1 is no longer valid. %2</source>
        <translation>Melden Sie sich erneut an: Die Anmeldung für %1 ist nicht mehr gültig. %2</translation>
    </message>
    <message>
        <source>Tick &quot;This server requires a secure connection&quot; and give the server&apos;s port for it (often 465), or, to send the password unencrypted all the same, tick &quot;%1&quot; in the Setup window (AllowPasswordWithoutEncryption=true under [Mail] in %2).</source>
        <translation>Kreuzen Sie „Dieser Server erfordert eine sichere Verbindung“ an und geben Sie den Port des Servers dafür an (oft 465), oder kreuzen Sie, um das Passwort dennoch unverschlüsselt zu senden, „%1“ im Fenster Einstellungen an (AllowPasswordWithoutEncryption=true unter [Mail] in %2).</translation>
    </message>
    <message>
        <source>Send from another network, or tick &quot;This server requires a secure connection&quot; with the server&apos;s secure port. If the server itself no longer offers STARTTLS, remove its line from %1.</source>
        <translation>Senden Sie aus einem anderen Netz, oder kreuzen Sie „Dieser Server erfordert eine sichere Verbindung“ mit dem sicheren Port des Servers an. Bietet der Server selbst kein STARTTLS mehr an, entfernen Sie seine Zeile aus %1.</translation>
    </message>
    <message>
        <source>Allow the password without encryption</source>
        <translation>Passwort ohne Verschlüsselung erlauben</translation>
    </message>
    <message>
        <source>sent</source>
        <translation>gesendet</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>not tried</source>
        <translation>nicht versucht</translation>
    </message>
    <message>
        <source>The earlier send log was kept as %1.</source>
        <translation>Das frühere Versandprotokoll wurde als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>The send log could not be written, so sending stopped: </source>
        <translation>Das Versandprotokoll konnte nicht geschrieben werden, daher wurde der Versand angehalten: </translation>
    </message>
    <message>
        <source>%L1 of the ticked clients already received this mailing on %2. Skip them?</source>
        <translation>%L1 der angekreuzten Kunden haben diesen Versand schon am %2 erhalten. Sie auslassen?</translation>
    </message>
    <message>
        <source>%L1 of the ticked clients may have received this mailing on %2 (the connection ended after their whole message had gone out, before the server answered): %3. Skip them (Yes) or send to them again (No)?</source>
        <translation>%L1 der angekreuzten Kunden haben diesen Versand am %2 vielleicht erhalten (die Verbindung endete, nachdem ihre ganze Nachricht hinausgegangen war, bevor der Server antwortete): %3. Sie auslassen (Ja) oder erneut an sie senden (Nein)?</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>Bitte warten …</translation>
    </message>
    <message>
        <source>The server limits the sending rate; from now on at most %L1 messages a minute</source>
        <translation>Der Server begrenzt die Senderate; von jetzt an höchstens %L1 Nachrichten in der Minute</translation>
    </message>
    <message>
        <source>Waiting %L1 s before trying %2 again: %3</source>
        <translation>%L1 s Wartezeit, bevor %2 erneut versucht wird: %3</translation>
    </message>
    <message>
        <source>Email successfully sent: %1 (%L2 of %L3)</source>
        <translation>E-Mail erfolgreich gesendet: %1 (%L2 von %L3)</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>There is no active internet connection</source>
        <translation>Es besteht keine Internetverbindung</translation>
    </message>
    <message>
        <source>Enter the email server</source>
        <translation>Geben Sie den E-Mail-Server ein</translation>
    </message>
    <message>
        <source>Enter the from address</source>
        <translation>Geben Sie die Absenderadresse ein</translation>
    </message>
    <message>
        <source>Email successful</source>
        <translation>E-Mail erfolgreich</translation>
    </message>
    <message>
        <source>Some emails failed to be sent, would you like to see a list of the email addresses that failed to send?</source>
        <translation>Einige E-Mails konnten nicht gesendet werden. Möchten Sie eine Liste der E-Mail-Adressen sehen, an die nicht gesendet werden konnte?</translation>
    </message>
    <message>
        <source>A connection could not be remade to the SMTP socket.</source>
        <translation>Die Verbindung zum SMTP-Socket konnte nicht wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>An exception has occured: </source>
        <translation>Ein Fehler ist aufgetreten: </translation>
    </message>
    <message>
        <source>Sending was stopped. The clients not tried have not been sent anything.</source>
        <translation>Der Versand wurde angehalten. Den nicht versuchten Kunden wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The server refused the sign-in, so sending stopped before the next client: </source>
        <translation>Der Server hat die Anmeldung abgelehnt, daher wurde der Versand vor dem nächsten Kunden angehalten: </translation>
    </message>
    <message>
        <source>The sign-in could not be renewed, so sending stopped before the next client: </source>
        <translation>Die Anmeldung konnte nicht erneuert werden, daher wurde der Versand vor dem nächsten Kunden angehalten: </translation>
    </message>
    <message>
        <source>The server will take no more messages for now (a sending quota): </source>
        <translation>Der Server nimmt vorerst keine Nachrichten mehr an (ein Sendekontingent): </translation>
    </message>
    <message>
        <source>Failed: </source>
        <translation>Fehlgeschlagen: </translation>
    </message>
    <message>
        <source>Not sent: </source>
        <translation>Nicht gesendet: </translation>
    </message>
    <message>
        <source>May have arrived: </source>
        <translation>Vielleicht angekommen: </translation>
    </message>
    <message>
        <source>The address holds a line break; nothing was sent to it</source>
        <translation>Die Adresse enthält einen Zeilenumbruch; an sie wurde nichts gesendet</translation>
    </message>
    <message>
        <source>The message was not sent: %1.</source>
        <translation>Die Nachricht wurde nicht gesendet: %1.</translation>
    </message>
    <message>
        <source>The connection has timed out, please check your firewall settings to ensure the smtp port is open, and check your smtp settings are correct.</source>
        <translation>Die Zeit für die Verbindung ist abgelaufen. Bitte prüfen Sie in den Einstellungen Ihrer Firewall, dass der SMTP-Port offen ist, und prüfen Sie, ob Ihre SMTP-Einstellungen stimmen.</translation>
    </message>
    <message>
        <source>it is not in the correct format</source>
        <translation>sie hat nicht das richtige Format</translation>
    </message>
    <message>
        <source>The test address &quot;%1&quot; cannot be used: %2.</source>
        <translation>Die Testadresse „%1“ ist nicht verwendbar: %2.</translation>
    </message>
    <message>
        <source>Enter the address to send the test to</source>
        <translation>Geben Sie die Adresse ein, an die der Test gehen soll</translation>
    </message>
    <message>
        <source>The test email has been sent</source>
        <translation>Die Test-E-Mail wurde gesendet</translation>
    </message>
    <message>
        <source>The test email could not be sent. Error: </source>
        <translation>Die Test-E-Mail konnte nicht gesendet werden. Fehler: </translation>
    </message>
    <message>
        <source>the draft %1 cannot be kept</source>
        <translation>der Entwurf %1 kann nicht aufbewahrt werden</translation>
    </message>
    <message>
        <source>the mailing cannot be claimed: %1</source>
        <translation>der Versand kann nicht belegt werden: %1</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 ist nicht lesbar: %2</translation>
    </message>
    <message>
        <source>%1 is a mailing file of another version (%2)</source>
        <translation>%1 ist eine Versanddatei einer anderen Version (%2)</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>%1 holds too many files named like %2</source>
        <translation>%1 enthält zu viele Dateien mit Namen wie %2</translation>
    </message>
    <message>
        <source>%1 has a formatted (HTML) part, which only the composition window can read; open it there and save it as a mailing</source>
        <translation>%1 hat einen formatierten Teil (HTML), den nur das Fenster zum Schreiben lesen kann; öffnen Sie sie dort und speichern Sie sie als Versand</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the mailing %1 cannot be saved</source>
        <translation>der Versand %1 kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>%1 is not a mailing file</source>
        <translation>%1 ist keine Versanddatei</translation>
    </message>
    <message>
        <source>the send log %1 was written by a newer Tessaly; it is left as it is</source>
        <translation>das Versandprotokoll %1 wurde von einem neueren Tessaly geschrieben; es bleibt, wie es ist</translation>
    </message>
    <message>
        <source>the send log %1 is damaged and could not be moved aside</source>
        <translation>das Versandprotokoll %1 ist beschädigt und konnte nicht beiseitegelegt werden</translation>
    </message>
    <message>
        <source>the send log %1 cannot be written: %2</source>
        <translation>das Versandprotokoll %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>the send log cannot be written: the folder %1 cannot be made</source>
        <translation>das Versandprotokoll kann nicht geschrieben werden: der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the send log %1 is a symbolic link; it is not followed. Remove the link.</source>
        <translation>das Versandprotokoll %1 ist eine symbolische Verknüpfung; ihr wird nicht gefolgt. Entfernen Sie die Verknüpfung.</translation>
    </message>
    <message>
        <source>the send log %1 belongs to another user (uid %2); it is neither read nor written.</source>
        <translation>das Versandprotokoll %1 gehört einem anderen Benutzer (uid %2); es wird weder gelesen noch geschrieben.</translation>
    </message>
    <message>
        <source>the send log %1 is damaged (%2)</source>
        <translation>das Versandprotokoll %1 ist beschädigt (%2)</translation>
    </message>
    <message>
        <source>the send log holds no mailing %1</source>
        <translation>das Versandprotokoll enthält keinen Versand %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value for the Port setting</source>
        <translation>„%1“ ist kein gültiger ganzzahliger Wert für die Einstellung Port</translation>
    </message>
</context>
<context>
    <name>net</name>
    <message>
        <source>Resolving hostname %1.</source>
        <translation>Rechnername %1 wird aufgelöst.</translation>
    </message>
    <message>
        <source>Connecting to %1.</source>
        <translation>Verbindung zu %1 wird hergestellt.</translation>
    </message>
    <message>
        <source>Connected.</source>
        <translation>Verbunden.</translation>
    </message>
    <message>
        <source>Encoding text</source>
        <translation>Text wird codiert</translation>
    </message>
    <message>
        <source>Encoding attachment</source>
        <translation>Anhang wird codiert</translation>
    </message>
    <message>
        <source>Disconnecting.</source>
        <translation>Verbindung wird getrennt.</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>Getrennt.</translation>
    </message>
    <message>
        <source>Could not connect to %1 port %2: %3</source>
        <translation>Keine Verbindung zu %1 Port %2: %3</translation>
    </message>
    <message>
        <source>the connection was refused (is the server name and port right?)</source>
        <translation>die Verbindung wurde abgelehnt (stimmen Servername und Port?)</translation>
    </message>
    <message>
        <source>the server did not answer in time (is the port open in the firewall, and is the server name and port right?)<byte value="xd"/>Socket Error # %1<byte value="xd"/>%2.</source>
        <translation>der Server hat nicht rechtzeitig geantwortet (ist der Port in der Firewall offen, und stimmen Servername und Port?)<byte value="xd"/>Socket-Fehler Nr. %1<byte value="xd"/>%2.</translation>
    </message>
    <message>
        <source>the server cannot be reached from this computer (is the network connected, and is the server name right?)</source>
        <translation>der Server ist von diesem Computer aus nicht erreichbar (ist das Netz verbunden, und stimmt der Servername?)</translation>
    </message>
    <message>
        <source>%1 (Socket Error # %2)</source>
        <translation>%1 (Socket-Fehler Nr. %2)</translation>
    </message>
    <message>
        <source>Socket Error # %1<byte value="xd"/>%2.</source>
        <translation>Socket-Fehler Nr. %1<byte value="xd"/>%2.</translation>
    </message>
    <message>
        <source>the server name &apos;%1&apos; could not be found (is it spelt right?)</source>
        <translation>der Servername „%1“ wurde nicht gefunden (ist er richtig geschrieben?)</translation>
    </message>
    <message>
        <source>the server name &apos;%1&apos; could not be looked up just now (is this computer online?)</source>
        <translation>der Servername „%1“ konnte gerade nicht nachgeschlagen werden (ist dieser Computer online?)</translation>
    </message>
    <message>
        <source>the server name &apos;%1&apos; could not be looked up: %2</source>
        <translation>der Servername „%1“ konnte nicht nachgeschlagen werden: %2</translation>
    </message>
    <message>
        <source>The port %1 is not a valid port number.</source>
        <translation>Der Port %1 ist keine gültige Portnummer.</translation>
    </message>
    <message>
        <source>Could not connect securely to %1 port %2: the server does not speak TLS on this port, it answered in plain text (untick &quot;This server requires a secure connection&quot;, or give the port where the server speaks TLS, often 465)</source>
        <translation>Keine sichere Verbindung zu %1 Port %2: Der Server spricht auf diesem Port kein TLS, er hat im Klartext geantwortet (entfernen Sie das Häkchen bei „Dieser Server erfordert eine sichere Verbindung“ oder geben Sie den Port an, auf dem der Server TLS spricht, oft 465)</translation>
    </message>
    <message>
        <source>The TLS library could not be initialised.</source>
        <translation>Die TLS-Bibliothek konnte nicht eingerichtet werden.</translation>
    </message>
    <message>
        <source>The TLS handshake with %1 timed out.</source>
        <translation>Der TLS-Verbindungsaufbau mit %1 hat zu lange gedauert.</translation>
    </message>
    <message>
        <source>The TLS handshake with %1 failed: %2.</source>
        <translation>Der TLS-Verbindungsaufbau mit %1 ist fehlgeschlagen: %2.</translation>
    </message>
    <message>
        <source>the server&apos;s certificate was not accepted: %1</source>
        <translation>das Zertifikat des Servers wurde nicht angenommen: %1</translation>
    </message>
    <message>
        <source>the server ended the handshake</source>
        <translation>der Server hat den Verbindungsaufbau beendet</translation>
    </message>
    <message>
        <source>Not connected.</source>
        <translation>Nicht verbunden.</translation>
    </message>
    <message>
        <source>The server closed the connection.</source>
        <translation>Der Server hat die Verbindung geschlossen.</translation>
    </message>
    <message>
        <source>Read timed out.</source>
        <translation>Zeitüberschreitung beim Lesen.</translation>
    </message>
    <message>
        <source>Write timed out.</source>
        <translation>Zeitüberschreitung beim Schreiben.</translation>
    </message>
    <message>
        <source>The server sent a reply out of turn, to no command of ours: %1</source>
        <translation>Der Server hat außer der Reihe geantwortet, auf keinen unserer Befehle: %1</translation>
    </message>
    <message>
        <source>The server sent a malformed reply: %1</source>
        <translation>Der Server hat eine fehlerhafte Antwort gesendet: %1</translation>
    </message>
    <message>
        <source>The server sent a reply of too many lines.</source>
        <translation>Der Server hat eine Antwort mit zu vielen Zeilen gesendet.</translation>
    </message>
    <message>
        <source>The server sent a reply line longer than %1 characters.</source>
        <translation>Der Server hat eine Antwortzeile mit mehr als %1 Zeichen gesendet.</translation>
    </message>
    <message>
        <source>The password was not sent: %1 port %2 offered a secure connection (STARTTLS) before and no longer does, as when someone on the network removes the offer to read the password.%3</source>
        <translation>Das Passwort wurde nicht gesendet: %1 Port %2 hat früher eine sichere Verbindung (STARTTLS) angeboten und tut es nicht mehr, wie wenn jemand im Netz das Angebot entfernt, um das Passwort mitzulesen.%3</translation>
    </message>
    <message>
        <source>The password was not sent: the connection to %1 port %2 is not encrypted and the server offers no secure connection (STARTTLS), so anyone on the network could read it.%3</source>
        <translation>Das Passwort wurde nicht gesendet: Die Verbindung zu %1 Port %2 ist nicht verschlüsselt, und der Server bietet keine sichere Verbindung (STARTTLS) an, sodass jeder im Netz es mitlesen könnte.%3</translation>
    </message>
    <message>
        <source>The server offers no secure connection (STARTTLS); OAuth 2.0 sign-in is only sent over a secure connection.</source>
        <translation>Der Server bietet keine sichere Verbindung (STARTTLS) an; eine OAuth-2.0-Anmeldung wird nur über eine sichere Verbindung gesendet.</translation>
    </message>
    <message>
        <source>The server offers no OAuth 2.0 sign-in (XOAUTH2 or OAUTHBEARER).</source>
        <translation>Der Server bietet keine OAuth-2.0-Anmeldung an (XOAUTH2 oder OAUTHBEARER).</translation>
    </message>
    <message>
        <source>OAuth 2.0 sign-in is only sent over a secure connection.</source>
        <translation>Eine OAuth-2.0-Anmeldung wird nur über eine sichere Verbindung gesendet.</translation>
    </message>
    <message>
        <source>No access token for OAuth 2.0 sign-in.</source>
        <translation>Kein Zugriffstoken für die OAuth-2.0-Anmeldung.</translation>
    </message>
    <message>
        <source>The attachment %1 could not be read: %2</source>
        <translation>Der Anhang %1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The message was not sent: %1 contains a line break</source>
        <translation>Die Nachricht wurde nicht gesendet: %1 enthält einen Zeilenumbruch</translation>
    </message>
    <message>
        <source>The message was not sent: %1 &apos;%2&apos; %3</source>
        <translation>Die Nachricht wurde nicht gesendet: %1 „%2“ %3</translation>
    </message>
    <message>
        <source>The message was not sent: no MIME boundary could be found that its text does not hold</source>
        <translation>Die Nachricht wurde nicht gesendet: Es fand sich keine MIME-Grenze, die ihr Text nicht enthält</translation>
    </message>
    <message>
        <source>the sender&apos;s address</source>
        <translation>die Absenderadresse</translation>
    </message>
    <message>
        <source>the sender&apos;s name</source>
        <translation>der Name des Absenders</translation>
    </message>
    <message>
        <source>the Reply-To address</source>
        <translation>die Reply-To-Adresse</translation>
    </message>
    <message>
        <source>the Reply-To name</source>
        <translation>der Reply-To-Name</translation>
    </message>
    <message>
        <source>the subject</source>
        <translation>der Betreff</translation>
    </message>
    <message>
        <source>the Message-ID</source>
        <translation>die Message-ID</translation>
    </message>
    <message>
        <source>the content type</source>
        <translation>der Inhaltstyp</translation>
    </message>
    <message>
        <source>a recipient&apos;s address</source>
        <translation>die Adresse eines Empfängers</translation>
    </message>
    <message>
        <source>an attachment&apos;s file name</source>
        <translation>der Dateiname eines Anhangs</translation>
    </message>
    <message>
        <source>a text part&apos;s content type</source>
        <translation>der Inhaltstyp eines Textteils</translation>
    </message>
    <message>
        <source>a picture&apos;s file name</source>
        <translation>der Dateiname eines Bildes</translation>
    </message>
    <message>
        <source>a picture&apos;s Content-ID</source>
        <translation>die Content-ID eines Bildes</translation>
    </message>
    <message>
        <source>is empty</source>
        <translation>ist leer</translation>
    </message>
    <message>
        <source>holds a control character</source>
        <translation>enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>holds a blank</source>
        <translation>enthält ein Leerzeichen</translation>
    </message>
    <message>
        <source>holds &apos;%1&apos;</source>
        <translation>enthält „%1“</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds no address</source>
        <translation>„%1“ enthält keine Adresse</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds %2 addresses, but a client&apos;s Email may hold only one</source>
        <translation>„%1“ enthält %2 Adressen, die E-Mail eines Kunden darf aber nur eine enthalten</translation>
    </message>
    <message>
        <source>the address &apos;%1&apos; %2</source>
        <translation>die Adresse „%1“ %2</translation>
    </message>
    <message>
        <source>it holds no address</source>
        <translation>sie enthält keine Adresse</translation>
    </message>
    <message>
        <source>it names %1 mailboxes (a name that holds a comma or a semicolon goes in double quotes)</source>
        <translation>sie nennt %1 Postfächer (ein Name mit Komma oder Semikolon steht in doppelten Anführungszeichen)</translation>
    </message>
    <message>
        <source>it is neither one address nor a name and an address, as in Office Mailer &lt;office@example.com&gt;</source>
        <translation>sie ist weder eine Adresse noch ein Name mit einer Adresse wie in Office Mailer &lt;office@example.com&gt;</translation>
    </message>
</context>
<context>
    <name>oauth</name>
    <message>
        <source>The sign-in address %1 does not use https.</source>
        <translation>Die Anmeldeadresse %1 verwendet kein https.</translation>
    </message>
    <message>
        <source>The sign-in server %1 could not be reached (%2); it may work again later.</source>
        <translation>Der Anmeldeserver %1 war nicht erreichbar (%2); später kann es wieder gehen.</translation>
    </message>
    <message>
        <source>The sign-in server %1 could not be reached (%2).</source>
        <translation>Der Anmeldeserver %1 war nicht erreichbar (%2).</translation>
    </message>
    <message>
        <source>The sign-in server %1 answered %2; it may work again later.</source>
        <translation>Der Anmeldeserver %1 hat mit %2 geantwortet; später kann es wieder gehen.</translation>
    </message>
    <message>
        <source>The sign-in server %1 answered %2.</source>
        <translation>Der Anmeldeserver %1 hat mit %2 geantwortet.</translation>
    </message>
    <message>
        <source>The sign-in was declined: %1</source>
        <translation>Die Anmeldung wurde abgelehnt: %1</translation>
    </message>
    <message>
        <source>The sign-in was refused: %1</source>
        <translation>Die Anmeldung wurde verweigert: %1</translation>
    </message>
    <message>
        <source>The provider did not say which account signed in, so the sign-in for %1 was not kept.</source>
        <translation>Der Anbieter hat nicht gesagt, welches Konto sich angemeldet hat, daher wurde die Anmeldung für %1 nicht behalten.</translation>
    </message>
    <message>
        <source>You signed in as %1, but the settings say %2. Sign in as %2, or change the account under Username.</source>
        <translation>Sie haben sich als %1 angemeldet, in den Einstellungen steht aber %2. Melden Sie sich als %2 an, oder ändern Sie das Konto unter Benutzername.</translation>
    </message>
    <message>
        <source>The sign-in in the browser was not finished in time.</source>
        <translation>Die Anmeldung im Browser wurde nicht rechtzeitig abgeschlossen.</translation>
    </message>
    <message>
        <source>This provider offers no sign-in by code.</source>
        <translation>Dieser Anbieter bietet keine Anmeldung per Code an.</translation>
    </message>
    <message>
        <source>The sign-in code expired before it was used.</source>
        <translation>Der Anmeldecode ist abgelaufen, bevor er verwendet wurde.</translation>
    </message>
    <message>
        <source>No local port could be opened for the sign-in on %1</source>
        <translation>Für die Anmeldung konnte auf %1 kein lokaler Port geöffnet werden</translation>
    </message>
    <message>
        <source>The desktop keyring could not be read: %1</source>
        <translation>Der Schlüsselbund des Desktops konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The desktop keyring could not store the sign-in: %1</source>
        <translation>Der Schlüsselbund des Desktops konnte die Anmeldung nicht speichern: %1</translation>
    </message>
    <message>
        <source>The desktop keyring could not remove the sign-in: %1</source>
        <translation>Der Schlüsselbund des Desktops konnte die Anmeldung nicht entfernen: %1</translation>
    </message>
    <message>
        <source>No desktop keyring answers on the session bus: %1</source>
        <translation>Auf dem Sitzungsbus antwortet kein Schlüsselbund des Desktops: %1</translation>
    </message>
    <message>
        <source>The desktop keyring could not be asked for its default collection: %1</source>
        <translation>Der Schlüsselbund des Desktops konnte nicht nach seiner Standardsammlung gefragt werden: %1</translation>
    </message>
    <message>
        <source>The desktop keyring has no default collection to keep the sign-in in</source>
        <translation>Der Schlüsselbund des Desktops hat keine Standardsammlung, in der die Anmeldung bleiben kann</translation>
    </message>
    <message>
        <source>The desktop keyring is locked and could not be unlocked</source>
        <translation>Der Schlüsselbund des Desktops ist gesperrt und konnte nicht entsperrt werden</translation>
    </message>
    <message>
        <source>The folder %1 for the sign-in file cannot be made: %2</source>
        <translation>Der Ordner %1 für die Anmeldedatei kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>The folder %1 for the sign-in file is not a folder. Remove what stands there.</source>
        <translation>Der Ordner %1 für die Anmeldedatei ist kein Ordner. Entfernen Sie, was dort steht.</translation>
    </message>
    <message>
        <source>The folder %1 of the sign-in file may be changed by other users (owner %2, mode %3). Make it your own and private: chmod 700 %1</source>
        <translation>Der Ordner %1 der Anmeldedatei kann von anderen Benutzern geändert werden (Eigentümer %2, Modus %3). Machen Sie ihn zu Ihrem eigenen und privat: chmod 700 %1</translation>
    </message>
    <message>
        <source>The folder %1 of the sign-in file cannot be locked: %2</source>
        <translation>Der Ordner %1 der Anmeldedatei kann nicht gesperrt werden: %2</translation>
    </message>
    <message>
        <source>The sign-in file %1 is a symbolic link; it is not followed. Remove the link and sign in again.</source>
        <translation>Die Anmeldedatei %1 ist ein symbolischer Link; ihm wird nicht gefolgt. Entfernen Sie den Link und melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>The sign-in file %1 cannot be read: %2</source>
        <translation>Die Anmeldedatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The sign-in file %1 is not a regular file. Remove it and sign in again.</source>
        <translation>Die Anmeldedatei %1 ist keine gewöhnliche Datei. Entfernen Sie sie und melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>The sign-in file %1 belongs to another user (uid %2). Remove it and sign in again as yourself.</source>
        <translation>Die Anmeldedatei %1 gehört einem anderen Benutzer (UID %2). Entfernen Sie sie und melden Sie sich erneut als Sie selbst an.</translation>
    </message>
    <message>
        <source>The sign-in file %1 may be read or changed by other users (mode %2). Make it private with chmod 600 %1, or remove it and sign in again.</source>
        <translation>Die Anmeldedatei %1 kann von anderen Benutzern gelesen oder geändert werden (Modus %2). Machen Sie sie mit chmod 600 %1 privat, oder entfernen Sie sie und melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>The sign-in file %1 is too large to be one. Remove it and sign in again.</source>
        <translation>Die Anmeldedatei %1 ist zu groß, um eine zu sein. Entfernen Sie sie und melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>The sign-in file %1 is damaged. Remove it and sign in again.</source>
        <translation>Die Anmeldedatei %1 ist beschädigt. Entfernen Sie sie und melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>The sign-in file %1 cannot be written: %2</source>
        <translation>Die Anmeldedatei %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The sign-in file cannot be written in %1: %2</source>
        <translation>Die Anmeldedatei kann nicht in %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The sign-in file %1 cannot be removed: %2</source>
        <translation>Die Anmeldedatei %1 kann nicht entfernt werden: %2</translation>
    </message>
    <message>
        <source>The sign-in server %1 could not be reached (%2)</source>
        <translation>Der Anmeldeserver %1 war nicht erreichbar (%2)</translation>
    </message>
    <message>
        <source>The sign-in server %1 answered %2</source>
        <translation>Der Anmeldeserver %1 hat mit %2 geantwortet</translation>
    </message>
    <message>
        <source>%1; trying again in %2 s (attempt %3 of %4).</source>
        <translation>%1; neuer Versuch in %2 s (Versuch %3 von %4).</translation>
    </message>
    <message>
        <source>%1; asking again in %2 s.</source>
        <translation>%1; neue Anfrage in %2 s.</translation>
    </message>
    <message>
        <source>The sign-in server %1 asks to be asked less often: every %2 s from now on.</source>
        <translation>Der Anmeldeserver %1 bittet darum, seltener gefragt zu werden: von jetzt an alle %2 s.</translation>
    </message>
    <message>
        <source>This page is not for this sign-in: it does not carry the sign-in&apos;s own mark. If you are signing in to Tessaly, finish the sign-in in the browser window Tessaly opened.</source>
        <translation>Diese Seite gehört nicht zu dieser Anmeldung: Sie trägt nicht deren eigenes Kennzeichen. Wenn Sie sich bei Tessaly anmelden, schließen Sie die Anmeldung in dem Browserfenster ab, das Tessaly geöffnet hat.</translation>
    </message>
    <message>
        <source>Too large.</source>
        <translation>Zu groß.</translation>
    </message>
    <message>
        <source>Not found.</source>
        <translation>Nicht gefunden.</translation>
    </message>
    <message>
        <source>Sign-in finished: %1 is signed in. You can close this page and return to Tessaly.</source>
        <translation>Anmeldung abgeschlossen: %1 ist angemeldet. Sie können diese Seite schließen und zu Tessaly zurückkehren.</translation>
    </message>
    <message>
        <source>The sign-in did not succeed. %1</source>
        <translation>Die Anmeldung ist nicht gelungen. %1</translation>
    </message>
</context>
</TS>
