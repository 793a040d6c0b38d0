// Two files from outside the exchange set: the admission confirmations of receiving schools
// ("Aufnahmen_*.txt") and the state's class-10 examination results (";"-separated). Each line
// runs under its own savepoint, so the delete and insert of an examination row stand or fall
// together.

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "core/school/notenschreiben.h"
#include "core/util/ansitextfile.h"
#include "exchange/tessilimport.h"

namespace tessilimport_aussen_detail {

// A confirmation file: valid UTF-8 is read as such; anything else byte for byte, where a 0xC3
// and the byte after it are joined into the character UTF-8 meant (the receiving schools' files
// are UTF-8 read as single bytes). A Windows-1252 decode would first turn the second bytes of
// Ä, Ö, Ü into other characters and the join would give garbage.
QString aufnahmeTextLesen(const QByteArray &daten)
{
    if (daten.startsWith("\xFF\xFE") || daten.startsWith("\xFE\xFF"))
        return util::AnsiTextFile::decode(daten);
    QByteArray u = daten;
    if (u.startsWith("\xEF\xBB\xBF"))
        u.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(u);
    if (!utf8.hasError())
        return text;
    const QString einzeln = QString::fromLatin1(daten);
    QString aus;
    aus.reserve(einzeln.size());
    for (qsizetype i = 0; i < einzeln.size(); ++i) {
        if (einzeln.at(i).unicode() == 0xC3 && i + 1 < einzeln.size()) {
            aus += QChar(char16_t(einzeln.at(i + 1).unicode() + 64));
            ++i;
        } else {
            aus += einzeln.at(i);
        }
    }
    return aus;
}

// The fields of a ";"-line, trimmed; the count is separators + 1, 0 for an empty line.
QStringList semikolonFelder(const QString &zeile)
{
    if (zeile.isEmpty())
        return {};
    QStringList felder = zeile.split(QLatin1Char(';'));
    for (QString &f : felder)
        f = f.trimmed();
    return felder;
}

// The field-count message, which names no person.
void anzahlMelden(TTessilImport &imp, int anzahl)
{
    imp.MeldungAnhaengen(QStringLiteral("%1 : Falsche Anzahl von Trennzeichen (%2) in Zeile %3")
                             .arg(imp.Caption())
                             .arg(anzahl)
                             .arg(imp.Zeile()));
}

// The student of a line, named in its messages; 0 (reported, or silently without permission to
// change students) when the line is to be passed over.
int schuelerDerZeile(TTessilImport &imp, const QString &nameFeld, const QString &vorname,
                     const QString &geburt)
{
    imp.PersonSetzen(imp.NameKlasseTrennen(nameFeld), vorname);
    QDate geb;
    if (!imp.GeburtsdatumPruefen(geburt, geb))
        return 0;
    const int schueler = imp.SchuelerIDErmitteln(nameFeld, vorname, geb);
    if (schueler < 1) {
        imp.SchuelerFehlerMelden(schueler);
        return 0;
    }
    return imp.SchuelerAendern ? schueler : 0;
}

} // namespace tessilimport_aussen_detail

using namespace tessilimport_aussen_detail;

void TTessilImport::ImportiereAufnahmebestaetigung(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Aufnahmebestätigungen"));
    QFile datei(fn);
    if (!QFileInfo::exists(fn) || !datei.open(QIODevice::ReadOnly))
        return;
    QStringList zeilen;
    for (const QString &z : util::AnsiTextFile::splitLines(aufnahmeTextLesen(datei.readAll()))) {
        const QString t = z.trimmed();
        if (!t.isEmpty())
            zeilen << t;
    }
    if (zeilen.size() < 2) {
        MeldungAnhaengen(QStringLiteral("Datei \"%1\" enthält keine Daten").arg(fn));
        return;
    }
    // The cleaned lines go through the frame as a file of their own: numbering counts them only.
    QTemporaryDir tmp;
    const QString bereinigt = tmp.filePath(QStringLiteral("Aufnahmen.txt"));
    {
        QFile f(bereinigt);
        if (!tmp.isValid() || !f.open(QIODevice::WriteOnly)) {
            MeldungAnhaengen(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(fn));
            return;
        }
        f.write("\xEF\xBB\xBF" + zeilen.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }
    ZeilenImportieren(bereinigt, [this] {
        if (FeldAnzahl() != 5) {
            anzahlMelden(*this, FeldAnzahl());
            return false;
        }
        const int schueler = schuelerDerZeile(*this, Feld(1), Feld(2), Feld(3));
        if (schueler < 1)
            return false;
        QDate wechsel;
        if (Feld(4).isEmpty() || Feld(5).isEmpty() || !DatumLesen(Feld(5), wechsel))
            return false;
        QString schulnr = Feld(4);
        if (!SchulnummerPruefen(schulnr))
            return false;
        PufferLeeren();
        WertHinzu(QStringLiteral("SchulwechselNr"), schulnr);
        WertHinzu(QStringLiteral("Schulwechseldatum"), wechsel);
        WertHinzu(QStringLiteral("WechselBestaetigt"), QStringLiteral("+"));
        if (!PufferAendern(QStringLiteral("Schueler"), QStringLiteral("ID=?"), {schueler}))
            return false;
        FStammdatenGeaendert = true;
        return true;
    });
}

void TTessilImport::ImportiereZP10(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Daten der ZP10"));
    if (!QFileInfo::exists(fn))
        return;
    ZeilenImportieren(fn, [this] {
        const QStringList felder = semikolonFelder(ImportListe().value(Zeile() - 1));
        const int n = int(felder.size());
        auto feld = [&felder](int k) { return felder.value(k - 1); };
        if (n != 5 && n != 7 && n != 8) {
            anzahlMelden(*this, n);
            return false;
        }
        const int schueler = schuelerDerZeile(*this, feld(1), feld(2), feld(3));
        if (schueler < 1)
            return false;
        const int fach = qAbs(FachIDErmitteln(feld(4)));
        if (fach == 0) {
            ZeilenMeldung(QStringLiteral("Zeile %1, Fach \"%2\" existiert nicht").arg(Zeile()).arg(feld(4)));
            return false;
        }
        // An empty final grade blanks the grade row's grade (kept as the file says).
        const QString abschluss = feld(5).isEmpty() ? QStringLiteral("") : feld(5);
        if (!Ausfuehren(
                QStringLiteral(
                    "update SchuelerLeistungsdaten set %1 where +Fach_ID=? and Abschnitt_ID in "
                    "(select A.ID from SchuelerLernabschnittsdaten A where A.Schueler_ID=? and "
                    "A.WechselNr=0 and +A.Schuljahresabschnitts_ID=?)")
                    .arg(NoteSetzenSql()),
                {abschluss, fach, schueler, SJAbschnitt_ID}))
            return false;
        if (n == 5)
            return true;
        if (!Ausfuehren(QStringLiteral("delete from SchuelerZP10 where Schueler_ID=? and Fach_ID=?"),
                        {schueler, fach}))
            return false;
        PufferLeeren();
        WertHinzu(QStringLiteral("Schueler_ID"), schueler);
        WertHinzu(QStringLiteral("Schuljahresabschnitts_ID"), SJAbschnitt_ID);
        WertHinzu(QStringLiteral("Fach_ID"), fach);
        WertHinzu(QStringLiteral("Vornote"), feld(6));
        WertHinzu(QStringLiteral("NoteSchriftlich"), feld(7));
        WertHinzu(QStringLiteral("MdlPruefung"),
                  feld(8).isEmpty() ? QStringLiteral("-") : QStringLiteral("+"));
        WertHinzu(QStringLiteral("MdlPruefungFW"), QStringLiteral("-"));
        WertHinzu(QStringLiteral("NoteMuendlich"), feld(8));
        WertHinzu(QStringLiteral("NoteAbschluss"), feld(5));
        int id = 0;
        return PufferEinfuegen(QStringLiteral("SchuelerZP10"), &id);
    });
    MeldungenZeigen();
}
