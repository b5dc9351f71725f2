<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>verodyne::app</name>
    <message>
        <source>Print Pre&amp;view...</source>
        <translation>Dru&amp;ckvorschau...</translation>
    </message>
    <message>
        <source>A compared file changed after the comparison; compare again.</source>
        <translation>Eine verglichene Datei hat sich nach dem Vergleich geändert; vergleichen Sie erneut.</translation>
    </message>
    <message>
        <source>A compared file holds a zero byte, which a unified diff cannot hold.</source>
        <translation>Eine verglichene Datei enthält ein Nullbyte, das ein Unified Diff nicht aufnehmen kann.</translation>
    </message>
    <message>
        <source>Not enough memory to make the differences.</source>
        <translation>Der Speicher reicht nicht, um die Unterschiede zu erstellen.</translation>
    </message>
    <message>
        <source>Not compared</source>
        <translation>Nicht verglichen</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>The sums are equal</source>
        <translation>Die Summen sind gleich</translation>
    </message>
    <message>
        <source>The sums differ</source>
        <translation>Die Summen unterscheiden sich</translation>
    </message>
    <message>
        <source>The files are identical</source>
        <translation>Die Dateien sind identisch</translation>
    </message>
    <message>
        <source>No differing lines (the files differ only in what is passed over)</source>
        <translation>Keine verschiedenen Zeilen (die Dateien unterscheiden sich nur in dem, was übergangen wird)</translation>
    </message>
    <message>
        <source>The files differ only in their line ends: %1 and %2 (Options &gt; Ascii Options &gt; Ignore Line Ends passes over them)</source>
        <translation>Die Dateien unterscheiden sich nur in ihren Zeilenenden: %1 und %2 (Optionen &gt; Ascii-Optionen &gt; Zeilenenden ignorieren übergeht sie)</translation>
    </message>
    <message>
        <source>%1 deleted, %2 inserted</source>
        <translation>%1 gelöscht, %2 eingefügt</translation>
    </message>
    <message numerus="yes">
        <source>%1 row(s) differ</source>
        <translation>
            <numerusform>%1 Zeile unterscheidet sich</numerusform>
            <numerusform>%1 Zeilen unterscheiden sich</numerusform>
        </translation>
    </message>
    <message>
        <source> (some lines are missing: not enough memory)</source>
        <translation> (einige Zeilen fehlen: zu wenig Speicher)</translation>
    </message>
    <message numerus="yes">
        <source>Results stopped at %1 line(s): not enough memory</source>
        <translation>
            <numerusform>Ergebnisse bei %1 Zeile angehalten: zu wenig Speicher</numerusform>
            <numerusform>Ergebnisse bei %1 Zeilen angehalten: zu wenig Speicher</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Stopped after %1 row(s): the rows cannot be kept in the temporary folder (%2)</source>
        <translation>
            <numerusform>Angehalten nach %1 Zeile: die Zeilen lassen sich nicht im temporären Ordner ablegen (%2)</numerusform>
            <numerusform>Angehalten nach %1 Zeilen: die Zeilen lassen sich nicht im temporären Ordner ablegen (%2)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Stopped after %1 row(s)</source>
        <translation>
            <numerusform>Angehalten nach %1 Zeile</numerusform>
            <numerusform>Angehalten nach %1 Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Stopped after %1 line(s)</source>
        <translation>
            <numerusform>Angehalten nach %1 Zeile</numerusform>
            <numerusform>Angehalten nach %1 Zeilen</numerusform>
        </translation>
    </message>
    <message>
        <source>; a file became shorter while it was compared</source>
        <translation>; eine Datei wurde während des Vergleichs kürzer</translation>
    </message>
    <message>
        <source>Compare Error</source>
        <translation>Fehler beim Vergleich</translation>
    </message>
    <message>
        <source>The comparison cannot be started: no thread could be created (%1).</source>
        <translation>Der Vergleich kann nicht beginnen: es ließ sich kein Thread anlegen (%1).</translation>
    </message>
    <message>
        <source>The Old File and the New File became shorter while it was compared: the results are not to be trusted.</source>
        <translation>Die Alte Datei und die Neue Datei wurden während des Vergleichs kürzer: den Ergebnissen ist nicht zu trauen.</translation>
    </message>
    <message>
        <source>The Old File became shorter while it was compared: the results are not to be trusted.</source>
        <translation>Die Alte Datei wurde während des Vergleichs kürzer: den Ergebnissen ist nicht zu trauen.</translation>
    </message>
    <message>
        <source>The New File became shorter while it was compared: the results are not to be trusted.</source>
        <translation>Die Neue Datei wurde während des Vergleichs kürzer: den Ergebnissen ist nicht zu trauen.</translation>
    </message>
    <message>
        <source>No name given</source>
        <translation>Kein Name angegeben</translation>
    </message>
    <message>
        <source>Old File Error</source>
        <translation>Fehler: Alte Datei</translation>
    </message>
    <message>
        <source>New File Error</source>
        <translation>Fehler: Neue Datei</translation>
    </message>
    <message>
        <source>Unable to open Old File</source>
        <translation>Die Alte Datei lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>Unable to open New File</source>
        <translation>Die Neue Datei lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>Not enough memory to compare the files</source>
        <translation>Der Speicher reicht nicht, um die Dateien zu vergleichen</translation>
    </message>
    <message>
        <source>There is not enough memory to load the Old File</source>
        <translation>Der Speicher reicht nicht, um die Alte Datei zu laden</translation>
    </message>
    <message>
        <source>There is not enough memory to load the New File</source>
        <translation>Der Speicher reicht nicht, um die Neue Datei zu laden</translation>
    </message>
    <message>
        <source>Not enough memory to keep every result line: some are missing.</source>
        <translation>Der Speicher reicht nicht für jede Ergebniszeile: einige fehlen.</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Old...</source>
        <translation>&amp;Alte Datei...</translation>
    </message>
    <message>
        <source>&amp;New...</source>
        <translation>&amp;Neue Datei...</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Vergleichen</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>An&amp;halten</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>Ak&amp;tualisieren</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;Differences As...</source>
        <translation>&amp;Unterschiede speichern unter...</translation>
    </message>
    <message>
        <source>&amp;Back to Folders</source>
        <translation>Zurück zu den &amp;Ordnern</translation>
    </message>
    <message>
        <source>&amp;Merge...</source>
        <translation>&amp;Zusammenführen...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Type</source>
        <translation>&amp;Typ</translation>
    </message>
    <message>
        <source>&amp;Ascii Text</source>
        <translation>&amp;Ascii-Text</translation>
    </message>
    <message>
        <source>&amp;Hex</source>
        <translation>&amp;Hex</translation>
    </message>
    <message>
        <source>&amp;Checksum</source>
        <translation>&amp;Prüfsumme</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Result List</source>
        <translation>&amp;Ergebnisliste</translation>
    </message>
    <message>
        <source>&amp;Side by Side</source>
        <translation>&amp;Nebeneinander</translation>
    </message>
    <message>
        <source>Show &amp;Whitespace</source>
        <translation>&amp;Leerraum zeigen</translation>
    </message>
    <message>
        <source>&amp;Hex Pairs</source>
        <translation>&amp;Hex-Paare</translation>
    </message>
    <message>
        <source>Wrap &amp;Lines</source>
        <translation>Zeilen &amp;umbrechen</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen...</translation>
    </message>
    <message>
        <source>Find &amp;Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Find &amp;Previous</source>
        <translation>&amp;Rückwärts suchen</translation>
    </message>
    <message>
        <source>Next &amp;Change</source>
        <translation>Nächste Än&amp;derung</translation>
    </message>
    <message>
        <source>Previous Chan&amp;ge</source>
        <translation>&amp;Vorige Änderung</translation>
    </message>
    <message>
        <source>&amp;Go To...</source>
        <translation>&amp;Gehe zu...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Ascii Options</source>
        <translation>&amp;Ascii-Optionen</translation>
    </message>
    <message>
        <source>&amp;Show all data</source>
        <translation>Alle &amp;Daten zeigen</translation>
    </message>
    <message>
        <source>Ignore &amp;Leading Spaces</source>
        <translation>Leerzeichen am &amp;Anfang ignorieren</translation>
    </message>
    <message>
        <source>Ignore &amp;Trailing Spaces</source>
        <translation>Leerzeichen am &amp;Ende ignorieren</translation>
    </message>
    <message>
        <source>Ignore &amp;Blank Lines</source>
        <translation>&amp;Leerzeilen ignorieren</translation>
    </message>
    <message>
        <source>Ignore Line &amp;Ends</source>
        <translation>&amp;Zeilenenden ignorieren</translation>
    </message>
    <message>
        <source>Ignore &amp;Case</source>
        <translation>&amp;Groß-/Kleinschreibung ignorieren</translation>
    </message>
    <message>
        <source>Ignore &amp;All Spaces</source>
        <translation>Alle Leer&amp;räume ignorieren</translation>
    </message>
    <message>
        <source>Ignore Space Chan&amp;ges</source>
        <translation>Geänderte Leerräu&amp;me ignorieren</translation>
    </message>
    <message>
        <source>&amp;Nearest Match</source>
        <translation>&amp;Nächste Übereinstimmung</translation>
    </message>
    <message>
        <source>Best &amp;Match</source>
        <translation>&amp;Beste Übereinstimmung</translation>
    </message>
    <message>
        <source>T&amp;ranslate Tabs...</source>
        <translation>&amp;Tabulatoren umwandeln...</translation>
    </message>
    <message>
        <source>&amp;Hex Options</source>
        <translation>&amp;Hex-Optionen</translation>
    </message>
    <message>
        <source>Hex &amp;Refresh Rate</source>
        <translation>Hex-&amp;Aktualisierungsrate</translation>
    </message>
    <message>
        <source>&amp;Fonts...</source>
        <translation>&amp;Schriften...</translation>
    </message>
    <message>
        <source>Folder Fi&amp;lters...</source>
        <translation>&amp;Ordnerfilter...</translation>
    </message>
    <message>
        <source>&amp;Text Filters...</source>
        <translation>&amp;Textfilter...</translation>
    </message>
    <message>
        <source>&amp;Speed</source>
        <translation>&amp;Geschwindigkeit</translation>
    </message>
    <message>
        <source>&amp;Regular</source>
        <translation>&amp;Normal</translation>
    </message>
    <message>
        <source>&amp;Slow</source>
        <translation>&amp;Langsam</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Help for help...</source>
        <translation>&amp;Hilfe zur Hilfe...</translation>
    </message>
    <message>
        <source>Help &amp;index...</source>
        <translation>Hilfe-&amp;Index...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>Ü&amp;ber...</translation>
    </message>
</context>
<context>
    <name>verodyne::app::AboutDialog</name>
    <message>
        <source>Welcome to Verodyne</source>
        <translation>Willkommen bei Verodyne</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Build %1 — Licence: %2</source>
        <translation>Build %1 — Lizenz: %2</translation>
    </message>
</context>
<context>
    <name>verodyne::app::ChecksumDialog</name>
    <message>
        <source>Checksum</source>
        <translation>Prüfsumme</translation>
    </message>
    <message>
        <source>Okay</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Old File: </source>
        <translation>Alte Datei: </translation>
    </message>
    <message>
        <source>New File: </source>
        <translation>Neue Datei: </translation>
    </message>
    <message>
        <source>Working out the sums…</source>
        <translation>Die Summen werden berechnet…</translation>
    </message>
    <message>
        <source>The sums are equal.</source>
        <translation>Die Summen sind gleich.</translation>
    </message>
    <message>
        <source>The sums differ.</source>
        <translation>Die Summen unterscheiden sich.</translation>
    </message>
</context>
<context>
    <name>verodyne::app::FindBar</name>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>F&amp;ind:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>verodyne::app::FolderResultsModel</name>
    <message>
        <source>identical</source>
        <translation>identisch</translation>
    </message>
    <message>
        <source>differ</source>
        <translation>verschieden</translation>
    </message>
    <message>
        <source>only in Old</source>
        <translation>nur in Alt</translation>
    </message>
    <message>
        <source>only in New</source>
        <translation>nur in Neu</translation>
    </message>
    <message>
        <source>different types</source>
        <translation>verschiedene Arten</translation>
    </message>
    <message>
        <source>not compared (special file)</source>
        <translation>nicht verglichen (Spezialdatei)</translation>
    </message>
    <message>
        <source>trouble in New: %1</source>
        <translation>Problem in Neu: %1</translation>
    </message>
    <message>
        <source>trouble in Old: %1</source>
        <translation>Problem in Alt: %1</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Old Size</source>
        <translation>Größe Alt</translation>
    </message>
    <message>
        <source>New Size</source>
        <translation>Größe Neu</translation>
    </message>
    <message>
        <source>Old Modified</source>
        <translation>Geändert Alt</translation>
    </message>
    <message>
        <source>New Modified</source>
        <translation>Geändert Neu</translation>
    </message>
    <message>
        <source>holds differences</source>
        <translation>enthält Unterschiede</translation>
    </message>
</context>
<context>
    <name>verodyne::app::FolderResultsView</name>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Copy to &amp;New</source>
        <translation>Nach &amp;Neu kopieren</translation>
    </message>
    <message>
        <source>Copy to &amp;Old</source>
        <translation>Nach &amp;Alt kopieren</translation>
    </message>
    <message>
        <source>Move Old to &amp;Trash</source>
        <translation>Alt in den &amp;Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Move New to T&amp;rash</source>
        <translation>Neu in den Papier&amp;korb verschieben</translation>
    </message>
</context>
<context>
    <name>verodyne::app::HelpWindow</name>
    <message>
        <source>&lt;html&gt;&lt;head&gt;&lt;title&gt;Search&lt;/title&gt;&lt;/head&gt;&lt;body&gt;&lt;h1&gt;Search: %1&lt;/h1&gt;
</source>
        <translation>&lt;html&gt;&lt;head&gt;&lt;title&gt;Suche&lt;/title&gt;&lt;/head&gt;&lt;body&gt;&lt;h1&gt;Suche: %1&lt;/h1&gt;
</translation>
    </message>
    <message>
        <source>&lt;p&gt;No page holds %1. Try fewer or shorter words, or look in the &lt;a href=&quot;%2&quot;&gt;index&lt;/a&gt;.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Keine Seite enthält %1. Versuchen Sie weniger oder kürzere Wörter, oder sehen Sie im &lt;a href=&quot;%2&quot;&gt;Index&lt;/a&gt; nach.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>all of these words</source>
        <translation>alle diese Wörter</translation>
    </message>
    <message>
        <source>this word</source>
        <translation>dieses Wort</translation>
    </message>
    <message>
        <source>&lt;p&gt;%1 found:&lt;/p&gt;&lt;ul&gt;
%2&lt;/ul&gt;</source>
        <translation>&lt;p&gt;%1 gefunden:&lt;/p&gt;&lt;ul&gt;
%2&lt;/ul&gt;</translation>
    </message>
    <message numerus="yes">
        <source>%Ln page(s)</source>
        <translation>
            <numerusform>Eine Seite</numerusform>
            <numerusform>%Ln Seiten</numerusform>
        </translation>
    </message>
    <message>
        <source>Verodyne</source>
        <translation>Verodyne</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vor</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Search the help</source>
        <translation>Hilfe durchsuchen</translation>
    </message>
</context>
<context>
    <name>verodyne::app::HexPage</name>
    <message>
        <source>Go To</source>
        <translation>Gehe zu</translation>
    </message>
    <message>
        <source>Offset (hex):</source>
        <translation>Offset (hex):</translation>
    </message>
</context>
<context>
    <name>verodyne::app::HexResultsModel</name>
    <message>
        <source>Offset
 (HEX)</source>
        <translation>Offset
 (HEX)</translation>
    </message>
    <message>
        <source>Old File
0123456789ABCDEF</source>
        <translation>Alte Datei
0123456789ABCDEF</translation>
    </message>
    <message>
        <source>Old
Data</source>
        <translation>Alte
Daten</translation>
    </message>
    <message>
        <source>New File
0123456789ABCDEF</source>
        <translation>Neue Datei
0123456789ABCDEF</translation>
    </message>
    <message>
        <source>New
Data</source>
        <translation>Neue
Daten</translation>
    </message>
    <message>
        <source>Old File
00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F</source>
        <translation>Alte Datei
00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F</translation>
    </message>
    <message>
        <source>New File
00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F</source>
        <translation>Neue Datei
00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F</translation>
    </message>
    <message>
        <source>no byte differs</source>
        <translation>kein Byte verschieden</translation>
    </message>
    <message>
        <source>differing: %1</source>
        <translation>verschieden: %1</translation>
    </message>
    <message>
        <source>offset %1, %2</source>
        <translation>Offset %1, %2</translation>
    </message>
    <message>
        <source>offset %1: %2; %3</source>
        <translation>Offset %1: %2; %3</translation>
    </message>
    <message>
        <source>past the end of the file</source>
        <translation>hinter dem Dateiende</translation>
    </message>
    <message>
        <source>offset %1, characters: %2; %3</source>
        <translation>Offset %1, Zeichen: %2; %3</translation>
    </message>
</context>
<context>
    <name>verodyne::app::HexResultsView</name>
    <message>
        <source>Hex Compare</source>
        <translation>Hex-Vergleich</translation>
    </message>
</context>
<context>
    <name>verodyne::app::MainWindow</name>
    <message numerus="yes">
        <source>; %1 entry(s) left out by the filters</source>
        <translation>
            <numerusform>; %1 Eintrag von den Filtern ausgelassen</numerusform>
            <numerusform>; %1 Einträge von den Filtern ausgelassen</numerusform>
        </translation>
    </message>
    <message>
        <source>The folders are identical</source>
        <translation>Die Ordner sind identisch</translation>
    </message>
    <message numerus="yes">
        <source>%1 differ(s), %2 only in Old, %3 only in New</source>
        <translation>
            <numerusform>%1 verschieden, %2 nur in Alt, %3 nur in Neu</numerusform>
            <numerusform>%1 verschieden, %2 nur in Alt, %3 nur in Neu</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %1 could not be read</source>
        <translation>
            <numerusform>, %1 nicht lesbar</numerusform>
            <numerusform>, %1 nicht lesbar</numerusform>
        </translation>
    </message>
    <message>
        <source> (stopped)</source>
        <translation> (angehalten)</translation>
    </message>
    <message>
        <source>Verodyne</source>
        <translation>Verodyne</translation>
    </message>
    <message>
        <source>Old File</source>
        <translation>Alte Datei</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>Neue Datei</translation>
    </message>
    <message>
        <source>Saving the differences to %1…</source>
        <translation>Die Unterschiede werden in %1 gespeichert…</translation>
    </message>
    <message>
        <source>The results shown were made with other options: press F5 to compare again.</source>
        <translation>Die gezeigten Ergebnisse entstanden mit anderen Optionen: drücken Sie F5, um erneut zu vergleichen.</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>%1 already exists. Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden. Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>%1 has changed on disk since it was read. Save over it?</source>
        <translation>%1 hat sich auf dem Datenträger geändert, seit die Datei gelesen wurde. Trotzdem überschreiben?</translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation>Fehler beim Speichern</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>%1 is saved.</source>
        <translation>%1 ist gespeichert.</translation>
    </message>
    <message>
        <source>%1 has changes that are not saved. Save them?</source>
        <translation>In %1 gibt es Änderungen, die nicht gespeichert sind. Speichern?</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>The differences are saved to %1.</source>
        <translation>Die Unterschiede sind in %1 gespeichert.</translation>
    </message>
    <message>
        <source>Change the name</source>
        <translation>Namen ändern</translation>
    </message>
    <message>
        <source>%1 – %2 — Verodyne</source>
        <translation>%1 – %2 — Verodyne</translation>
    </message>
    <message>
        <source>Specify Old File</source>
        <translation>Alte Datei angeben</translation>
    </message>
    <message>
        <source>Specify New File</source>
        <translation>Neue Datei angeben</translation>
    </message>
    <message>
        <source>Old File Error</source>
        <translation>Fehler: Alte Datei</translation>
    </message>
    <message>
        <source>New File Error</source>
        <translation>Fehler: Neue Datei</translation>
    </message>
    <message>
        <source>The Old File name is longer than %1 bytes: no such file can be opened.</source>
        <translation>Der Name der Alten Datei ist länger als %1 Byte: eine solche Datei lässt sich nicht öffnen.</translation>
    </message>
    <message>
        <source>The New File name is longer than %1 bytes: no such file can be opened.</source>
        <translation>Der Name der Neuen Datei ist länger als %1 Byte: eine solche Datei lässt sich nicht öffnen.</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Vergleichen</translation>
    </message>
    <message>
        <source>%1 – %2, %3</source>
        <translation>%1 – %2, %3</translation>
    </message>
    <message numerus="yes">
        <source>%1 entry(s), %2 read</source>
        <translation>
            <numerusform>%1 Eintrag, %2 gelesen</numerusform>
            <numerusform>%1 Einträge, %2 gelesen</numerusform>
        </translation>
    </message>
    <message>
        <source>Copy %1 to %2, in place of what is there?</source>
        <translation>%1 nach %2 kopieren, an die Stelle dessen, was dort ist?</translation>
    </message>
    <message>
        <source>Move %1 to the trash?</source>
        <translation>%1 in den Papierkorb verschieben?</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>In den Papierkorb</translation>
    </message>
    <message>
        <source>the desktop&apos;s trash cannot take it</source>
        <translation>der Papierkorb der Arbeitsumgebung nimmt es nicht auf</translation>
    </message>
    <message>
        <source>Copy Error</source>
        <translation>Fehler beim Kopieren</translation>
    </message>
    <message>
        <source>Trash Error</source>
        <translation>Fehler beim Papierkorb</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Folder Filters</source>
        <translation>Ordnerfilter</translation>
    </message>
    <message>
        <source>Names to leave out of folder comparisons, one shell pattern a line (such as *.o):</source>
        <translation>Namen, die Ordnervergleiche auslassen, ein Shell-Muster je Zeile (etwa *.o):</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Print Error</source>
        <translation>Fehler beim Drucken</translation>
    </message>
    <message>
        <source>%1 is shorter on disk than when it was compared: its hex rows are shown blank. Press F5 to compare again.</source>
        <translation>%1 ist auf dem Datenträger kürzer als beim Vergleich: ihre Hex-Zeilen werden leer gezeigt. Drücken Sie F5, um erneut zu vergleichen.</translation>
    </message>
    <message>
        <source>%1 changed on disk: the results may be out of date. Press F5 to compare again.</source>
        <translation>%1 hat sich auf dem Datenträger geändert: die Ergebnisse sind vielleicht veraltet. Drücken Sie F5, um erneut zu vergleichen.</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 Byte</numerusform>
            <numerusform>%1 Bytes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>verodyne::app::MergeDialog</name>
    <message>
        <source>Merge</source>
        <translation>Zusammenführen</translation>
    </message>
    <message>
        <source>&amp;Mine:</source>
        <translation>&amp;Meine:</translation>
    </message>
    <message>
        <source>&amp;Older (their common ancestor):</source>
        <translation>Ä&amp;ltere (die gemeinsame Vorlage beider):</translation>
    </message>
    <message>
        <source>&amp;Yours:</source>
        <translation>&amp;Ihre:</translation>
    </message>
    <message>
        <source>&amp;Result saved into:</source>
        <translation>&amp;Ergebnis speichern in:</translation>
    </message>
    <message>
        <source>Mine</source>
        <translation>Meine</translation>
    </message>
    <message>
        <source>Older</source>
        <translation>Ältere</translation>
    </message>
    <message>
        <source>Yours</source>
        <translation>Ihre</translation>
    </message>
    <message>
        <source>Result saved into</source>
        <translation>Ergebnis speichern in</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Wählen...</translation>
    </message>
    <message>
        <source>Choose %1</source>
        <translation>%1 wählen</translation>
    </message>
    <message>
        <source>asked for when the result is saved</source>
        <translation>wird beim Speichern des Ergebnisses erfragt</translation>
    </message>
    <message>
        <source>&amp;Merge</source>
        <translation>&amp;Zusammenführen</translation>
    </message>
</context>
<context>
    <name>verodyne::app::MergeModel</name>
    <message>
        <source>&lt;conflict&gt;</source>
        <translation>&lt;Konflikt&gt;</translation>
    </message>
    <message>
        <source>Mine</source>
        <translation>Meine</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Yours</source>
        <translation>Ihre</translation>
    </message>
    <message>
        <source>Older</source>
        <translation>Ältere</translation>
    </message>
    <message>
        <source>%1: a conflict to resolve</source>
        <translation>%1: ein Konflikt zu lösen</translation>
    </message>
    <message>
        <source>%1: no line</source>
        <translation>%1: keine Zeile</translation>
    </message>
    <message>
        <source>%1 line %2: %3</source>
        <translation>%1, Zeile %2: %3</translation>
    </message>
</context>
<context>
    <name>verodyne::app::MergeWindow</name>
    <message>
        <source>Merge</source>
        <translation>Zusammenführen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Sch&amp;ließen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Merge</source>
        <translation>&amp;Zusammenführen</translation>
    </message>
    <message>
        <source>&amp;Next Conflict</source>
        <translation>&amp;Nächster Konflikt</translation>
    </message>
    <message>
        <source>&amp;Previous Conflict</source>
        <translation>&amp;Voriger Konflikt</translation>
    </message>
    <message>
        <source>Take &amp;Mine</source>
        <translation>&amp;Meine übernehmen</translation>
    </message>
    <message>
        <source>Take &amp;Yours</source>
        <translation>&amp;Ihre übernehmen</translation>
    </message>
    <message>
        <source>Take &amp;Both</source>
        <translation>&amp;Beide übernehmen</translation>
    </message>
    <message>
        <source>&amp;Reopen Conflict</source>
        <translation>Konflikt &amp;erneut öffnen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Show &amp;Older</source>
        <translation>Ä&amp;ltere zeigen</translation>
    </message>
    <message>
        <source>Merging…</source>
        <translation>Wird zusammengeführt…</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>Cannot merge binary files: %1</source>
        <translation>Binärdateien lassen sich nicht zusammenführen: %1</translation>
    </message>
    <message>
        <source>Not enough memory to merge the files</source>
        <translation>Der Speicher reicht nicht, um die Dateien zusammenzuführen</translation>
    </message>
    <message>
        <source>The merge was stopped</source>
        <translation>Das Zusammenführen wurde angehalten</translation>
    </message>
    <message>
        <source>Merge Error</source>
        <translation>Fehler beim Zusammenführen</translation>
    </message>
    <message>
        <source>The current row is not in a conflict: Ctrl+J goes to the next one</source>
        <translation>Die aktuelle Zeile liegt in keinem Konflikt: Strg+J geht zum nächsten</translation>
    </message>
    <message>
        <source>No conflicts left</source>
        <translation>Keine Konflikte mehr</translation>
    </message>
    <message numerus="yes">
        <source>%Ln conflict(s) left</source>
        <translation>
            <numerusform>%Ln Konflikt offen</numerusform>
            <numerusform>%Ln Konflikte offen</numerusform>
        </translation>
    </message>
    <message>
        <source>Merged without a conflict</source>
        <translation>Ohne Konflikt zusammengeführt</translation>
    </message>
    <message>
        <source>%1 + %2 (from %3)[*] — Verodyne</source>
        <translation>%1 + %2 (aus %3)[*] — Verodyne</translation>
    </message>
    <message>
        <source>Save Merge Result</source>
        <translation>Ergebnis des Zusammenführens speichern</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message numerus="yes">
        <source>%Ln conflict(s) left. Save the result with the conflict markers?</source>
        <translation>
            <numerusform>%Ln Konflikt ist offen. Das Ergebnis mit seinen Konfliktmarken speichern?</numerusform>
            <numerusform>%Ln Konflikte sind offen. Das Ergebnis mit seinen Konfliktmarken speichern?</numerusform>
        </translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation>Fehler beim Speichern</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>The result is saved to %1</source>
        <translation>Das Ergebnis ist in %1 gespeichert</translation>
    </message>
    <message>
        <source>The result is saved to %1 with its conflicts left</source>
        <translation>Das Ergebnis ist mit seinen offenen Konflikten in %1 gespeichert</translation>
    </message>
    <message>
        <source>The result has changed since it was saved. Save it?</source>
        <translation>Das Ergebnis hat sich seit dem Speichern geändert. Speichern?</translation>
    </message>
    <message>
        <source>The result is not saved. Save it?</source>
        <translation>Das Ergebnis ist nicht gespeichert. Speichern?</translation>
    </message>
</context>
<context>
    <name>verodyne::app::NameFields</name>
    <message>
        <source>Names used before (Down)</source>
        <translation>Früher benutzte Namen (Herunter)</translation>
    </message>
    <message>
        <source>Names used before</source>
        <translation>Früher benutzte Namen</translation>
    </message>
</context>
<context>
    <name>verodyne::app::PrinterStream</name>
    <message>
        <source>The printer file %1 cannot be opened: %2</source>
        <translation>Die Druckerdatei %1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>The print command lp cannot be started: %1</source>
        <translation>Der Druckbefehl lp lässt sich nicht starten: %1</translation>
    </message>
    <message>
        <source>The print command lp cannot be reached: %1</source>
        <translation>Der Druckbefehl lp ist nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>Printing to %1 failed: %2</source>
        <translation>Das Drucken nach %1 ist fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>The print command lp failed with status %1</source>
        <translation>Der Druckbefehl lp ist mit Status %1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>The print command lp was ended by a signal</source>
        <translation>Der Druckbefehl lp wurde durch ein Signal beendet</translation>
    </message>
</context>
<context>
    <name>verodyne::app::Program</name>
    <message>
        <source>HELP LOAD ERROR</source>
        <translation>FEHLER BEIM LADEN DER HILFE</translation>
    </message>
    <message>
        <source>Program Error</source>
        <translation>Programmfehler</translation>
    </message>
    <message>
        <source>Settings Error</source>
        <translation>Fehler in den Einstellungen</translation>
    </message>
    <message>
        <source>Your settings could not be kept for the next start: %1.</source>
        <translation>Ihre Einstellungen ließen sich nicht für den nächsten Start aufbewahren: %1.</translation>
    </message>
</context>
<context>
    <name>verodyne::app::ResultBrowser</name>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Only this match</source>
        <translation>Nur dieser Treffer</translation>
    </message>
    <message>
        <source>Went round</source>
        <translation>Am anderen Ende weiter</translation>
    </message>
</context>
<context>
    <name>verodyne::app::ResultTasks</name>
    <message>
        <source>Finding “%1”…</source>
        <translation>Suche nach „%1“…</translation>
    </message>
    <message>
        <source>Copying…</source>
        <translation>Kopieren…</translation>
    </message>
    <message>
        <source>Copying was stopped: the clipboard is as it was.</source>
        <translation>Das Kopieren wurde angehalten: die Zwischenablage ist unverändert.</translation>
    </message>
    <message>
        <source>Printing…</source>
        <translation>Drucken…</translation>
    </message>
    <message>
        <source>Printing was stopped.</source>
        <translation>Das Drucken wurde angehalten.</translation>
    </message>
    <message>
        <source>The printer could not print the pages.</source>
        <translation>Der Drucker konnte die Seiten nicht drucken.</translation>
    </message>
    <message>
        <source>Making the print preview…</source>
        <translation>Die Druckvorschau wird erstellt…</translation>
    </message>
    <message>
        <source>The print preview was stopped.</source>
        <translation>Die Druckvorschau wurde angehalten.</translation>
    </message>
    <message>
        <source>Print Preview</source>
        <translation>Druckvorschau</translation>
    </message>
    <message>
        <source>Print Preview: the first %1 pages of the printout</source>
        <translation>Druckvorschau: die ersten %1 Seiten des Ausdrucks</translation>
    </message>
    <message>
        <source>The save was stopped: %1 is as it was.</source>
        <translation>Das Speichern wurde angehalten: %1 ist unverändert.</translation>
    </message>
</context>
<context>
    <name>verodyne::app::SideBySideView</name>
    <message>
        <source>Old File</source>
        <translation>Alte Datei</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>Neue Datei</translation>
    </message>
    <message>
        <source>same</source>
        <translation>gleich</translation>
    </message>
    <message>
        <source>deleted</source>
        <translation>gelöscht</translation>
    </message>
    <message>
        <source>inserted</source>
        <translation>eingefügt</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>geändert</translation>
    </message>
    <message>
        <source>filler</source>
        <translation>Füllzeile</translation>
    </message>
    <message>
        <source>line %1, %2: %3</source>
        <translation>Zeile %1, %2: %3</translation>
    </message>
    <message>
        <source>change %1 of %2, %3</source>
        <translation>Änderung %1 von %2, %3</translation>
    </message>
    <message>
        <source>%1 line %2</source>
        <translation>%1, Zeile %2</translation>
    </message>
    <message>
        <source>%1 lines %2 to %3</source>
        <translation>%1, Zeilen %2 bis %3</translation>
    </message>
    <message>
        <source>change %1, %2: %3</source>
        <translation>Änderung %1, %2: %3</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>No arrows: the panes take no edits now</source>
        <translation>Keine Pfeile: die Bereiche nehmen jetzt keine Änderungen an</translation>
    </message>
    <message>
        <source>No change in sight</source>
        <translation>Keine Änderung sichtbar</translation>
    </message>
    <message>
        <source>Arrows beside changes %1</source>
        <translation>Pfeile neben den Änderungen %1</translation>
    </message>
    <message>
        <source>The files have changed since they were compared: compare them again.</source>
        <translation>Die Dateien haben sich seit dem Vergleich geändert: vergleichen Sie sie erneut.</translation>
    </message>
    <message>
        <source>Side by Side</source>
        <translation>Nebeneinander</translation>
    </message>
    <message>
        <source>Go To</source>
        <translation>Gehe zu</translation>
    </message>
    <message>
        <source>&amp;Line of the:</source>
        <translation>Zeile in &amp;Datei:</translation>
    </message>
    <message>
        <source>Line &amp;number:</source>
        <translation>Zeilen&amp;nummer:</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Only this match</source>
        <translation>Nur dieser Treffer</translation>
    </message>
    <message>
        <source>Went round</source>
        <translation>Am anderen Ende weiter</translation>
    </message>
    <message>
        <source>No changes: the two sides are the same</source>
        <translation>Keine Änderungen: beide Seiten sind gleich</translation>
    </message>
    <message numerus="yes">
        <source>%1 change(s): %2 deleted, %3 inserted</source>
        <translation>
            <numerusform>%1 Änderung: %2 gelöscht, %3 eingefügt</numerusform>
            <numerusform>%1 Änderungen: %2 gelöscht, %3 eingefügt</numerusform>
        </translation>
    </message>
    <message>
        <source>change %1 of %2</source>
        <translation>Änderung %1 von %2</translation>
    </message>
</context>
<context>
    <name>verodyne::app::StatusPanel</name>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Stop (Esc)</source>
        <translation>Anhalten (Esc)</translation>
    </message>
    <message>
        <source>Comparing text</source>
        <translation>Text wird verglichen</translation>
    </message>
    <message>
        <source>Comparing hex</source>
        <translation>Hex wird verglichen</translation>
    </message>
    <message>
        <source>Comparing checksums</source>
        <translation>Prüfsummen werden verglichen</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Time taken</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>verodyne::app::TextResultsView</name>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
</context>
<context>
    <name>verodyne::app::ValueDialog</name>
    <message>
        <source>&amp;Okay</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Translate Tabs To Spaces</source>
        <translation>Tabulatoren in Leerzeichen umwandeln</translation>
    </message>
    <message>
        <source>When set to zero tabs are</source>
        <translation>Bei null werden Tabulatoren</translation>
    </message>
    <message>
        <source>not translated to spaces.</source>
        <translation>nicht in Leerzeichen umgewandelt.</translation>
    </message>
    <message>
        <source>Expand Tab To Spaces</source>
        <translation>Tabulator in Leerzeichen</translation>
    </message>
    <message>
        <source>Hex Display Refresh Rate</source>
        <translation>Aktualisierungsrate der Hex-Anzeige</translation>
    </message>
    <message>
        <source>This allows you to change how often the</source>
        <translation>Hier stellen Sie ein, wie oft die Zeilen</translation>
    </message>
    <message>
        <source>hex compare line are displayed. This </source>
        <translation>des Hex-Vergleichs gezeigt werden. Das </translation>
    </message>
    <message>
        <source>controls the bounciness of the display,</source>
        <translation>bestimmt, wie unruhig die Anzeige ist,</translation>
    </message>
    <message>
        <source>but slows done the ability to stop it.</source>
        <translation>verzögert aber das Anhalten.</translation>
    </message>
</context>
<context>
    <name>verodyne::app::file_dialog</name>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>verodyne::app::profile</name>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 lässt sich nicht anlegen</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 ist ein Ordner</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>write error</source>
        <translation>Schreibfehler</translation>
    </message>
</context>
<context>
    <name>verodyne::app::save_file</name>
    <message>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
    <message>
        <source>a compared file changed after the comparison; compare again</source>
        <translation>eine verglichene Datei hat sich nach dem Vergleich geändert; vergleichen Sie erneut</translation>
    </message>
    <message>
        <source>a compared file holds a zero byte, which a unified diff cannot hold</source>
        <translation>eine verglichene Datei enthält ein Nullbyte, das ein Unified Diff nicht aufnehmen kann</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>zu wenig Speicher</translation>
    </message>
</context>
<context>
    <name>verodyne::app::TextFiltersDialog</name>
    <message>
        <source>Text Filters</source>
        <translation>Textfilter</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>C&amp;hange</source>
        <translation>Ä&amp;ndern</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Okay</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Text that a checked expression matches is left out when lines are compared
(extended regular expressions, as grep -E reads them):</source>
        <translation>Text, auf den ein angekreuzter Ausdruck passt, bleibt beim Vergleich der Zeilen außen vor
(erweiterte reguläre Ausdrücke, wie grep -E sie liest):</translation>
    </message>
    <message>
        <source>Text filters</source>
        <translation>Textfilter</translation>
    </message>
    <message>
        <source>&amp;Expression:</source>
        <translation>&amp;Ausdruck:</translation>
    </message>
    <message>
        <source>The profile cannot be written: the filters are not kept.</source>
        <translation>Das Profil kann nicht geschrieben werden: die Filter werden nicht behalten.</translation>
    </message>
    <message>
        <source>Type a regular expression first.</source>
        <translation>Zuerst einen regulären Ausdruck eingeben.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a regular expression: %2</source>
        <translation>„%1“ ist kein regulärer Ausdruck: %2</translation>
    </message>
</context>
</TS>
