/*
 * Holds the table of data kinds with their files, and the helpers that turn values into lines and
 * lines into files. The table is built once behind Datenarten(), and both the lookup by kind and
 * the file name test read it. On the way out a value is turned into text by AustauschWert, joined
 * to its line by SpalteAnhaengen, and the finished lines are encoded and stored by
 * AustauschDateiSchreiben. Nothing here keeps state between calls except constant tables and a
 * constant locale, so the functions can be called in any order.
 */
#include "exchange/austauschdateien.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/util/ansitextfile.h"
#include "core/util/schoolfunctions.h"

namespace {

// Builds an ordinary file entry. The initializer is positional and has to follow the field order
// of TAustauschDatei. Without traeger the school-authority form stays empty, and
// IstAustauschDateiname then tests the plain name only.
TAustauschDatei D(const char *datei, const char *anzeige, const char *traeger = "")
{
    return {QString::fromUtf8(datei), QString::fromUtf8(anzeige), false, {}, QString::fromUtf8(traeger)};
}

// Builds a remark file entry: the flag is set and feld names the column with the text. Such files
// have no school-authority form.
TAustauschDatei B(const char *datei, const char *anzeige, const char *feld)
{
    return {QString::fromUtf8(datei), QString::fromUtf8(anzeige), true, QString::fromUtf8(feld), {}};
}

// Row order is binding: DatenartInfo uses the enum value as index, so ieKlassen (5) must be the
// sixth row. A new kind needs the same place in the enum and here, and kAnzahlDatenarten has to
// grow with it. The trailing flags are schuelerArt and zugangsdaten and default to false; "false,
// true" at ieLehrerLernplattformen means no student list but initial passwords. Kinds with {} have
// no file.
QList<TDatenartInfo> baueDatenarten()
{
    const char *lk = "Lehrkräfte";
    // clang-format off
    QList<TDatenartInfo> l = {
        {ieSchuleMerkmale, "SchuleMerkmale", {D("SchuleMerkmale.dat", "Schule: Merkmale")}},
        {ieFaecher, "Faecher", {D("Faecher.dat", "Fächer")}},
        {ieJahrgaenge, "Jahrgaenge", {D("Jahrgaenge.dat", "Jahrgänge", "Jahrgaenge_%d.dat")}},
        {ieLehrer, "Lehrer", {D("Lehrkraefte.dat", lk), D("LehrkraefteSonderzeiten.dat", lk),
                              D("LehrkraefteLehraemter.dat", lk), D("LehrkraefteFachrichtungen.dat", lk),
                              D("LehrkraefteLehrbefaehigungen.dat", lk)}},
        {ieLehrerLernplattformen, "LehrerLernplattformen",
         {D("LehrkraefteLernplattformen.dat", "Daten der Lehrkräfte zu Lernplattformen")}, false, true},
        {ieKlassen, "Klassen", {D("Klassen.dat", "Klassen", "Klassen_%d.dat")}},
        {ieKurse, "Kurse", {D("Kurse.dat", "Kurse")}},
        {ieKursLehrer, "KursLehrer", {D("KurseLehrkraefte.dat", "Zusatzlehrkräfte in Kursen")}},
        {ieBetriebe, "Betriebe", {D("Adressen.dat", "Weitere Adressen/Betriebe"),
                                  D("Ansprechpartner.dat", "Anspechparter")}},
        {ieSchuelerBasisdaten, "SchuelerBasisdaten",
         {D("SchuelerBasisdaten.dat", "Schüler-Basisdaten", "SchuelerBasisdaten_%d.dat")}, true},
        {ieSchuelerZusatzdaten, "SchuelerZusatzdaten",
         {D("SchuelerZusatzdaten.dat", "Schüler-Zusatzdaten", "SchuelerZusatzdaten_%d.dat")}, true},
        {ieSchuelerLernabschnittsdaten, "SchuelerLernabschnittsdaten",
         {D("SchuelerLernabschnittsdaten.dat", "Lernabschnittsdaten")}, true},
        {ieSchuelerLeistungsdaten, "SchuelerLeistungsdaten", {D("SchuelerLeistungsdaten.dat", "Leistungsdaten")}, true},
        {ieSchuelerFachBem, "SchuelerFachBem", {B("SchuelerFachBemerkungen.dat", "Fachbemerkungen", "Lernentw")}, true},
        {ieSchuelerSprachenfolgen, "SchuelerSprachenfolgen", {D("SchuelerSprachenfolgen.dat", "Sprachenfolgen")}, true},
        {ieSchuelerErzieher, "SchuelerErzieher",
         {D("SchuelerErzieher.dat", "Erzieher", "SchuelerErzieher_%d.dat")}, true},
        {ieSchuelerTelefone, "SchuelerTelefone",
         {D("SchuelerTelefonnummern.dat", "Telefon-Nummern", "SchuelerTelefonnummern_%d.dat")}, true},
        {ieSchuelerBetriebe, "SchuelerBetriebe", {D("SchuelerAdressen.dat", "Weitere Adressen")}, true},
        {ieSchuelerMerkmale, "SchuelerMerkmale", {D("SchuelerMerkmale.dat", "Merkmale")}, true},
        {ieSchuelerFehlzeiten, "SchuelerFehlzeiten", {D("SchuelerFehlstunden.dat", "Fehlzeiten")}, true},
        {ieSchuelerBisherigeSchulen, "SchuelerBisherigeSchulen",
         {D("SchuelerBisherigeSchulen.dat", "Bisherige Schulen")}, true},
        {ieSchuelerVermerke, "SchuelerVermerke", {B("SchuelerVermerke.dat", "Vermerke", "Bemerkung")}, true},
        {ieSchuelerZeugnisBem, "SchuelerZeugnisBem",
         {B("SchuelerZeugnisBemerkungen.dat", "Zeugnisbemerkungen", "ZeugnisBem")}, true},
        {ieSchuelerASV, "SchuelerASV", {B("SchuelerASV.dat", "Arbeits- und Sozialverhalten", "ASV")}, true},
        {ieSchuelerAUE, "SchuelerAUE", {B("SchuelerAUE.dat", "Außerunterrichtliches Engagement", "AUE")}, true},
        {ieSchuelerLELS, "SchuelerLELS", {B("SchuelerLELS.dat", "Lernentwicklung, Leistungsstand", "LELS")}, true},
        {ieSchuelerGSDaten, "SchuelerGSDaten", {D("SchuelerGSDaten.dat", "Grundschuldaten")}, true},
        {ieSchuelerAbitur, "SchuelerAbitur", {D("SchuelerAbitur.dat", "Abiturdaten"),
                                              D("SchuelerAbiFaecher.dat", "Abiturfächer")}, true},
        {ieSchuelerFoerdermassnahmen, "SchuelerFoerdermassnahmen", {}, true},
        {ieSchuelerZuweisungen, "SchuelerZuweisungen", {D("SchuelerZuweisungen.dat", "Zuweisungen")}, true},
        {ieSchuelerFHR, "SchuelerFHR", {D("SchuelerFHR.dat", "FHR-Daten"), D("SchuelerFHRFaecher.dat", "FHR-Fächer")}, true},
        {ieSchuelerTeilleistungen, "SchuelerTeilleistungen", {D("SchuelerTeilleistungen.dat", "Teilleistungen")}, true},
        {ieSchuelerKAoA, "SchuelerKAoA", {}, true},
        {ieSchuelerDSGVOEinwilligung, "SchuelerDSGVOEinwilligung",
         {D("SchuelerDatenschutz.dat", "DSGVO-Einwilligungen")}, true},
        {ieSchuelerLernplattformen, "SchuelerLernplattformen",
         {D("SchuelerLernplattformen.dat", "Daten zu Lernplattformen")}, true, true},
        {ieSchuelerAnkreuzfloskeln, "SchuelerAnkreuzfloskeln", {}, true},
        {iePersonengruppen, "Personengruppen", {D("Personengruppen.dat", "Personengruppen")}},
        {iePersonengruppenPersonen, "PersonengruppenPersonen",
         {D("Personengruppen_Personen.dat", "Mitglieder von Personengruppen")}},
        {ieSchuelerESF, "SchuelerESF", {}, true},
    };
    // clang-format on
    return l;
}

} // namespace

const QList<TDatenartInfo> &Datenarten()
{
    // Built on the first call, which C++ makes thread-safe, and kept until the program ends, so
    // callers may hold the reference and pointers into the list.
    static const QList<TDatenartInfo> l = baueDatenarten();
    return l;
}

const TDatenartInfo &DatenartInfo(TImportExportDatenart art)
{
    // Relies on the table having one row per enum value in the same order; art must be a real enum
    // value, as nothing here checks the range.
    return Datenarten().at(int(art));
}

// A separate order from the enum: classes come before teachers, for example, and Teilleistungen
// directly follow the subject remarks. It lists 35 of the 39 kinds, leaving out the four without
// files (Foerdermassnahmen, KAoA, Ankreuzfloskeln, ESF). A new kind that has files must be entered
// here as well as in the table.
const QList<TImportExportDatenart> &DatenartenSchreibfolge()
{
    static const QList<TImportExportDatenart> l = {ieSchuleMerkmale,
                                                   ieFaecher,
                                                   ieJahrgaenge,
                                                   ieKlassen,
                                                   ieLehrer,
                                                   ieLehrerLernplattformen,
                                                   ieKurse,
                                                   ieKursLehrer,
                                                   ieBetriebe,
                                                   ieSchuelerBasisdaten,
                                                   ieSchuelerZusatzdaten,
                                                   ieSchuelerLernabschnittsdaten,
                                                   ieSchuelerLeistungsdaten,
                                                   ieSchuelerFachBem,
                                                   ieSchuelerTeilleistungen,
                                                   ieSchuelerSprachenfolgen,
                                                   ieSchuelerErzieher,
                                                   ieSchuelerTelefone,
                                                   ieSchuelerBetriebe,
                                                   ieSchuelerMerkmale,
                                                   ieSchuelerBisherigeSchulen,
                                                   ieSchuelerAbitur,
                                                   ieSchuelerVermerke,
                                                   ieSchuelerZeugnisBem,
                                                   ieSchuelerASV,
                                                   ieSchuelerAUE,
                                                   ieSchuelerLELS,
                                                   ieSchuelerFehlzeiten,
                                                   ieSchuelerGSDaten,
                                                   ieSchuelerZuweisungen,
                                                   ieSchuelerFHR,
                                                   ieSchuelerDSGVOEinwilligung,
                                                   ieSchuelerLernplattformen,
                                                   iePersonengruppen,
                                                   iePersonengruppenPersonen};
    return l;
}

// Accepts a full path, since only the last part is compared, and ignores case. Each file is tested
// first by its plain name, then by its numbered form if it has one.
bool IstAustauschDateiname(const QString &dateiname)
{
    const QString n = QFileInfo(dateiname).fileName();
    for (const TDatenartInfo &info : Datenarten())
        for (const TAustauschDatei &d : info.dateien) {
            if (n.compare(d.datei, Qt::CaseInsensitive) == 0)
                return true;
            if (!d.schultraegerForm.isEmpty()) {
                // The form is split at "%d" before escaping, because escaping would alter the "%"
                // and the split would find nothing. "Klassen_%d.dat" gives "Klassen_" and ".dat",
                // which become "Klassen_[0-9]+\.dat".
                QStringList teile = d.schultraegerForm.split(QStringLiteral("%d"));
                for (QString &t : teile)
                    t = QRegularExpression::escape(t);
                const QString muster = teile.join(QStringLiteral("[0-9]+"));
                // The anchors demand the whole name: "klassen_12.dat" matches, "Klassen_.dat" and
                // "alt_Klassen_1.dat" do not.
                if (QRegularExpression(QStringLiteral("^") + muster + QStringLiteral("$"),
                                       QRegularExpression::CaseInsensitiveOption)
                        .match(n)
                        .hasMatch())
                    return true;
            }
        }
    return false;
}

// The caller has to say which column is the first, because an empty line cannot tell: an empty
// first column leaves zeile empty, and the next value "x" must still give "|x".
void SpalteAnhaengen(const QString &wert, QString &zeile, bool ersteSpalte)
{
    if (!ersteSpalte)
        zeile += QLatin1Char('|');
    zeile += wert;
}

QString TrennzeichenFehlerText(int anzahl, int zeile)
{
    return QStringLiteral("Falsche Anzahl von Trennzeichen (%1) in Zeile %2").arg(anzahl).arg(zeile);
}

QString GUIDErzeugen()
{
    return NeueGUID();
}

QString AustauschWert(const QVariant &wert)
{
    // Has to come before the switch: a null number would otherwise be written as 0 and could not
    // be told from a real zero.
    if (wert.isNull() || !wert.isValid())
        return {};
    // Fixed to German so the machine's settings have no influence. Group separators are off, so
    // 1234.5 becomes "1234,5" and not "1.234,5".
    static const QLocale de = [] {
        QLocale l(QLocale::German, QLocale::Germany);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    QString s;
    switch (wert.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // 15 significant digits hide binary rounding: 0.1 + 0.2 is written as "0,3". The 'g' form
        // also drops trailing zeros.
        s = de.toString(wert.toDouble(), 'g', 15);
        break;
    case QMetaType::QDate:
        s = wert.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = wert.toDateTime();
        s = dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        // Midnight counts as "no time", so a pure date stored as date-time stays short: 5 March
        // 2024 00:00 gives "05.03.2024", 14:30 gives "05.03.2024 14:30:00".
        if (dt.time() != QTime(0, 0))
            s += QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
        break;
    }
    case QMetaType::QTime:
        s = wert.toTime().toString(QStringLiteral("HH:mm:ss"));
        break;
    case QMetaType::Bool:
        s = wert.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    default:
        s = wert.toString();
    }
    // One line is one record, so a break inside a remark would cut the record in two. The
    // characters are replaced singly: a CR LF pair leaves two blanks.
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Lets a caller check a text beforehand; AustauschDateiSchreiben itself does not report characters
// lost in Windows-1252.
bool Ansi1252Darstellbar(const QString &text)
{
    return util::canEncodeWindows1252(text);
}

// Encodes the whole content first, writes it to a temporary file beside the target and renames
// that as the last step. The temporary file shares the folder because a rename cannot cross file
// systems. Until the rename succeeds the target is not touched.
bool AustauschDateiSchreiben(const QString &dateiname, const QStringList &zeilen, bool utf8,
                             bool nurEigentuemer, QString *fehler)
{
    QString text;
    for (const QString &z : zeilen) {
        text += z;
        text += QStringLiteral("\r\n");
    }
    // The three mark bytes go in front for UTF-8 only. An empty list therefore gives a file of
    // just the mark, or in Windows-1252 a file of zero bytes.
    const QByteArray bytes = utf8 ? QByteArray("\xEF\xBB\xBF") + text.toUtf8() : util::toWindows1252(text);
    const QFileInfo fi(dateiname);
    // Gives all failure exits the same message form and returns false, so they can return its
    // result directly. fehler may be null.
    auto scheitern = [&](const QString &grund) {
        if (fehler)
            *fehler =
                QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2").arg(dateiname, grund);
        return false;
    };
    // A temporary file is created owner-only; other files get the usual read rights before the rename.
    QTemporaryFile tmp(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    // The XXXXXX is replaced by a unique part only on opening, so the real name has to be asked
    // from tmp afterwards. On each failed return the destructor of tmp removes the file.
    if (!tmp.open())
        return scheitern(tmp.errorString());
    // The flush pushes buffered bytes out before the rename, so that a full disk, for instance, is
    // noticed while the old file still exists.
    if (tmp.write(bytes) != bytes.size() || !tmp.flush())
        return scheitern(tmp.errorString());
    // Sets 0644 before the rename, so the file never appears under its final name with narrower
    // rights. For owner-only files the rights given at creation are kept.
    if (!nurEigentuemer)
        tmp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther);
    const QByteArray von = QFile::encodeName(tmp.fileName());
    const QByteArray nach = QFile::encodeName(fi.absoluteFilePath());
    // The C function is used because QFile::rename refuses a target that exists, whereas the POSIX
    // rename replaces it in one step. It takes raw bytes, hence the encodeName calls above.
    if (std::rename(von.constData(), nach.constData()) != 0)
        return scheitern(QString::fromLocal8Bit(std::strerror(errno)));
    // After the rename the temporary name no longer exists, so the destructor has nothing left to
    // remove.
    tmp.setAutoRemove(false);
    return true;
}

bool AustauschDateiLesen(const QString &dateiname, QStringList &zeilen, QString *fehler)
{
    return util::AnsiTextFile::read(dateiname, zeilen, fehler);
}

// Replaces forbidden characters, shortens, then numbers until the name is free. vergeben is only
// read: the caller has to add each returned name before asking for the next one.
QString ArbeitsblattName(const QString &anzeige, const QStringList &vergeben)
{
    QString basis = anzeige;
    // "Weitere Adressen/Betriebe" becomes "Weitere Adressen-Betriebe".
    for (QChar &c : basis)
        if (QStringLiteral(":\\/?*[]").contains(c))
            c = QLatin1Char('-');
    if (basis.trimmed().isEmpty())
        basis = QStringLiteral("Tabelle");
    // Compares without case, since workbooks treat "Kurse" and "kurse" as the same sheet name.
    auto frei = [&](const QString &n) {
        for (const QString &v : vergeben)
            if (v.compare(n, Qt::CaseInsensitive) == 0)
                return false;
        return true;
    };
    QString name = basis.left(31);
    // Each try shortens basis anew, so the suffix always fits into 31 characters: " (2)" leaves 27
    // for the name, " (10)" leaves 26. A second "Kurse" becomes "Kurse (2)". The loop ends because
    // vergeben is finite and every number gives a different name.
    for (int i = 2; !frei(name); ++i) {
        const QString zusatz = QStringLiteral(" (%1)").arg(i);
        name = basis.left(31 - zusatz.size()) + zusatz;
    }
    return name;
}
