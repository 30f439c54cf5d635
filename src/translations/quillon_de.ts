<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BeamDialog</name>
    <message>
        <source>Beam headings</source>
        <translation>Antennenrichtungen</translation>
    </message>
    <message>
        <source>Countries</source>
        <translation>Länder</translation>
    </message>
    <message>
        <source>Prefixes (cty.dat)</source>
        <translation>Präfixe (cty.dat)</translation>
    </message>
    <message>
        <source>Capitals</source>
        <translation>Hauptstädte</translation>
    </message>
    <message>
        <source>Cities</source>
        <translation>Städte</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Save CSV…</source>
        <translation>CSV speichern…</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Save CSV</source>
        <translation>CSV speichern</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Prefix</source>
        <translation>Präfix</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>Short °</source>
        <translation>Kurz °</translation>
    </message>
    <message>
        <source>Short %1</source>
        <translation>Kurz %1</translation>
    </message>
    <message>
        <source>Long °</source>
        <translation>Lang °</translation>
    </message>
    <message>
        <source>Long %1</source>
        <translation>Lang %1</translation>
    </message>
    <message>
        <source>WGS84 °</source>
        <translation>WGS84 °</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>BundledMaps</name>
    <message>
        <source>Shaded relief</source>
        <translation>Schummerung</translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation>Satellit</translation>
    </message>
    <message>
        <source>City lights</source>
        <translation>Lichter der Städte</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>&amp;Day and night</source>
        <translation>&amp;Tag und Nacht</translation>
    </message>
    <message>
        <source>&amp;Terminator</source>
        <translation>Tag-Nacht-Gre&amp;nze</translation>
    </message>
    <message>
        <source>Day and night at %1 UTC</source>
        <translation>Tag und Nacht am %1 UTC</translation>
    </message>
    <message>
        <source>Station %1</source>
        <translation>Station %1</translation>
    </message>
    <message>
        <source> · %1 UTC</source>
        <translation> · %1 UTC</translation>
    </message>
    <message>
        <source>Plain map</source>
        <translation>Weltkarte</translation>
    </message>
    <message>
        <source>Click: the top point · Right-click: its antipode · Ctrl+click: the target</source>
        <translation>Klick: der obere Punkt · Rechtsklick: sein Gegenpunkt · Strg+Klick: das Ziel</translation>
    </message>
    <message>
        <source>The world map. A click makes the point the top point, a right-click its antipode, a click with Ctrl held the target.</source>
        <translation>Die Weltkarte. Ein Klick macht den Punkt zum oberen Punkt, ein Rechtsklick seinen Gegenpunkt, ein Klick mit gedrückter Strg-Taste zum Ziel.</translation>
    </message>
    <message>
        <source>Right-click for layers, target and maps</source>
        <translation>Rechtsklick für Ebenen, Ziel und Karten</translation>
    </message>
    <message>
        <source>The world around the top point, which lies along the top edge. A click makes the point the target; the right button opens the menu of layers, target and maps.</source>
        <translation>Die Welt um den oberen Punkt, der den oberen Rand bildet. Ein Klick macht den Punkt zum Ziel; die rechte Maustaste öffnet das Menü der Ebenen, des Ziels und der Karten.</translation>
    </message>
    <message>
        <source>Rotated map</source>
        <translation>Gedrehte Karte</translation>
    </message>
    <message>
        <source>Top point latitude</source>
        <translation>Breite des oberen Punkts</translation>
    </message>
    <message>
        <source>Latitude of the top point in degrees, north positive (−89 … 90)</source>
        <translation>Geografische Breite des oberen Punkts in Grad, Nord positiv (−89 … 90)</translation>
    </message>
    <message>
        <source>Top point longitude</source>
        <translation>Länge des oberen Punkts</translation>
    </message>
    <message>
        <source>Longitude of the top point in degrees, east positive (−180 … 180)</source>
        <translation>Geografische Länge des oberen Punkts in Grad, Ost positiv (−180 … 180)</translation>
    </message>
    <message>
        <source>Heading dial</source>
        <translation>Richtungsscheibe</translation>
    </message>
    <message>
        <source>Drag to turn the heading (Shift: whole 5°)
Double-click: north up
After a press, Left and Right turn it by 1° (Shift: 10°)</source>
        <translation>Ziehen dreht die Richtung (Umschalt: ganze 5°)
Doppelklick: Norden oben
Nach einem Klick drehen Links und Rechts um 1° (Umschalt: 10°)</translation>
    </message>
    <message>
        <source>Export 1000 × 500</source>
        <translation>Export 1000 × 500</translation>
    </message>
    <message>
        <source>The rotated map at 1000 × 500 pixels in a window of its own, to save</source>
        <translation>Die gedrehte Karte mit 1000 × 500 Pixeln in einem eigenen Fenster, zum Speichern</translation>
    </message>
    <message>
        <source>Export 1600 × 800</source>
        <translation>Export 1600 × 800</translation>
    </message>
    <message>
        <source>The rotated map at 1600 × 800 pixels in a window of its own, to save</source>
        <translation>Die gedrehte Karte mit 1600 × 800 Pixeln in einem eigenen Fenster, zum Speichern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close Quillon</source>
        <translation>Quillon schließen</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Minimize Quillon</source>
        <translation>Quillon minimieren</translation>
    </message>
    <message>
        <source>Readout</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>What lies under the pointer on a map; with the pointer off the maps, the target, the moment of day and night or the station</source>
        <translation>Was auf einer Karte unter dem Mauszeiger liegt; mit dem Zeiger neben den Karten das Ziel, der Zeitpunkt von Tag und Nacht oder die Station</translation>
    </message>
    <message>
        <source>Heading</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Distance &amp;rings</source>
        <translation>Entfernungs&amp;ringe</translation>
    </message>
    <message>
        <source>&amp;Bearing lines</source>
        <translation>Richtungs&amp;linien</translation>
    </message>
    <message>
        <source>&amp;Graticule</source>
        <translation>&amp;Gradnetz</translation>
    </message>
    <message>
        <source>&amp;Coastlines</source>
        <translation>K&amp;üstenlinien</translation>
    </message>
    <message>
        <source>Country b&amp;orders</source>
        <translation>Landesgren&amp;zen</translation>
    </message>
    <message>
        <source>Country n&amp;ames</source>
        <translation>Länder&amp;beschriftung</translation>
    </message>
    <message>
        <source>C&amp;ities</source>
        <translation>&amp;Orte</translation>
    </message>
    <message>
        <source>Call-sign &amp;prefixes</source>
        <translation>R&amp;ufzeichenpräfixe</translation>
    </message>
    <message>
        <source>Maid&amp;enhead locator grid</source>
        <translation>Lo&amp;cator-Gitter (Maidenhead)</translation>
    </message>
    <message>
        <source>&amp;Kilometres</source>
        <translation>&amp;Kilometer</translation>
    </message>
    <message>
        <source>&amp;Miles</source>
        <translation>Me&amp;ilen</translation>
    </message>
    <message>
        <source>&amp;Nautical miles</source>
        <translation>&amp;Seemeilen</translation>
    </message>
    <message>
        <source>Map images (%1);;All files (*)</source>
        <translation>Kartenbilder (%1);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>&amp;Open map image…</source>
        <translation>Kartenbild ö&amp;ffnen…</translation>
    </message>
    <message>
        <source>Open map image</source>
        <translation>Kartenbild öffnen</translation>
    </message>
    <message>
        <source>%1; showing %2 instead</source>
        <translation>%1; stattdessen wird %2 gezeigt</translation>
    </message>
    <message>
        <source>Make this my &amp;station</source>
        <translation>Dies zu &amp;meiner Station machen</translation>
    </message>
    <message>
        <source>Go to my station</source>
        <translation>Zu meiner Station</translation>
    </message>
    <message>
        <source>Turn round map &amp;with the dial</source>
        <translation>Runde Karte mit der Scheibe &amp;drehen</translation>
    </message>
    <message>
        <source>1 day</source>
        <translation>1 Tag</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 Tage</translation>
    </message>
    <message>
        <source>1 hour</source>
        <translation>1 Stunde</translation>
    </message>
    <message>
        <source>%1 hours</source>
        <translation>%1 Stunden</translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation>1 Minute</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 Minuten</translation>
    </message>
    <message>
        <source>Mo&amp;ment</source>
        <translation>Zeit&amp;punkt</translation>
    </message>
    <message>
        <source>An &amp;hour earlier</source>
        <translation>Eine &amp;Stunde früher</translation>
    </message>
    <message>
        <source>An hour &amp;later</source>
        <translation>Eine Stunde s&amp;päter</translation>
    </message>
    <message>
        <source>A &amp;day earlier</source>
        <translation>Einen &amp;Tag früher</translation>
    </message>
    <message>
        <source>A day l&amp;ater</source>
        <translation>Einen Tag sp&amp;äter</translation>
    </message>
    <message>
        <source>&amp;Now, following the clock</source>
        <translation>&amp;Jetzt, der Uhr folgend</translation>
    </message>
    <message>
        <source>, now</source>
        <translation>, jetzt</translation>
    </message>
    <message>
        <source>, %1 ago</source>
        <translation>, %1 in der Vergangenheit</translation>
    </message>
    <message>
        <source>, %1 from now</source>
        <translation>, %1 in der Zukunft</translation>
    </message>
    <message>
        <source>Top point</source>
        <translation>Oberer Punkt</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
</context>
<context>
    <name>FormLarge</name>
    <message>
        <source>Exported map</source>
        <translation>Exportierte Karte</translation>
    </message>
    <message>
        <source>The map as it is saved · The top band reads the point under the pointer</source>
        <translation>Die Karte, wie sie gespeichert wird · Das obere Band nennt den Punkt unter dem Mauszeiger</translation>
    </message>
    <message>
        <source>Save image</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Save the map as a BMP file, or as a PNG file when the name ends in .png</source>
        <translation>Die Karte als BMP-Datei speichern, oder als PNG-Datei, wenn der Name auf .png endet</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Close this window</source>
        <translation>Dieses Fenster schließen</translation>
    </message>
    <message>
        <source>Readout</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>What lies under the pointer on the map</source>
        <translation>Was auf der Karte unter dem Mauszeiger liegt</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rechteck</translation>
    </message>
    <message>
        <source>Show the rectangle again</source>
        <translation>Wieder das Rechteck zeigen</translation>
    </message>
    <message>
        <source>Round map</source>
        <translation>Runde Karte</translation>
    </message>
    <message>
        <source>Show the round map of the same top point: the top point at the centre</source>
        <translation>Die runde Karte desselben oberen Punkts zeigen: der obere Punkt in der Mitte</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp)</source>
        <translation>Bitmaps (*.bmp)</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>This file already exists. Overwrite it?</source>
        <translation>Diese Datei gibt es schon. Überschreiben?</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>The map was not saved.

%1: %2</source>
        <translation>Die Karte wurde nicht gespeichert.

%1: %2</translation>
    </message>
    <message>
        <source>Save PDF</source>
        <translation>PDF speichern</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Querformat</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>Papier</translation>
    </message>
    <message>
        <source>Paper:</source>
        <translation>Papier:</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>PDF-Dokumente (*.pdf)</translation>
    </message>
    <message>
        <source>%1 could not be saved: %2</source>
        <translation>%1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a paper size</source>
        <translation>%1 ist kein Papierformat</translation>
    </message>
    <message>
        <source>the map does not fit on the sheet</source>
        <translation>die Karte passt nicht auf das Blatt</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Drucken…</translation>
    </message>
    <message>
        <source>Print the map shown on a sheet of paper, with a title</source>
        <translation>Die gezeigte Karte mit Titel auf ein Blatt Papier drucken</translation>
    </message>
    <message>
        <source>Save PDF…</source>
        <translation>PDF speichern…</translation>
    </message>
    <message>
        <source>Save the map shown as a PDF page, with a title</source>
        <translation>Die gezeigte Karte mit Titel als PDF-Seite speichern</translation>
    </message>
</context>
<context>
    <name>GoToDialog</name>
    <message>
        <source>Go to</source>
        <translation>Gehe zu</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Ort</translation>
    </message>
    <message>
        <source>Degrees, a locator, a country, a city, a call sign or a prefix</source>
        <translation>Grad, ein Locator, ein Land, eine Stadt, ein Rufzeichen oder ein Präfix</translation>
    </message>
    <message>
        <source>Top point</source>
        <translation>Oberer Punkt</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
</context>
<context>
    <name>MomentBar</name>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>A day earlier</source>
        <translation>Einen Tag früher</translation>
    </message>
    <message>
        <source>Day and night a day earlier (Ctrl+Shift+Left)</source>
        <translation>Tag und Nacht einen Tag früher (Strg+Umschalt+Links)</translation>
    </message>
    <message>
        <source>An hour earlier</source>
        <translation>Eine Stunde früher</translation>
    </message>
    <message>
        <source>Day and night an hour earlier (Ctrl+Left)</source>
        <translation>Tag und Nacht eine Stunde früher (Strg+Links)</translation>
    </message>
    <message>
        <source>Moment of day and night</source>
        <translation>Zeitpunkt von Tag und Nacht</translation>
    </message>
    <message>
        <source>The moment that day and night show</source>
        <translation>Der Zeitpunkt, den Tag und Nacht zeigen</translation>
    </message>
    <message>
        <source>The moment that day and night show, in UTC: type a date and time</source>
        <translation>Der Zeitpunkt, den Tag und Nacht zeigen, in UTC: Datum und Uhrzeit eingeben</translation>
    </message>
    <message>
        <source>Time zone</source>
        <translation>Zeitzone</translation>
    </message>
    <message>
        <source>Moments are given in UTC</source>
        <translation>Zeitpunkte werden in UTC angegeben</translation>
    </message>
    <message>
        <source>An hour later</source>
        <translation>Eine Stunde später</translation>
    </message>
    <message>
        <source>Day and night an hour later (Ctrl+Right)</source>
        <translation>Tag und Nacht eine Stunde später (Strg+Rechts)</translation>
    </message>
    <message>
        <source>A day later</source>
        <translation>Einen Tag später</translation>
    </message>
    <message>
        <source>Day and night a day later (Ctrl+Shift+Right)</source>
        <translation>Tag und Nacht einen Tag später (Strg+Umschalt+Rechts)</translation>
    </message>
    <message>
        <source>Back to now, following the clock (Ctrl+N)</source>
        <translation>Zurück zu jetzt, der Uhr folgend (Strg+N)</translation>
    </message>
</context>
<context>
    <name>TargetControls</name>
    <message>
        <source>&amp;Go to…</source>
        <translation>Geh&amp;e zu…</translation>
    </message>
    <message>
        <source>C&amp;lear target</source>
        <translation>Ziel l&amp;öschen</translation>
    </message>
    <message>
        <source>&amp;Beam headings…</source>
        <translation>&amp;Antennenrichtungen…</translation>
    </message>
    <message>
        <source>Country file (cty.dat)…</source>
        <translation>Länderdatei (cty.dat)…</translation>
    </message>
    <message>
        <source>Country file for call signs</source>
        <translation>Länderdatei für Rufzeichen</translation>
    </message>
    <message>
        <source>Country files (*.dat);;All files (*)</source>
        <translation>Länderdateien (*.dat);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Target %1 · %2</source>
        <translation>Ziel %1 · %2</translation>
    </message>
    <message>
        <source>at the top point</source>
        <translation>am oberen Punkt</translation>
    </message>
    <message>
        <source>antipode: every bearing</source>
        <translation>Gegenpunkt: jede Richtung</translation>
    </message>
    <message>
        <source>Target %1 · %2 %3 · long %4 %5</source>
        <translation>Ziel %1 · %2 %3 · lang %4 %5</translation>
    </message>
    <message>
        <source>Country file</source>
        <translation>Länderdatei</translation>
    </message>
</context>
</TS>
