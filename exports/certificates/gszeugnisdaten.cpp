/*
 * Turns control files into merge records, merges them into a template, and moves certificate
 * settings and assignment rows between an ini store, structures and the administration server.
 * SteuerdateiMischen reads the control file through SteuerdateiLesen, which picks the text or
 * workbook reader by file suffix, and then hands the records to the template. The ini store is the
 * middle of the settings path: loading from the server writes into it, saving to the server reads
 * from it, and the Lesen and Schreiben functions convert between it and the structures. Edited
 * values must therefore reach the store before they are sent to the server.
 */
#include "exports/certificates/gszeugnisdaten.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/rest/resthandler.h"
#include "core/util/inifile.h"
#include "platform/office/mailmerge.h"
#include "ui/spreadsheet.h"

namespace gszeugnis {

namespace gszeugnisdaten_detail {

const QString kSektion = QStringLiteral("GS-Zeugnis");
// The name also stands as the literal "[ZUORDNUNGEN]" in ZuordnungenLesen and
// ZuordnungenSchreiben. All three must agree, or the old section is not erased before the new one
// is appended.
const QString kZuordnungen = QStringLiteral("ZUORDNUNGEN");

QString kodieren(QString s)
{
    // "%" must be replaced first, or the percent signs of the new escapes would be escaped again:
    // "a;b" has to become "a%3Bb", not "a%253Bb".
    return s.replace(u'%', QLatin1String("%25"))
        .replace(u';', QLatin1String("%3B"))
        .replace(u'=', QLatin1String("%3D"));
}

QString dekodieren(QString s)
{
    // The reverse order of kodieren, with "%25" last. A stored "%253B" thus becomes the text
    // "%3B"; with "%25" first it would go on to become ";".
    return s.replace(QLatin1String("%3B"), QLatin1String(";"), Qt::CaseInsensitive)
        .replace(QLatin1String("%3D"), QLatin1String("="), Qt::CaseInsensitive)
        .replace(QLatin1String("%25"), QLatin1String("%"));
}

// Server keys of the seven settings and the rows.
const char *const kServerSchluessel[] = {"GSZeugnis_Schulleiter",
                                         "GSZeugnis_WiederBeginn",
                                         "GSZeugnis_ElternsprechTag",
                                         "GSZeugnis_FormatKL",
                                         "GSZeugnis_JahrgangInVersetzungstext",
                                         "GSZeugnis_Verzeichnis",
                                         "GSZeugnis_Format"};
// Paired by index with kServerSchluessel. The loops run over the length of that array, so both
// need the same number of entries in the same order.
const char *const kIniSchluessel[] = {
    "Schulleiter", "WiederBeginn", "ElternsprechTag", "FormatKL", "JahrgangInVersetzungstext",
    "Verzeichnis", "Format"};
const QString kServerZuordnungen = QStringLiteral("GSZeugnis_Zuordnungen");

} // namespace gszeugnisdaten_detail

using namespace gszeugnisdaten_detail;

QString DatumText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    QDate d;
    if (v.typeId() == QMetaType::QDate)
        d = v.toDate();
    else if (v.typeId() == QMetaType::QDateTime)
        d = v.toDateTime().date();
    else {
        const QString s = v.toString();
        // Database text may carry a time, so only the first ten characters are parsed: "2024-07-05
        // 00:00:00" gives 05.07.2024. Text that does not start with an ISO date is returned
        // unchanged.
        d = QDate::fromString(s.left(10), Qt::ISODate);
        if (!d.isValid())
            return s;
    }
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString DocVorlageText(const QString &vorlage)
{
    return QStringLiteral("Zeugnis-Vorlage \"%1\": Word-Dokumente im alten Format (.doc) werden nicht "
                          "verarbeitet; bitte als .docx speichern")
        .arg(vorlage);
}

bool SteuerdateiMischen(const QString &steuerdatei, const QString &vorlage, const QString &ausgabe,
                        QStringList &protokoll, QString *fehler)
{
    office::TSerienbriefDaten daten;
    if (!SteuerdateiLesen(steuerdatei, daten, fehler))
        return false;
    office::TSerienbriefVorlage v;
    // Erzeugen runs only if Laden succeeded, so one error exit serves both steps.
    if (!v.Laden(vorlage) || !v.Erzeugen(daten, ausgabe)) {
        if (fehler)
            *fehler = v.Fehler();
        return false;
    }
    // Unknown fields do not fail the merge. The join puts them into a single line, so two fields A
    // and B appear as «A», «B».
    if (!v.UnbekannteFelder().isEmpty())
        protokoll << QStringLiteral("Zeugnis-Vorlage \"%1\": für die Seriendruckfelder %2 enthält die "
                                    "Steuerdatei keine Daten; sie bleiben in allen Zeugnissen leer")
                         .arg(QFileInfo(vorlage).fileName(),
                              QStringLiteral("«%1»").arg(v.UnbekannteFelder().join(QStringLiteral("», «"))));
    return true;
}

// Walks the text once with two flags: inQuotes makes separators and line breaks plain content, and
// feldBegonnen tells whether the current field has started. The line a;"b;""c""" gives the two
// fields a and b;"c".
QList<QStringList> CsvLesen(const QString &text)
{
    QList<QStringList> zeilen;
    QStringList zeile;
    QString feld;
    bool inQuotes = false, feldBegonnen = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    feld += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                feld += c;
            }
            continue;
        }
        // A quote opens a quoted field only at the field's start; later in an unquoted field it is
        // an ordinary character. Setting feldBegonnen here also keeps an empty quoted field at the
        // very end of the text.
        if (c == u'"' && !feldBegonnen) {
            inQuotes = true;
            feldBegonnen = true;
        } else if (c == u';') {
            zeile << feld;
            feld.clear();
            feldBegonnen = false;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one line end; without the skip, the LF would add a row holding one
            // empty field.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            zeile << feld;
            zeilen << zeile;
            zeile.clear();
            feld.clear();
            feldBegonnen = false;
        } else {
            feld += c;
            feldBegonnen = true;
        }
    }
    // Picks up a last line without a line end. After a final line end both conditions are false,
    // so no extra row appears.
    if (feldBegonnen || !zeile.isEmpty()) {
        zeile << feld;
        zeilen << zeile;
    }
    return zeilen;
}

bool SteuerdateiLesen(const QString &datei, office::TSerienbriefDaten &daten, QString *fehler)
{
    // Cleared first, so that no records from an earlier read are left, even when reading fails.
    daten = {};
    if (QFileInfo(datei).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
        QFile f(datei);
        if (!f.open(QIODevice::ReadOnly)) {
            if (fehler)
                *fehler = QStringLiteral("Die Steuerdatei \"%1\" kann nicht gelesen werden.").arg(datei);
            return false;
        }
        QString text = QString::fromUtf8(f.readAll());
        // A byte order mark left in the text would become part of the first column name, and the
        // template's field of that name would not be found.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QList<QStringList> zeilen = CsvLesen(text);
        // An empty text file is no error: it gives neither fields nor records.
        if (zeilen.isEmpty())
            return true;
        daten.Felder = zeilen.takeFirst();
        daten.Datensaetze = zeilen;
        return true;
    }
    SpreadsheetWorkbook wb;
    if (!wb.loadXlsx(datei, fehler))
        return false;
    int blatt = -1;
    for (int i = 0; i < wb.sheetCount(); ++i)
        if (wb.sheet(i).name == QLatin1String("Sheet1"))
            blatt = i;
    if (blatt < 0) {
        if (fehler)
            *fehler = QStringLiteral("Die Steuerdatei \"%1\" hat kein Blatt \"Sheet1\".").arg(datei);
        return false;
    }
    // The sheet's size comes from the cells present, whose keys are zero-based (row, column)
    // pairs. Gaps are read as empty text, so each record gets as many values as there are columns.
    int zeilen = 0, spalten = 0;
    for (const auto &kv : wb.sheet(blatt).cells) {
        zeilen = std::max(zeilen, kv.first.first + 1);
        spalten = std::max(spalten, kv.first.second + 1);
    }
    auto wert = [&](int r, int c) {
        const SpreadsheetWorkbook::Cell *cell = wb.cell(blatt, r, c);
        return cell ? cell->value.toString() : QString();
    };
    for (int c = 0; c < spalten; ++c)
        daten.Felder << wert(0, c);
    for (int r = 1; r < zeilen; ++r) {
        QStringList satz;
        satz.reserve(spalten);
        for (int c = 0; c < spalten; ++c)
            satz << wert(r, c);
        daten.Datensaetze << satz;
    }
    return true;
}

TGSZeugnisEinstellungen EinstellungenLesen(const util::IniFile &ini)
{
    TGSZeugnisEinstellungen e;
    e.Schulleiter = ini.readString(kSektion, QStringLiteral("Schulleiter"), e.Schulleiter);
    e.WiederBeginn = ini.readString(kSektion, QStringLiteral("WiederBeginn"));
    // The ini value has to fit on one line, so "$" stands for a line break in it;
    // EinstellungenSchreiben does the reverse.
    e.ElternsprechTag =
        ini.readString(kSektion, QStringLiteral("ElternsprechTag")).replace(u'$', QLatin1String("\r\n"));
    e.FormatKL = ini.readInteger(kSektion, QStringLiteral("FormatKL"), 2);
    e.JahrgangInVersetzungstext = ini.readBool(kSektion, QStringLiteral("JahrgangInVersetzungstext"), false);
    e.Verzeichnis = ini.readString(kSektion, QStringLiteral("Verzeichnis"));
    e.Format = ini.readInteger(kSektion, QStringLiteral("Format"), 2);
    return e;
}

void EinstellungenSchreiben(util::IniFile &ini, const TGSZeugnisEinstellungen &e)
{
    ini.writeString(kSektion, QStringLiteral("Schulleiter"), e.Schulleiter);
    ini.writeString(kSektion, QStringLiteral("WiederBeginn"), e.WiederBeginn);
    QString ept = e.ElternsprechTag;
    // CR LF goes first so that one break gives one "$". Replacing the single characters first
    // would turn "a", CR LF, "b" into "a$$b".
    ept.replace(QLatin1String("\r\n"), QLatin1String("$")).replace(u'\n', u'$').replace(u'\r', u'$');
    ini.writeString(kSektion, QStringLiteral("ElternsprechTag"), ept);
    ini.writeInteger(kSektion, QStringLiteral("FormatKL"), e.FormatKL);
    ini.writeBool(kSektion, QStringLiteral("JahrgangInVersetzungstext"), e.JahrgangInVersetzungstext);
    ini.writeString(kSektion, QStringLiteral("Verzeichnis"), e.Verzeichnis);
    ini.writeInteger(kSektion, QStringLiteral("Format"), e.Format);
}

QString ZuordnungsZeile(const TGSZeugnisZuordnung &z)
{
    return kodieren(z.Klasse) + u';' + kodieren(z.Jahrgang) + u'=' + kodieren(z.ZeugnisDatei) + u';' +
           kodieren(z.ZeugnisName) + u';' + QString::number(z.Halbjahr);
}

// Returns false for a blank line and leaves z untouched. Otherwise the line counts even when
// incomplete: without "=" only class and year are filled, missing parts become empty, and a
// Halbjahr that is not a number becomes 0.
bool ZuordnungsZeileLesen(const QString &zeile, TGSZeugnisZuordnung &z)
{
    const qsizetype gleich = zeile.indexOf(u'=');
    if (zeile.trimmed().isEmpty())
        return false;
    const QStringList schluessel = (gleich < 0 ? zeile : zeile.left(gleich)).split(u';');
    const QStringList wert = gleich < 0 ? QStringList() : zeile.mid(gleich + 1).split(u';');
    z = {};
    // Decoding comes after splitting; done earlier, a decoded ";" or "=" inside a value would be
    // taken for a separator.
    z.Klasse = dekodieren(schluessel.value(0));
    z.Jahrgang = dekodieren(schluessel.value(1));
    z.ZeugnisDatei = dekodieren(wert.value(0));
    z.ZeugnisName = dekodieren(wert.value(1));
    bool ok = false;
    const int h = wert.value(2).trimmed().toInt(&ok);
    z.Halbjahr = ok ? h : 0;
    return true;
}

QList<TGSZeugnisZuordnung> ZuordnungenLesen(const util::IniFile &ini)
{
    // Read from the store's text: a line that begins with ";" (a row without class) would be a
    // comment to an ini reader.
    QList<TGSZeugnisZuordnung> zeilen;
    const QStringList text = ini.text().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    bool drin = false;
    for (const QString &zeile : text) {
        // Lines before the section header are skipped, and the next line starting with "[" ends
        // the section.
        if (!drin) {
            drin = zeile.trimmed().compare(QLatin1String("[ZUORDNUNGEN]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (zeile.startsWith(u'['))
            break;
        TGSZeugnisZuordnung z;
        if (ZuordnungsZeileLesen(zeile, z))
            zeilen << z;
    }
    return zeilen;
}

void ZuordnungenSchreiben(util::IniFile &ini, const QList<TGSZeugnisZuordnung> &zeilen)
{
    // The old section is removed and the new one appended at the end of the store as text. The
    // header is written even for an empty list.
    ini.eraseSection(kZuordnungen);
    QString text = ini.text();
    // The header must start on its own line, or ZuordnungenLesen would not recognise it.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += QLatin1String("\r\n");
    text += QLatin1String("[ZUORDNUNGEN]\r\n");
    for (const TGSZeugnisZuordnung &z : zeilen)
        text += ZuordnungsZeile(z) + QLatin1String("\r\n");
    ini.setText(text);
}

QString ZuordnungenJson(const QList<TGSZeugnisZuordnung> &zeilen)
{
    QJsonArray a;
    for (const TGSZeugnisZuordnung &z : zeilen)
        a.append(QJsonObject{{QStringLiteral("Klasse"), z.Klasse},
                             {QStringLiteral("Jahrgang"), z.Jahrgang},
                             {QStringLiteral("ZeugnisDatei"), z.ZeugnisDatei},
                             {QStringLiteral("ZeugnisName"), z.ZeugnisName},
                             {QStringLiteral("Halbjahr"), z.Halbjahr}});
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

QList<TGSZeugnisZuordnung> ZuordnungenAusJson(const QString &json)
{
    QList<TGSZeugnisZuordnung> zeilen;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // An entry without one of the names gets empty text or 0 for it, so older or shorter objects
    // still give a row.
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        TGSZeugnisZuordnung z;
        z.Klasse = o.value(QLatin1String("Klasse")).toString();
        z.Jahrgang = o.value(QLatin1String("Jahrgang")).toString();
        z.ZeugnisDatei = o.value(QLatin1String("ZeugnisDatei")).toString();
        z.ZeugnisName = o.value(QLatin1String("ZeugnisName")).toString();
        z.Halbjahr = o.value(QLatin1String("Halbjahr")).toInt();
        zeilen << z;
    }
    return zeilen;
}

bool EinstellungenVomServerLaden(rest::TTessilRESTHandler &rest, util::IniFile &ini)
{
    // One failed key does not stop the others. Its old value stays in the store, and the result
    // turns false.
    bool alle = true;
    for (size_t i = 0; i < std::size(kServerSchluessel); ++i) {
        QString wert;
        if (rest.AppKonfigurationLaden(QString::fromLatin1(kServerSchluessel[i]), wert))
            ini.writeString(kSektion, QString::fromLatin1(kIniSchluessel[i]), wert);
        else
            alle = false;
    }
    QString json;
    if (rest.AppKonfigurationLaden(kServerZuordnungen, json))
        ZuordnungenSchreiben(ini, ZuordnungenAusJson(json));
    else
        alle = false;
    return alle;
}

bool EinstellungenZumServerSchreiben(rest::TTessilRESTHandler &rest, const util::IniFile &ini)
{
    // Stops at the first value the server does not take; those before it have already been sent.
    // The values go out in their ini form, line breaks as "$", so that loading can put them back
    // unchanged.
    for (size_t i = 0; i < std::size(kServerSchluessel); ++i)
        if (!rest.AppKonfigurationSpeichern(QString::fromLatin1(kServerSchluessel[i]),
                                            ini.readString(kSektion, QString::fromLatin1(kIniSchluessel[i]))))
            return false;
    return rest.AppKonfigurationSpeichern(kServerZuordnungen, ZuordnungenJson(ZuordnungenLesen(ini)));
}

} // namespace gszeugnis
